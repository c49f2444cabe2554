#pragma once

#include <cstdint>
#include <vector>

#include "ui/lists/umatrixview.h"

class GKeyCommand;

// A list of key assignments (one row per entry of a list the owner keeps, in list order) in which
// pressing a key selects and reveals the first row bound to it. UI thread.
class UMatrixKeyView : public UMatrixView {
    CM_DECLARE_CLASS(UMatrixKeyView, UMatrixView)
public:
    UMatrixKeyView() = default;
    // Takes over the caller's reference to the definition, as the table does.
    UMatrixKeyView(const URect& frame, uint64_t flags, UMatrixDef* definition, UColumnList* columns);
    // Shares the list.
    UMatrixKeyView(const UMatrixKeyView& other) : UMatrixView(other), m_keyCommands(other.m_keyCommands) {}

    // Borrowed, as the definition's: the owner keeps it alive while the view shows it.
    void setKeyCommands(const std::vector<GKeyCommand*>* keyCommands) { m_keyCommands = keyCommands; }
    const std::vector<GKeyCommand*>* getKeyCommands() const { return m_keyCommands; }

    // The first row bound to the key becomes the only selected row and is scrolled into view;
    // without one, PgUp and PgDown (no modifiers) page the list.
    bool keyDown(const UKey& key) override;

private:
    const std::vector<GKeyCommand*>* m_keyCommands = nullptr;
};
