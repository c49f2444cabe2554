#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmstring.h"
#include "ui/control/ucontrol.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/ustringlist.h"

class UMatrixView;

// A text with a number (a translating list keeps the index of the row's source text in it).
class CmStringWithId : public CmString {
    CM_DECLARE_CLASS(CmStringWithId, CmString)
public:
    CmStringWithId() = default;
    CmStringWithId(const char* text, int32_t id) : CmString(text), m_id(id) {}
    CmStringWithId(const CmStringWithId& other) = default;

    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }

private:
    int32_t m_id = 0;
};

// A string list showing texts in sorted order while keeping, for each row, a source text (the
// untranslated text, or a second text given with it). UI thread.
class UStringListWithTranslation : public UStringList {
    CM_DECLARE_CLASS(UStringListWithTranslation, UStringList)
public:
    UStringListWithTranslation() = default;
    // Options 0; the flags sign-extended.
    UStringListWithTranslation(const URect& frame, int32_t matrixFlags, const char* title);
    UStringListWithTranslation(const UStringListWithTranslation& other) = default;

    // translate: the row shows the text's translation and keeps the text as its source; otherwise
    // it shows the text and keeps `second` as its source. Inserted in ascending order of the shown
    // texts; its number is the count of rows before.
    void addString(const char* text, bool translate, const char* second);
    // shown: the row's shown text; otherwise its source text. Empty when there is no such row.
    std::string getString(int32_t row, bool shown) const;
    void removeAll();
    int32_t countSources() const { return static_cast<int32_t>(m_sources.size()); }

private:
    std::vector<std::string> m_sources;
};

class UListBox;

// The rows of a list box: one per choice of its value. Reports itself as a plain matrix definition.
class UListBoxDef : public UMatrixDef {
public:
    explicit UListBoxDef(UListBox& box) : m_box(box) {}
    UListBoxDef(const UListBoxDef&) = delete;

    // Column 0 only: the text of minimum + row.
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // Sets the value to minimum + row (marked as coming from the list).
    bool selectRow(int32_t row) override;
    const char* getRowItem(int32_t row) override;

private:
    UListBox& m_box;
    std::string m_text;
};

// A control showing every choice of an integer value as a row of a one-column table; choosing a
// row sets the value, and a change of the value selects its row. UI thread.
class UListBox : public UControl {
    CM_DECLARE_CLASS(UListBox, UControl)
public:
    // value null: a new integer value 0..100. Flags 0x200000 select the value's row at once.
    UListBox(const URect& frame, int32_t matrixFlags, const char* title, UValue* value);
    UListBox(const UListBox&) = delete;
    UListBox& operator=(const UListBox&) = delete;
    ~UListBox() override;

    // Row count from the value; select: the value's row selected. Column 0 widened to the widest
    // choice.
    void refresh(bool select);
    // The value's text for a choice.
    std::string choiceText(int32_t choice) const;
    UMatrixView* getTable() const { return m_table; }
    // Set while the list itself changes the value, until the value's notice arrives.
    bool isFromList() const { return m_fromList; }
    void setFromList(bool on) { m_fromList = on; }
    // While refresh selects rows itself.
    bool isRefreshing() const { return m_refreshing; }

    // Message 1 of its own value: refresh with select, redraw unless the list set it, announce.
    void update(CmObject* sender, int32_t message) override;

private:
    UMatrixView* m_table = nullptr; // the only subview
    bool m_fromList = false;
    bool m_refreshing = false;
};
