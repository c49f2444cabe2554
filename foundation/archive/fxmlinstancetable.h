#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CmObject;
class FXmlInstance;
class FXmlReference;

// The placeholders met while one attribute archive is read: instances by ID, and the references to
// resolve against them afterwards. Both hold a reference to every entry, so a placeholder dropped
// from the tree during the read cannot leave a dangling entry behind. One read, one thread.
class FXmlInstanceTable {
public:
    FXmlInstanceTable() = default;
    ~FXmlInstanceTable();
    FXmlInstanceTable(const FXmlInstanceTable&) = delete;
    FXmlInstanceTable& operator=(const FXmlInstanceTable&) = delete;

    // The first instance entered under an ID wins: false, and nothing held, for a later one.
    bool addInstance(FXmlInstance* instance);
    FXmlInstance* findInstance(int64_t id) const;
    void addReference(FXmlReference* reference);
    int32_t countReferences() const { return static_cast<int32_t>(m_references.size()); }

    // Points every reference at the instance of its ID; answers the number left without one.
    // A document may make instances refer to themselves or to each other in a circle; such a
    // reference is then held weakly, so that the placeholders are freed once nothing outside the
    // circle holds them, whether their objects were made or not.
    int32_t resolveReferences();

private:
    void breakCycles();

    std::unordered_map<int64_t, FXmlInstance*> m_instances;
    std::vector<FXmlInstance*> m_order; // as entered
    std::vector<FXmlReference*> m_references;
};

// The objects already written by one attribute archive writer. Holds a reference to each, so that an
// address cannot be reused by another object while the write runs.
class FAttrWrittenSet {
public:
    FAttrWrittenSet() = default;
    ~FAttrWrittenSet();
    FAttrWrittenSet(const FAttrWrittenSet&) = delete;
    FAttrWrittenSet& operator=(const FAttrWrittenSet&) = delete;

    // False when the object was in the set already.
    bool add(CmObject* object);
    bool contains(const CmObject* object) const { return m_objects.count(object) != 0; }

private:
    std::unordered_set<const CmObject*> m_objects;
};

// The instances made from live objects while one tree is prepared for writing, by source object.
// Holds a reference to both, so a source released during the conversion cannot have its address
// taken by another object that would then be mistaken for it.
class FXmlConversionTable {
public:
    FXmlConversionTable() = default;
    ~FXmlConversionTable();
    FXmlConversionTable(const FXmlConversionTable&) = delete;
    FXmlConversionTable& operator=(const FXmlConversionTable&) = delete;

    void add(CmObject* source, FXmlInstance* instance);
    FXmlInstance* find(const CmObject* source) const;

private:
    std::unordered_map<const CmObject*, FXmlInstance*> m_instances;
};
