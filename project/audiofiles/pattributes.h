#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "project/audiofiles/iattributes.h"

namespace OvMedia {

// The attribute set of a medium: entries in creation order, each a name, a value and a flag word.
// Object values hold a reference. A copy copies every entry; object values that are foundation
// objects are shared by reference (copyAttribute clones them). One thread at a time.
class PAttributes : public CmObject, public IAttributes {
public:
    static constexpr const char* kClassName = "OvMedia::PAttributes";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override
    {
        return cmClassNameEquals(name, kClassName) || CmObject::isA(name);
    }
    CmObject* clone() const override { return new PAttributes(*this); }

    PAttributes() = default;
    PAttributes(const PAttributes& other);
    PAttributes& operator=(const PAttributes& other);
    ~PAttributes() override = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    bool hasAttribute(const char* name) override;
    Orvantide::tresult getAttribute(const char* name, AttributeVariant& value) override;
    Orvantide::tresult setAttribute(const char* name, const AttributeVariant& value, int32_t flags) override;
    Orvantide::tresult removeAttribute(const char* name) override;
    int32_t count() override { return static_cast<int32_t>(m_entries.size()); }
    const char* nameAt(int32_t index) override;
    const char* getAt(int32_t index, int32_t& flags, AttributeVariant& value) override;
    Orvantide::tresult getFlags(const char* name, int32_t& flags) override;
    Orvantide::tresult setFlags(const char* name, int32_t flags) override;

    void removeAll() { m_entries.clear(); }
    // Copies the named attribute when the source holds it (not removed): foundation objects are
    // cloned, other objects shared; the flags come along. False when absent.
    bool copyAttribute(IAttributes& source, const char* name);
    // Every attribute of the source, without those flagged kPartial when asked.
    void copyAll(IAttributes& source, bool skipPartial);

    // Typed shortcuts over the set.
    void setInt(const char* name, int64_t value, int32_t flags);
    void setFloat(const char* name, double value, int32_t flags);
    void setString(const char* name, const char* text, int32_t flags);
    // Null removes the attribute.
    void setObject(const char* name, Orvantide::FUnknown* object, int32_t flags);
    bool findInt(const char* name, int64_t& value);
    bool findFloat(const char* name, double& value);
    // Null when absent or not a text; valid until the attribute changes.
    const char* findString(const char* name);
    Orvantide::FUnknown* findObject(const char* name);

private:
    struct Entry {
        std::string name;
        AttributeVariant value;
        int32_t flags = 0;
    };
    Entry* find(const char* name);

    std::vector<Entry> m_entries;
};

// A list of attribute sets (one per channel, hitpoint or slice), held by reference. A copy copies
// every set. One thread at a time.
class PAttributeList : public CmObject {
public:
    static constexpr const char* kClassName = "OvMedia::PAttributeList";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override
    {
        return cmClassNameEquals(name, kClassName) || CmObject::isA(name);
    }
    CmObject* clone() const override { return new PAttributeList(*this); }

    PAttributeList() = default;
    PAttributeList(const PAttributeList& other);

    void append(Orvantide::IPtr<PAttributes> set) { m_sets.push_back(std::move(set)); }
    int32_t count() const { return static_cast<int32_t>(m_sets.size()); }
    PAttributes* at(int32_t index) const
    {
        return index >= 0 && index < count() ? m_sets[static_cast<size_t>(index)].get() : nullptr;
    }

private:
    std::vector<Orvantide::IPtr<PAttributes>> m_sets;
};

} // namespace OvMedia
