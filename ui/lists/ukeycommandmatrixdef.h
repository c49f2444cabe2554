#pragma once

#include <cstdint>
#include <vector>

#include "ui/lists/umatrixdef.h"

class GKeyCommand;

// The cells of a key-command table: one row per key assignment of a list the owner keeps, columns
// 0 the key's text in the user's language, 1 the category, 2 the command. It answers the base
// class's name. UI thread.
class UKeyCommandMatrixDef : public UMatrixDef {
public:
    // The list is borrowed: the owner keeps it (and its entries) alive while the table shows it.
    explicit UKeyCommandMatrixDef(const std::vector<GKeyCommand*>* keyCommands = nullptr)
        : m_keyCommands(keyCommands)
    {
    }

    void setKeyCommands(const std::vector<GKeyCommand*>* keyCommands) { m_keyCommands = keyCommands; }
    const std::vector<GKeyCommand*>* getKeyCommands() const { return m_keyCommands; }
    // Null outside the list.
    GKeyCommand* entryAt(int32_t row) const;

    // False for a row without entry; other columns draw nothing.
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // The command's name ("" when it has none); null for a row without entry.
    const char* getRowItem(int32_t row) override;

private:
    const std::vector<GKeyCommand*>* m_keyCommands = nullptr;
};
