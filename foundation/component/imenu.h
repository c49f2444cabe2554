#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

// The program's menus as components see them. Items, menus and the menu bar are reference counted;
// pointers answered by these operations are borrowed (no reference added) and stay valid while the
// object holding them keeps them. Texts are 8-bit, zero-terminated. Results: kResultOk, kResultFalse,
// kInvalidArgument for a missing or foreign argument (nothing changed). The slot order is part of
// what components are built against. User-interface thread.
namespace Orvantide {

class IMenu;
class IMenuTarget;

class IMenuItem : public FUnknown {
public:
    enum Type : int32_t { kLeaf = 0, kSubmenu = 1, kSeparator = 2 };
    enum State : int32_t { kStateEnabled = 0x1, kStateChecked = 0x2 };

    virtual int32_t getType() = 0;
    // Valid until the title changes.
    virtual const char* getTitle() = 0;
    virtual tresult setTitle(const char* title) = 0;
    // Null when the item lies in no menu (or in the menu bar).
    virtual IMenu* getParentMenu() = 0;
    virtual int32_t getState() = 0;
    virtual tresult setState(int32_t state) = 0;
    // 0 for items that carry no tag.
    virtual int32_t getTag() = 0;
    virtual tresult setTag(int32_t tag) = 0;
    // The item holds a reference to the target while it has it; null removes it.
    virtual tresult setTarget(IMenuTarget* target) = 0;
    // Null unless the target was given through setTarget.
    virtual IMenuTarget* getTarget() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xA0D22837u, 0xEA2D40E2u, 0x87DBDD79u, 0x85F89A2Au);
};

class IMenu : public FUnknown {
public:
    // Null inserts a separator; an index below 0 appends. The menu adds its own reference.
    virtual tresult insertItem(IMenuItem* item, int32_t index) = 0;
    // A command item of the key-command table (found or added); null when it could not be made.
    virtual IMenuItem* addCommandItem(const char* category, const char* action, int32_t index) = 0;
    virtual tresult removeItem(IMenuItem* item) = 0;
    virtual tresult removeAllItems() = 0;
    virtual IMenuItem* findItemByTag(int32_t tag) = 0;
    virtual int32_t countItems() = 0;
    virtual IMenuItem* getItemAt(int32_t index) = 0;
    virtual int32_t countLeaves() = 0;
    virtual IMenuItem* getLeafAt(int32_t index) = 0;
    // -1 for an item that is no leaf of this menu.
    virtual int32_t getLeafIndex(IMenuItem* item) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x12EF0904u, 0x61EE43BCu, 0x81EFD628u, 0x3544BCB1u);
};

class IMenuPopup : public FUnknown {
public:
    // Shows the menu at a screen point; checkIndex (not -1) checks that item, tagToOpen opens the
    // menus on the way to the item with that tag. kResultOk when an item was chosen and selected.
    virtual tresult popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t tagToOpen) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x62B434D0u, 0xD8BB49CAu, 0x88885AADu, 0xDBD75AA8u);
};

class IMenuBar : public FUnknown {
public:
    virtual int32_t countMenus() = 0;
    virtual IMenu* getMenuAt(int32_t index) = 0;
    // Titles or names separated by "/": the first a menu of the bar, each further one a submenu.
    virtual IMenu* findMenuByPath(const char* path) = 0;
    // The bar adds its own reference; kResultFalse when the argument is no menu of the program.
    virtual tresult addMenu(IMenu* menu) = 0;
    virtual tresult removeMenu(IMenu* menu) = 0;
    virtual tresult update() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xD176AC71u, 0x054647A3u, 0x85B4951Au, 0xC8F95AA8u);
};

// Implemented by components that want the choices of the items they target.
class IMenuTarget : public FUnknown {
public:
    virtual tresult select(IMenuItem* item) = 0;
    // kResultOk: enabled; kNotImplemented: the item keeps its state; anything else: disabled.
    virtual tresult canSelect(IMenuItem* item) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xCD7AA5E1u, 0x8C7D4341u, 0xAA35ED30u, 0x19171C07u);
};

} // namespace Orvantide
