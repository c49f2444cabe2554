#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/component/imenu.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "ui/menu/imenuhost.h"
#include "ui/menu/umenu.h"
#include "ui/view/ukey.h"

class UMenuBar;
class USystemMenu;
class UWindow;

// What the Window menu's arrange commands do to windows: by default the frame's document area
// (the mdi layer); tests record them.
class IWindowArranger {
public:
    virtual ~IWindowArranger() = default;
    virtual void tile(bool horizontal) = 0;
    virtual void cascade() = 0;
    virtual void unmaximize(UWindow* window) = 0;
    virtual void minimize(UWindow* window) = 0;
    virtual void restore(UWindow* window) = 0;
    virtual void closeActive() = 0;
};

// The menu bar's "Window" menu: fixed window commands, then one item per open window (at most
// ten; the others wait in `overflow`). Answers the class name "UMenu".
class UWindowMenu : public UMenu {
public:
    static constexpr int32_t kMaxWindowItems = 10;
    static constexpr int32_t kWindowItemTag = -995;

    explicit UWindowMenu(const char* title) : UMenu(title, kFixedState) {}
    UWindowMenu(const UWindowMenu&) = default;

    std::vector<UWindow*> overflow;
    int32_t fixedCount = 0;

    // The window items in order, and the window of each.
    int32_t windowItemCount() const;
    UWindow* windowAt(int32_t index) const;
    UCommandMenuItem* itemOf(const UWindow* window) const;
};

// The frame window's menu bar: its pull-down menus (one reference each), the Window menu, the
// strip drawn at the top of the frame above the document area (scheme brush 34, highlight brush
// 25, font 1), menu keys (Alt or F10 select the first menu, Alt+letter opens one, Left and Right
// move, the mouse sweeps along the strip) and the window commands. UI thread.
class UMenuBar : public CmObject, public IMenuBarParent {
    CM_DECLARE_CLASS(UMenuBar, CmObject)
public:
    enum : uint32_t { kInstalled = 0x1, kUpdatePending = 0x2, kLocked = 0x4, kNoSystemMenu = 0x8 };
    // Window command tags.
    enum : int32_t {
        kCloseAll = -998,
        kClose = -997,
        kWindows = -996,
        kTileHorizontally = -994,
        kTileVertically = -993,
        kCascade = -992,
        kRestoreAll = -999,
        kMinimizeAll = -1000,
    };
    static constexpr int32_t kTitlePadding = 8;

    explicit UMenuBar(uint32_t flags = 0);
    ~UMenuBar() override;
    UMenuBar(const UMenuBar&) = delete;

    uint32_t getFlags() const { return m_flags; }
    void setLocked(bool locked);
    // Takes over the caller's reference; refused (false) for null or a menu already in a menu.
    bool addMenu(UMenu* menu);
    bool addFixedMenu(UMenu* menu);
    // Hands the reference back to the caller.
    bool removeMenu(UMenu* menu);
    // Tidies every menu and redraws; clears a queued update.
    virtual void update();
    UMenu* findMenu(const char* name) const;
    bool createWindowMenu();
    UWindowMenu* getWindowMenu() const { return m_windowMenu; }
    UMenu* getFixedMenu() const { return m_fixedMenu; }
    int32_t countMenus() const { return static_cast<int32_t>(m_menus.size()); }
    UMenu* menuAt(int32_t index) const;

    void install(UWindow* window);
    void uninstall();
    bool isInstalled() const { return (m_flags & kInstalled) != 0; }
    USystemMenu* getSystemMenu() const { return m_systemMenu.get(); }
    void showMenu(UMenu* menu, bool show) override;
    bool updateItem(UMenuItem& item, int32_t code) override;

    // A chosen command identifier; a non-null control handle (a control's command) selects
    // nothing. True when an item was selected.
    bool onCommand(const void* control, int32_t commandId);
    // Runs "MenuCanSelect" over a pull-down just before it opens.
    void onInitMenuPopup(UMenu* menu);
    // Key commands of the items.
    bool handleKey(const UKeyCode& key);
    bool handleShortcut(const UKeyCode& key) { return handleKey(key); }
    // Alt, F10, Alt+letter and, while a menu is selected, the keys that move and open.
    bool handleMenuKey(const UKeyCode& key);
    int32_t selectedMenu() const { return m_selected; }

    // The strip: where each shown menu's title lies (strip coordinates, `strip` as given), and
    // the drawing.
    std::vector<std::pair<UMenu*, platform::Rect>> titleRects(const platform::Rect& strip) const;
    void draw(platform::Surface& target, const platform::Rect& strip);
    // A press in the strip (frame client coordinates): opens the menu under it and tracks.
    bool mouseDown(platform::Point client);
    // Opens the menu at a title index and tracks until a choice or the end (keys and the
    // pointer may move to other menus on the way). Answers the chosen item's identifier or -1.
    int32_t trackMenu(int32_t index);

    void windowAdded(UWindow* window);
    void windowRemoved(UWindow* window);
    void windowTitleChanged(UWindow* window);

    // Null gives the document area of the window system.
    void setArranger(IWindowArranger* arranger) { m_arranger = arranger; }
    int32_t notify(FMessage& message) override;

    // Opens the windows browser: modal (run and released) in window mode 0, else the open one
    // comes to the front or a new one opens. Made by the layer that builds the browser; without
    // one "Windows..." stays disabled.
    using WindowsBrowserOpener = void (*)(bool modal);
    static void setWindowsBrowserOpener(WindowsBrowserOpener opener);

    // The bar as components see it; references count on the bar.
    Orvantide::IMenuBar* getBarInterface() { return &m_barFace; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    bool isUpdateQueued() const { return (m_flags & kUpdatePending) != 0; }
    void setUpdateQueued(bool queued) { m_flags = queued ? (m_flags | kUpdatePending) : (m_flags & ~kUpdatePending); }
    int32_t updateCount() const { return m_updates; }

private:
    UMenuItem* findLeafById(UMenu& menu, int32_t id) const;
    IWindowArranger& arranger();
    void redraw();
    platform::Rect stripRect() const;
    std::vector<UWindow*> listedWindows() const;
    std::string windowItemTitle(UWindow* window) const;
    bool groupsOwnedWindows() const;
    int32_t placeOf(UWindow* window) const;
    bool showWindowItem(UWindow* window, int32_t place);
    void enableWindowsBrowserItem();

    class BarFace final : public Orvantide::InnerInterface<Orvantide::IMenuBar> {
    public:
        explicit BarFace(UMenuBar& bar) : InnerInterface(bar), m_bar(bar) {}
        int32_t countMenus() override { return m_bar.countMenus(); }
        Orvantide::IMenu* getMenuAt(int32_t index) override;
        Orvantide::IMenu* findMenuByPath(const char* path) override;
        Orvantide::tresult addMenu(Orvantide::IMenu* menu) override;
        Orvantide::tresult removeMenu(Orvantide::IMenu* menu) override;
        Orvantide::tresult update() override;

    private:
        UMenuBar& m_bar;
    };

    std::vector<UMenu*> m_menus;
    UWindowMenu* m_windowMenu = nullptr;   // one of m_menus
    UMenu* m_fixedMenu = nullptr;
    UWindow* m_window = nullptr;
    std::unique_ptr<USystemMenu> m_systemMenu;
    uint32_t m_flags;
    int32_t m_updates = 0;
    int32_t m_selected = -1;   // the keyboard-selected menu (index among m_menus)
    IWindowArranger* m_arranger = nullptr;
    BarFace m_barFace{*this};
};
