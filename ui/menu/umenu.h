#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/component/imenu.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/fmenumodel.h"
#include "platform/draw.h"
#include "platform/keys.h"

class UBitmap;
class UMenu;
class USystemMenu;

// One item of a menu tree: a title with an optional mnemonic, flags, an icon (referenced) and a
// command identifier from the program-wide pool (from 100; given back at destruction). The item
// is shown by its parent's system menu (the menu engine's list) exactly while flag kInserted is
// set; changes to an item that is not inserted only change the model. UI thread.
class UMenuItem : public FMenuEntry {
    CM_DECLARE_CLASS(UMenuItem, FMenuEntry)
public:
    enum : uint32_t {
        kEnabled = 0x1,
        kChecked = 0x2,
        kHidden = 0x8,
        kLocked = 0x10,
        kInserted = 0x20,
        kFixedState = 0x40,
        kStaysEnabled = 0x80,
        kNoTidy = 0x100,
        kVisibilityFixed = 0x200,
        kNoMnemonics = 0x400,
        kOwnsTarget = 0x800,
        kOwnerDrawn = 0x1000,
    };
    // update codes
    enum : int32_t { kTitleChanged = 0, kEnabledChanged = 1, kCheckedChanged = 2, kMnemonicChanged = 3, kKeyChanged = 4 };
    static constexpr size_t kMaxTitle = 100;

    explicit UMenuItem(const char* title = nullptr, uint32_t flags = 0, UBitmap* icon = nullptr);
    UMenuItem(const UMenuItem& other);
    ~UMenuItem() override;

    virtual bool isSeparator() const { return false; }
    virtual UMenu* getSubmenu() { return nullptr; }
    virtual void setEnabled(bool enabled);
    virtual void setChecked(bool) {}
    UBitmap* getIcon() const { return m_icon; }
    virtual bool setTarget(CmObject*, bool) { return false; }
    virtual CmObject* getTarget() const { return nullptr; }
    virtual void setKeyCommand(const UKeyCode&) {}
    virtual bool getKeyCommand(UKeyCode&) const { return false; }
    virtual bool canSelect() = 0;
    virtual bool select() { return false; }
    virtual void attach() = 0;
    virtual void detach() = 0;

    bool isSeparatorEntry() const override { return isSeparator(); }

