#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// The run-time record of a registered class: one static instance per class, entered into the
// program-wide class dictionary during static initialisation and never freed.
class CmClassInfo {
public:
    using Creator = CmObject* (*)();

    CmClassInfo(const char* className, const CmClassInfo* parent, Creator creator, uint16_t instanceSize,
                uint16_t classVersion);
    // An alias: creates objects of the target class, and makes the target store itself under the alias.
    // Define it after its target in the same .cpp: the target's own constructor sets its stored name.
    // When several aliases name one target, the last one constructed gives the stored name.
    CmClassInfo(CmClassInfo& target, const char* aliasName);
    // A record kept out of the class dictionary: a search key, or an entry of a tree of one's own.
    struct Unregistered {};
    CmClassInfo(const char* className, Unregistered);

    const char* getName() const { return m_className; }
    const char* getStoredName() const { return m_storedName; }
    const CmClassInfo* getParent() const { return m_parent; }
    uint16_t getInstanceSize() const { return m_instanceSize; }
    uint16_t getClassVersion() const { return m_classVersion; }
    // An alias answers its target's creator, whichever record was constructed first.
    Creator getCreator() const { return m_aliasOf ? m_aliasOf->m_creator : m_creator; }
    // The target of an alias record, otherwise null.
    const CmClassInfo* getAliasTarget() const { return m_aliasOf; }

    bool hasName(const char* name) const;
    bool isSameName(const CmClassInfo& other) const;
    bool isA(const char* name) const;
    // A new object, or null when the class has no creator.
    Orvantide::IPtr<CmObject> createInstance() const;

private:
    const char* m_className;
    const char* m_storedName;
    const CmClassInfo* m_parent;
    uint16_t m_instanceSize;
    uint16_t m_classVersion;
    Creator m_creator;
    const CmClassInfo* m_aliasOf = nullptr;
};

template <class T>
CmObject* cmCreate()
{
    return new T;
}

// In the class's .cpp, after CM_DECLARE_CLASS in its header.
#define CM_REGISTER_CLASS(Name, version)                                                                 \
    static CmClassInfo s_##Name##ClassInfo(#Name, Name::ParentClass::ownClassInfo(), &cmCreate<Name>,   \
                                           static_cast<uint16_t>(sizeof(Name)), version);               \
    const CmClassInfo* Name::ownClassInfo() { return &s_##Name##ClassInfo; }

#define CM_REGISTER_ABSTRACT_CLASS(Name, version)                                                        \
    static CmClassInfo s_##Name##ClassInfo(#Name, Name::ParentClass::ownClassInfo(), nullptr,            \
                                           static_cast<uint16_t>(sizeof(Name)), version);               \
    const CmClassInfo* Name::ownClassInfo() { return &s_##Name##ClassInfo; }

#define CM_CLASS_WITHOUT_RECORD(Name)                                                                    \
    const CmClassInfo* Name::ownClassInfo() { return Name::ParentClass::ownClassInfo(); }
