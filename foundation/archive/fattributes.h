#pragma once

#include <cstdint>

#include "foundation/archive/iattributes.h"
#include "foundation/object/cmobject.h"

namespace Orvantide {
class String;
}
class FEndianStream;
class FStringIDAttribute;
class FXmlInstanceTable;
class FXmlConversionTable;
class FAttrWrittenSet;
class FAttrList;
class AttributeVariant;
class FStringIDAttributeList;
class FIntIDAttributeList;

// The program's archive of named values: an ordered list of integers, doubles, texts, objects,
// binary blocks, nested FAttributes and list values under 8-bit names (compared byte for byte).
// Storing under an existing name changes that value in place. List values are filled by add
// operations and read back in order by get-next operations, which rewind at the end.
// Persistent objects store themselves into one (storeAttributes) and restore themselves from one;
// trees go to disk in a binary form (writeObject/readObject, writeBinary/readBinary) or as XML.
//
// Stored under the class name "Attributes". Not locked: one thread at a time, lists shared through
// storeAttributes included.
class FAttributes : public CmObject, public Orvantide::IAttributes {
    CM_DECLARE_CLASS(FAttributes, CmObject)
public:
    class ValueList;

    static constexpr const char* kIdAttributesName = "Additional Attributes";
    // Nesting the binary form writes and reads; deeper trees are refused rather than exhausting the
    // stack on hostile input.
    static constexpr int32_t kMaxDepth = 512;

    FAttributes();
    // Copies every value not flagged kAttrNoCopy; owned objects are cloned.
    FAttributes(const FAttributes& other);
    ~FAttributes() override;
    FAttributes& operator=(const FAttributes&) = delete;

    // ---- plain values (setters never fail) ----
    bool setInt64(const char* name, int64_t value);
    bool setDouble(const char* name, double value);
    // A copy of the text.
    bool setText(const char* name, const char* text);
    bool setString(const char* name, const Orvantide::String& text);
    // Only the pointer: the caller keeps the text alive.
    bool setBorrowedText(const char* name, const char* text);
    // The attributes keep the holder's reference. A null object stores nothing.
    bool setObject(const char* name, Orvantide::IPtr<CmObject> object);
    // A plain pointer, no reference: the caller keeps the object alive. A null object stores nothing.
    bool setPlainObject(const char* name, CmObject* object);
    // As setObject, but a null object removes the value.
    bool setOrRemoveObject(const char* name, Orvantide::IPtr<CmObject> object);
    // A CmBuffer with a copy of the bytes.
    bool setBinary(const char* name, const void* data, int32_t size);
    // An FAttrBuffer on the caller's bytes, which the caller keeps alive.
    bool setBorrowedBinary(const char* name, const void* data, int32_t size);
    // The object's storeAttributes into a new nested FAttributes; false when it refuses.
    [[nodiscard]] bool storeObject(const char* name, CmObject* object);

    [[nodiscard]] bool getInt64(const char* name, int64_t& value) const;
    [[nodiscard]] bool getInt8(const char* name, int8_t& value) const;
    [[nodiscard]] bool getInt8(const char* name, uint8_t& value) const;
    [[nodiscard]] bool getInt16(const char* name, int16_t& value) const;
    [[nodiscard]] bool getInt16(const char* name, uint16_t& value) const;
    [[nodiscard]] bool getInt32(const char* name, int32_t& value) const;
    [[nodiscard]] bool getInt32(const char* name, uint32_t& value) const;
    [[nodiscard]] bool getLong(const char* name, int32_t& value) const { return getInt32(name, value); }
    [[nodiscard]] bool getLong(const char* name, uint32_t& value) const { return getInt32(name, value); }
    [[nodiscard]] bool getBool(const char* name, bool& value) const;
    int64_t getInt64Value(const char* name) const;
    [[nodiscard]] bool getDouble(const char* name, double& value) const;
    [[nodiscard]] bool getFloat(const char* name, float& value) const;
    double getDoubleValue(const char* name) const;
    // The text of a text value or of a CmString object value; the attributes keep owning it.
    const char* getText(const char* name) const;
    [[nodiscard]] bool getString(const char* name, Orvantide::String& text) const;
    // Placeholders are unwrapped.
    [[nodiscard]] Orvantide::IPtr<CmObject> getObject(const char* name,
                                                      const char* className = nullptr) const;
    // Borrowed: the attributes keep their reference.
    FAttributes* getAttributes(const char* name) const;
    [[nodiscard]] bool restoreObject(const char* name, CmObject* object) const;
    FAttributes* getInstanceAttributes(const char* name) const;
    const void* getBinaryPointer(const char* name) const;
    int32_t getBinarySize(const char* name) const;
    [[nodiscard]] bool getBinary(const char* name, void* buffer, int32_t size) const;
    bool contains(const char* name) const;
    bool remove(const char* name);
    bool removeAll();

