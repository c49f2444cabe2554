#pragma once

#include <cstdint>
#include <vector>

class CmObject;
class FAttributeValue;
class FObjectArchiveBase;

// The keyed lists' common part: an owning array of values in the order their keys were first set.
// The keyed forms (FStringIDAttributeList, FIntIDAttributeList) find values by key; this part works
// by index. Belongs to the thread of its owner.
class FAttributeValueList {
public:
    FAttributeValueList() = default;
    virtual ~FAttributeValueList();
    FAttributeValueList(const FAttributeValueList&) = delete;
    FAttributeValueList& operator=(const FAttributeValueList&) = delete;

    int32_t count() const { return static_cast<int32_t>(m_values.size()); }
    bool isEmpty() const { return m_values.empty(); }
    // Borrowed.
    FAttributeValue* valueAt(int32_t index) const;
    bool removeAt(int32_t index);
    void removeAll();

    // A 32-bit count of the values that are stored (neither archive-excluded nor raw pointers), then
    // each in its own form. False as soon as a value cannot be written.
    [[nodiscard]] bool write(FObjectArchiveBase& archive) const;
    // Reads that form, adding each value (replacing one with the same key). An entry that fails is
    // dropped; after an error of a single entry (-97, -98) reading goes on, any other stops with false.
    [[nodiscard]] bool read(FObjectArchiveBase& archive);

protected:
    // Copies the values of another list that are not copy-excluded.
    void copyFrom(const FAttributeValueList& other);
    // Appends a value; the list takes over its reference.
    void append(FAttributeValue* value);
    // Replaces the value at the index; the list takes over the new value's reference.
    void replaceAt(int32_t index, FAttributeValue* value);
    // A new, empty keyed value of the list's kind, for reading.
    virtual FAttributeValue* createEntry() const = 0;
    // The index of a value whose key equals the entry's, or -1.
    virtual int32_t indexOfEntry(const FAttributeValue& entry) const = 0;

    // Kind-checked reads shared by the keyed forms; readObject's answer is borrowed.
    static bool readInt64(const FAttributeValue* value, int64_t& result);
    static bool readDouble(const FAttributeValue* value, double& result);
    static CmObject* readObject(const FAttributeValue* value, const char* className);

private:
    std::vector<FAttributeValue*> m_values;
};
