#pragma once

#include "ui/lists/umatrixdef.h"

class UCustomViewSettings;

// The rows of the setup dialog's two item lists: the shown items, or the hidden ones, of the
// settings. Its drawing comes with the composite views' lists. UI thread.
class UCustomItemListDef : public UMatrixDef {
public:
    // The settings are borrowed: the dialog's controller keeps them alive.
    UCustomItemListDef(UCustomViewSettings* settings, bool hidden) : m_settings(settings), m_hidden(hidden) {}
    ~UCustomItemListDef() override = default;

    UCustomViewSettings* getSettings() const { return m_settings; }
    bool listsHidden() const { return m_hidden; }

private:
    UCustomViewSettings* m_settings;
    bool m_hidden;
};
