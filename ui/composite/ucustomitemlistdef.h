#pragma once

#include <cstdint>

#include "ui/lists/umatrixdef.h"

class UCustomSettingsItem;
class UCustomViewSettings;

// The rows of the setup dialog's two item lists: the shown items, or the hidden ones, of the
// settings. UI thread.
class UCustomItemListDef : public UMatrixDef {
public:
    // The settings are borrowed: the dialog's controller keeps them alive.
    UCustomItemListDef(UCustomViewSettings* settings, bool hidden) : m_settings(settings), m_hidden(hidden) {}
    ~UCustomItemListDef() override = default;

    UCustomViewSettings* getSettings() const { return m_settings; }
    bool listsHidden() const { return m_hidden; }

    // The row-th item, in item order, that is not fixed, is available and whose hidden flag matches
    // the list; null past the end.
    UCustomSettingsItem* itemAtRow(int32_t row) const;
    int32_t countRows() const;
    // The row of the item in this list, -1 when it is not listed.
    int32_t rowOfItem(const UCustomSettingsItem* item) const;
    // The view's row count follows the items; unchanged, the list is redrawn when asked.
    void syncRows(bool redraw);
    // The item's title, 3 pixels in, in the list font; an unavailable item in the grey entry (7)
    // when the font uses the text entry (0).
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;

private:
    bool lists(UCustomSettingsItem& item) const;

    UCustomViewSettings* m_settings;
    bool m_hidden;
};