    // ---- list values ----
    bool addListInt(const char* name, int64_t value);
    [[nodiscard]] bool getNextListInt(const char* name, int64_t& value);
    [[nodiscard]] bool getNextListInt32(const char* name, int32_t& value);
    [[nodiscard]] bool getNextListInt16(const char* name, int16_t& value);
    bool addListFloat(const char* name, double value);
    [[nodiscard]] bool getNextListFloat(const char* name, double& value);
    // A copy of the text. Fails for a null text and for a list of borrowed texts.
    bool addListString(const char* name, const char* text);
    // Only the pointer. Fails for a null text and for a list of copied texts.
    bool addBorrowedListString(const char* name, const char* text);
    [[nodiscard]] bool getNextListString(const char* name, Orvantide::String& text);
    // The list keeps the holder's reference. Fails for a null object and for a list of plain
    // pointers (the object is released then).
    bool addListObject(const char* name, Orvantide::IPtr<CmObject> object);
    // A plain pointer, no reference. Fails for a null object and for a list that keeps references.
    bool addPlainListObject(const char* name, CmObject* object);
    // Null at the end or on a class mismatch (the cursor still advances).
    [[nodiscard]] Orvantide::IPtr<CmObject> getNextListObject(const char* name,
                                                              const char* className = nullptr);
    // The sub-list keeps the holder's reference.
    bool addToSubList(const char* name, Orvantide::IPtr<CmObject> object);
    // Null at the end.
    [[nodiscard]] Orvantide::IPtr<CmObject> getNextFromSubList(const char* name);
    [[nodiscard]] bool addObjectToSubList(const char* name, CmObject* object, bool convert = false);
    [[nodiscard]] bool restoreNextFromSubList(const char* name, CmObject* object);
    int32_t getListCount(const char* name) const;
    bool rewindList(const char* name);
    bool rewindLists();

    // ---- tree ----
    // A name, or "head|rest": rest inside the first nested attributes named head. Depth first, the
    // first match wins. Borrowed.
    FAttributes* findAttributes(const char* path) const;
    [[nodiscard]] bool findValue(const char* path, AttributeVariant& value) const;
    // Replaces plain objects with self-contained placeholders, so the tree owns all it refers to.
    [[nodiscard]] bool storeObjectsAsInstances();
    // A placeholder for an object about to be written: an FXmlReference when the table already made an
    // instance of it, else a new FXmlInstance of its stored attributes (converted as well), entered in
    // the table. Null when the object refuses to store itself.
    static Orvantide::IPtr<CmObject> convertObjectToInstance(CmObject* object, FXmlConversionTable& table);

    // Copies the stored values of an ID-keyed list into nested attributes under the name (default
    // kIdAttributesName), made only when a value is copied. Texts are kept as pointers, objects as
    // plain pointers: the list must outlive these attributes' use of them.
    bool storeIdAttributes(const FStringIDAttributeList& list, const char* name = nullptr);
    bool storeIdAttributes(const FIntIDAttributeList& list, const char* name = nullptr);
    // Sets the nested values into the list; false when there are no nested attributes of the name.
    // 32-bit keys are rebuilt from the first four characters, the first the lowest byte.
    [[nodiscard]] bool restoreIdAttributes(FStringIDAttributeList& list, const char* name = nullptr,
                                           bool keepExisting = false) const;
    [[nodiscard]] bool restoreIdAttributes(FIntIDAttributeList& list, const char* name = nullptr,
                                           bool keepExisting = false) const;

    // ---- values, for the archive forms ----
    int32_t countValues() const;
    // Borrowed; null outside 0..count - 1.
    FStringIDAttribute* valueAt(int32_t index) const;
    FStringIDAttribute* findValueNamed(const char* name) const;

    // ---- CmObject ----
    // Share the value list with the other attributes (both then see the same values).
    bool storeAttributes(FAttributes& target) override;
    bool restoreAttributes(FAttributes& source) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

    // ---- binary form ----
    [[nodiscard]] bool writeBinary(FEndianStream& stream, FAttrWrittenSet& written) const;
    // Reads a tree into these attributes; values read before a failure stay. bytesLeft bounds every
    // size read from the input (negative: the stream's own end). archive serves older records.
    [[nodiscard]] bool readBinary(FEndianStream& stream, FXmlInstanceTable& instances,
                                  FObjectArchiveBase* archive = nullptr, int64_t bytesLeft = -1);

    // ---- Orvantide::IAttributes ----
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    Orvantide::tresult set(const char* name, AttributeVariant& value) override;
    Orvantide::tresult queue(const char* name, AttributeVariant& value) override;
    Orvantide::tresult setBinaryData(const char* name, const void* data, int32_t size, bool copy) override;
    Orvantide::tresult get(const char* name, AttributeVariant& value) override;
    Orvantide::tresult unqueue(const char* name, AttributeVariant& value) override;
    int32_t getQueueItemCount(const char* name) override;
    Orvantide::tresult resetQueue(const char* name) override;
    Orvantide::tresult resetAllQueues() override;
    Orvantide::tresult getBinaryData(const char* name, void* data, int32_t size) override;
    int32_t getBinaryDataSize(const char* name) override;

private:
    FStringIDAttribute* findOrAdd(const char* name);
    FAttrList* findList(const char* name, const char* className) const;
    CmObject* objectOf(const char* name) const; // unwrapped, no reference
    ValueList& values();
    bool appendListString(const char* name, const char* text, bool copy);

    ValueList* m_values = nullptr; // shared, one reference
};

class FXmlInstance;
// The instance record of the binary form on its own: class name, uint64 ID, stored attributes as a
// tree. The reader's instance is entered in the table and handed out as well.
[[nodiscard]] bool writeBinaryInstance(FEndianStream& stream, CmObject* object, FAttrWrittenSet& written);
[[nodiscard]] Orvantide::IPtr<FXmlInstance>
readBinaryInstance(FEndianStream& stream, FXmlInstanceTable& instances, int64_t bytesLeft = -1);
