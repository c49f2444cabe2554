#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"

// The least menu: a title and items with a command tag, a shortcut and a target that receives
// "MenuSelect" with the integer "Tag". The menus issue completes this class. UI thread.
class UMenu : public CmObject {
    CM_DECLARE_CLASS(UMenu, CmObject)
public:
    struct Item {
        int32_t tag = 0;
        std::string text;        // "~-~" is a separator
        int32_t keyCode = 0;     // 0: no shortcut
        uint32_t modifiers = 0;
        CmObject* target = nullptr; // not held
        std::string name;
        bool isSeparator() const { return text == "~-~"; }
    };

    explicit UMenu(const char* title = "", uint32_t flags = 0) : m_title(title ? title : ""), m_flags(flags) {}

    const std::string& title() const { return m_title; }
    uint32_t flags() const { return m_flags; }
    Item& addItem(int32_t tag, const char* text, int32_t keyCode, uint32_t modifiers, CmObject* target);
    void addSeparator();
    const std::vector<Item>& items() const { return m_items; }
    Item* findItem(int32_t tag);
    // The item whose shortcut is the key code with exactly these modifiers; null for none.
    const Item* findShortcut(int32_t keyCode, uint32_t modifiers) const;

private:
    std::string m_title;
    uint32_t m_flags;
    std::vector<Item> m_items;
};
