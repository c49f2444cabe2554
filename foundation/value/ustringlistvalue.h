#pragma once

#include <cstdint>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/value/istringlist.h"
#include "foundation/value/uintdefvalue.h"

// A choice from an owned list of texts: the state is the index of the selected entry, −1 for none
// (range −1..−1 while the list is empty, 0..count − 1 otherwise). Entries are CmString objects.
// Components reach the list through Orvantide::IStringList. User-interface thread.
class UStringListValue : public UIntDefValue {
    CM_DECLARE_CLASS(UStringListValue, UIntDefValue)
public:
    // Empty, nothing selected.
    UStringListValue();
    // Filled from a null-terminated array of texts (null for none).
    explicit UStringListValue(const char* const* texts);
    UStringListValue(const UStringListValue& other);
    ~UStringListValue() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // --- list operations
    // Before the first entry that sorts after the text (default comparison); the selection index is
    // not adjusted.
    virtual void insertItemSorted(const char* text);
    // In front; the same entry stays selected.
    virtual void prependItem(const char* text);
    // Index 0..count; false (nothing added) otherwise. The selection index is not adjusted.
    virtual bool insertItemAt(int32_t index, const char* text);
    virtual void removeAllItems();
    virtual bool removeItemAt(int32_t index);
    // Appended.
    virtual void addItem(const char* text);
    void addItems(const char* const* texts);
    // False for an index outside 0..count − 1.
    bool setItemText(int32_t index, const char* text);
    // Null when there is no such entry.
    const char* getItemText(int32_t index) const;
    int32_t countItems() const { return m_entries.count(); }
    bool containsItem(const char* text) const { return indexOfText(text) >= 0; }

    // Selects the first entry with that text (stored and sent) when it is not selected already.
    void selectByText(const char* text);
    // Default comparison; −1 when none.
    int32_t indexOfText(const char* text) const;
    bool containsText(const char* text) const { return indexOfText(text) >= 0; }

    // --- UValue
    // The selected entry's text, or empty.
    void toString(Orvantide::String& text) const override;
    // The entries (count, then each text), appended to those present; the selection is not stored.
    // A count the input cannot hold is refused before anything is read.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // State and range, then the entries as the object "Strings".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Selects the first entry with that text (stored and sent); nothing when none has it.
    void setString(const char* text) override;

    // The embedded Orvantide::IStringList part; no reference added.
    Orvantide::IStringList* getStringList() { return &m_listInterface; }

protected:
    // Range 0..count − 1.
    void updateRange();
    const CmLinkedList& entries() const { return m_entries; }

private:
    class ListInterface final : public Orvantide::InnerInterface<Orvantide::IStringList> {
    public:
        explicit ListInterface(UStringListValue* owner) : InnerInterface(*owner), m_owner(owner) {}
        void addItem(const char* text) override { m_owner->addItem(text); }
        void addItems(const char* const* texts) override { m_owner->addItems(texts); }
        bool setItemText(int32_t index, const char* text) override { return m_owner->setItemText(index, text); }
        const char* getItemText(int32_t index) override { return m_owner->getItemText(index); }
        void removeAllItems() override { m_owner->removeAllItems(); }
        bool removeItemAt(int32_t index) override { return m_owner->removeItemAt(index); }
        int32_t countItems() override { return m_owner->countItems(); }
        bool containsItem(const char* text) override { return m_owner->containsItem(text); }

    private:
        UStringListValue* m_owner;
    };

    ListInterface m_listInterface{this};
    CmLinkedList m_entries; // owned CmString entries
};