    // "/MainMenu/" and the names of the menus above and of the item joined by "/"; unnamed items
    // get their title's untranslated text as name. True only when the top menu lies in a menu bar.
    bool getPath(std::string& path);
    // Longer than 100 characters: the first 96 and "...".
    void setTitle(const char* title);
    void setName(const char* name) { m_name = name ? name : ""; }
    void setMnemonic(uint16_t mnemonic);
    void setHidden(bool hide);
    bool isHidden() const { return (m_flags & kHidden) != 0; }
    bool isEnabled() const { return (m_flags & kEnabled) != 0; }
    bool isChecked() const { return (m_flags & kChecked) != 0; }
    bool isInserted() const { return (m_flags & kInserted) != 0; }
    void setFlags(uint32_t bits, bool on) { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    // Tells the parent's system menu; false only when it refused.
    bool update(int32_t code);
    int32_t indexInParent() const;
    UMenu* parentMenu() const;
    CmObject* getParent() const { return m_parent; }
    void setParent(CmObject* parent) { m_parent = parent; }
    int32_t getCommandId() const { return m_commandId; }

    // The text the menu engine shows: literal "&" doubled, the mnemonic marked, a tab and the key
    // command's text when there is one.
    std::string getDisplayText() const;

    // Shorter names the window layer uses.
    const std::string& title() const { return m_title; }
    uint32_t flags() const { return m_flags; }

    // The item as components see it; its references count on the item.
    Orvantide::IMenuItem* getItemInterface() { return &m_itemFace; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The item behind an interface pointer; null for null or an object that is no menu item.
    static UMenuItem* fromInterface(Orvantide::FUnknown* unknown);

protected:
    bool parentSuppressesMnemonics() const;

    int32_t m_commandId = 0;
    CmObject* m_parent = nullptr;   // a UMenu or UMenuBar; not held
    UBitmap* m_icon = nullptr;      // held

private:
    class ItemFace final : public Orvantide::InnerInterface<Orvantide::IMenuItem> {
    public:
        explicit ItemFace(UMenuItem& item) : InnerInterface(item), m_item(item) {}
        int32_t getType() override;
        const char* getTitle() override { return m_item.m_title.c_str(); }
        Orvantide::tresult setTitle(const char* title) override;
        Orvantide::IMenu* getParentMenu() override;
        int32_t getState() override;
        Orvantide::tresult setState(int32_t state) override;
        int32_t getTag() override { return m_item.getTag(); }
        Orvantide::tresult setTag(int32_t tag) override;
        Orvantide::tresult setTarget(Orvantide::IMenuTarget* target) override;
        Orvantide::IMenuTarget* getTarget() override;

    private:
        UMenuItem& m_item;
    };
    ItemFace m_itemFace{*this};
};

// An item that tells a target: "MenuCanSelect" before its menu opens, "MenuSelect" when chosen,
// both with the item ("MenuItem") and its tag ("Tag"). A title "~-~" makes a separator.
class UCommandMenuItem : public UMenuItem {
    CM_DECLARE_CLASS(UCommandMenuItem, UMenuItem)
public:
    UCommandMenuItem(const char* title = nullptr, int32_t tag = 0, CmObject* target = nullptr, UBitmap* icon = nullptr,
                     uint32_t flags = 0);
    UCommandMenuItem(const UCommandMenuItem& other);
    ~UCommandMenuItem() override;

    bool isSeparator() const override { return m_title == "~-~"; }
    void setChecked(bool checked) override;
    bool setTarget(CmObject* target, bool owned) override;
    CmObject* getTarget() const override { return m_target; }
    void setKeyCommand(const UKeyCode& key) override;
    bool getKeyCommand(UKeyCode& key) const override;
    bool canSelect() override;
    bool select() override;
    void attach() override {}
    void detach() override {}

    int32_t getTag() const override { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }

private:
    CmObject* m_target = nullptr;   // held only with kOwnsTarget
    int32_t m_tag = 0;
    UKeyCode m_keyCommand{};
};

// A menu: an item holding items in the plain menu model (one reference each; inserting adopts
// the caller's). While it is shown or its parent is built it has a system menu, the engine's list,
// rebuilt from the model. UI thread.
class UMenu : public UMenuItem {
    CM_DECLARE_CLASS(UMenu, UMenuItem)
public:
    static constexpr int32_t kNoTagToOpen = static_cast<int32_t>(0xfa0a1f01);

    explicit UMenu(const char* title = nullptr, uint32_t flags = 0, UBitmap* icon = nullptr);
    // A command item (tag 0, no target) for each title of a null-terminated list.
    UMenu(const char* title, const char* const* itemTitles, uint32_t flags = 0);
    UMenu(const UMenu& other);
    ~UMenu() override;

    UMenu* getSubmenu() override { return this; }
    FMenuModel* getSubmodel() override { return &m_items; }
    bool canSelect() override;
    void attach() override;
    void detach() override;
    bool isBuilt() const { return m_systemMenu != nullptr; }
    USystemMenu* getSystemMenu() const { return m_systemMenu.get(); }

    // Index below 0 appends. Null, or the menu itself or one of the menus above it, is refused
    // (null answer; the caller keeps its reference).
    UMenuItem* insertItem(UMenuItem* item, int32_t index);
    UMenuItem* addItem(UMenuItem* item) { return insertItem(item, -1); }
    UCommandMenuItem* insertNewItem(int32_t index, const char* title, int32_t tag = 0, CmObject* target = nullptr,
                                    UBitmap* icon = nullptr, uint32_t flags = 0);
    UCommandMenuItem* addNewItem(const char* title, int32_t tag = 0, CmObject* target = nullptr, UBitmap* icon = nullptr,
                                 uint32_t flags = 0)
    {
        return insertNewItem(-1, title, tag, target, icon, flags);
    }
    UCommandMenuItem* addSeparator() { return addNewItem("~-~"); }
    // An item running (category, action) of the key-command table (the command found or added
    // there), titled with the command's title unless `title` is given, showing the last key the
    // table assigns to it. Null for a missing category or action.
    UCommandMenuItem* addCommandItem(const char* category, const char* action, const char* title = nullptr,
                                     int32_t tag = 0, UBitmap* icon = nullptr, int32_t index = -1);
    bool removeItem(UMenuItem* item);
    void removeAllItems();
    void showItem(UMenuItem* item, bool show);
    void tidy();

    int32_t countItems() const { return m_items.count(); }
    UMenuItem* getItem(int32_t index) const { return static_cast<UMenuItem*>(m_items.at(index)); }
    int32_t indexOf(const UMenuItem* item) const { return m_items.indexOf(item); }
    const FMenuModel& getItems() const { return m_items; }
    UMenuItem* findItemByName(const char* name) const;
    UMenuItem* findItemByTitle(const char* title) const;
    UMenuItem* findItemByTag(int32_t tag) const { return static_cast<UMenuItem*>(m_items.findByTag(tag)); }
    UMenuItem* findItemById(int32_t commandId) const;
    int32_t countAll() const;
    int32_t countVisible() const;
    int32_t leafCount() const { return m_items.leafCount(); }
    UMenuItem* leafAt(int32_t index) const { return static_cast<UMenuItem*>(m_items.leafAt(index)); }
    int32_t leafIndex(const UMenuItem* item) const { return m_items.leafIndex(item); }

    // The item whose key command the key is gets selected; true when one did.
    bool handleKey(const UKeyCode& key);
    // Mnemonics for the items in order: the first unused letter of each title.
    void assignMnemonics();
    // The number of items before `item` that are inserted.
    int32_t visiblePosition(const UMenuItem* item) const;

    // Shows the menu at a screen point and tracks it. `checkIndex` (not -1) checks that item;
    // `tagToOpen` (not kNoTagToOpen) makes the items on the path to that tag default items. The
    // chosen item's tag goes to `outTag`; it goes to `outItem` when given, else it is selected.
    // Answers its leaf index, or -1 when nothing was chosen (or another menu is tracking).
    int32_t popup(platform::Point screen, int32_t checkIndex = -1, int32_t* outTag = nullptr,
                  int32_t tagToOpen = kNoTagToOpen, UMenuItem** outItem = nullptr);

    // True when the menu is `menu` or lies above it.
    bool isAncestorOf(const UMenuItem* item) const;

    // The menu as components see it; references count on the menu.
    Orvantide::IMenu* getMenuInterface() { return &m_menuFace; }
    Orvantide::IMenuPopup* getPopupInterface() { return &m_popupFace; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

private:
    bool insertIntoSystemMenu(UMenuItem& item);

    class MenuFace final : public Orvantide::InnerInterface<Orvantide::IMenu> {
    public:
        explicit MenuFace(UMenu& menu) : InnerInterface(menu), m_menu(menu) {}
        Orvantide::tresult insertItem(Orvantide::IMenuItem* item, int32_t index) override;
        Orvantide::IMenuItem* addCommandItem(const char* category, const char* action, int32_t index) override;
        Orvantide::tresult removeItem(Orvantide::IMenuItem* item) override;
        Orvantide::tresult removeAllItems() override;
        Orvantide::IMenuItem* findItemByTag(int32_t tag) override;
        int32_t countItems() override { return m_menu.countItems(); }
        Orvantide::IMenuItem* getItemAt(int32_t index) override;
        int32_t countLeaves() override { return m_menu.leafCount(); }
        Orvantide::IMenuItem* getLeafAt(int32_t index) override;
        int32_t getLeafIndex(Orvantide::IMenuItem* item) override;

    private:
        UMenu& m_menu;
    };
    class PopupFace final : public Orvantide::InnerInterface<Orvantide::IMenuPopup> {
    public:
        explicit PopupFace(UMenu& menu) : InnerInterface(menu), m_menu(menu) {}
        Orvantide::tresult popup(int32_t x, int32_t y, int32_t checkIndex, int32_t* outTag, int32_t tagToOpen) override;

    private:
        UMenu& m_menu;
    };

    FMenuModel m_items;
    std::unique_ptr<USystemMenu> m_systemMenu;
    MenuFace m_menuFace{*this};
    PopupFace m_popupFace{*this};
};

// Told when a menu goes, so that lists of menus (the application's) can drop it.
class IMenuDestroyListener {
public:
    virtual ~IMenuDestroyListener() = default;
    virtual void menuDestroyed(UMenu* menu) = 0;
};
void setMenuDestroyListener(IMenuDestroyListener* listener);

// Assigns mnemonics to a list of items (a menu's items or a menu bar's menus), in order.
void assignMenuMnemonics(const std::vector<FMenuEntry*>& items);
