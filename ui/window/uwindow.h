#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/mdi.h"
#include "ui/view/ukey.h"
#include "ui/menu/umenu.h"
#include "ui/view/uview.h"
#include "ui/window/utooltips.h"

class FAttributes;
class FMessage;
class IController;
class UMenuBar;
class IWindowShape;
namespace Orvantide {
class ICloseWindowNotification;
}

// The framework's top-level window: a view that owns one native window of the display and carries
// a tree of views inside it. It keeps the native placement in step with its frame (the client
// rectangle in screen coordinates), enforces size limits, minimises, maximises and moves itself,
// paints its views, keeps its owned windows, stores and restores its state, and tells its
// controller what happens through named messages. Kinds of window make the native window and
// register it with setNativeWindow. UI thread.
class UWindow : public UView {
    CM_DECLARE_CLASS(UWindow, UView)
public:
    // Style flags (constructor argument).
    enum Style : uint32_t {
        kStyleSizeStored = 0x1,      // "Size" belongs to the stored attributes; with 0x800 the grip
        kStyleMaximizable = 0x4,
        kStyleMinimizable = 0x8,     // without it minimise hides the window
        kStyleOpacity = 0x20,        // with 0x40000000: "Opacity" stored, opacity submenu
        kStyleNoFocusOnFront = 0x100,
        kStyleNoErase = 0x200,
        kStyleSizeGrip = 0x800,
        kStyleStoreSize = 0x1000,
        kStyleStoreLocation = 0x2000,
        kStyleStoreViews = 0x4000,
        kStyleMovable = 0x8000,
        kStyleNoOffscreen = 0x10000,
        kStyleCloseKeys = 0x20000,   // Return, Enter and Escape ask the controller to close
        kStyleFillWorkArea = 0x10000000,
        kStyleFollowOwner = 0x20000000,
        kStyleOpacity2 = 0x40000000,
        kStyleMovableCaption = 0x80000000,
    };
    // State flags.
    enum State : uint32_t {
        kStatePainted = 0x1,
        kStateMinimized = 0x2,
        kStateMaximized = 0x4,
        kStateUpdateSuspended = 0x10,
        kStateRestored = 0x20,
        kStateOwnBackground = 0x40,
        kStateTopmost = 0x80,
        kStateOpened = 0x100,
        kStateOpening = 0x200,
    };
    static constexpr platform::Rect kDefaultSizeLimits{80, 20, 10000, 10000}; // min w, min h, max w, max h
    static constexpr float kMinOpacity = 0.1f;

    UWindow() = default;
    // Size limits (80, 20, 10000, 10000); painting suspended until opened; not visible.
    UWindow(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UWindow() override;

    // The window of a native window (its "user data"); null before registration and after close.
    static UWindow* fromNative(platform::WindowId native);
    platform::WindowId nativeWindow() const { return m_native; }
    // Registers the window as the native window's owner and takes the native placement.
    void setNativeWindow(platform::WindowId window);
    // A document window inside the frame (start mode 0) lives in the frame's MDI layer instead of
    // a native window of its own: placement, show states, stacking and painting go there.
    platform::MdiWindowId mdiWindow() const { return m_mdi; }
    void setMdiWindow(platform::MdiWindowId window);
    // The layer moved, sized, minimised, maximised or restored the window.
    void mdiPlacementChanged();

    uint32_t getWindowFlags() const { return m_style; }
    bool canMaximize() const { return (m_style & kStyleMaximizable) != 0; }
    void setMaximizable(bool flag) { m_style = flag ? (m_style | kStyleMaximizable) : (m_style & ~uint32_t(kStyleMaximizable)); }
    uint32_t stateFlags() const { return m_state; }

    // --- owner and owned windows
    UWindow* owner() const { return m_owner; }
    // Makes `owner` own this window (null: none), through addSubWindow.
    void setOwner(UWindow* owner);
    // True for this window and for windows owned by it, directly or further down.
    bool isSelfOrOwnerOf(const UWindow* window) const;
    void addSubWindow(UWindow* window);
    bool removeSubWindow(UWindow* window);
    const std::vector<UWindow*>& getSubWindows() const { return m_subWindows; }

    // --- controller: receives the window's named messages; retained
    void setController(IController* controller);
    IController* getController() const { return m_controller; }
    // The controller's answer; 0 without one.
    int32_t sendToController(FMessage& message);
    // The controller that has the window's keyboard focus (a section of the window); the window's
    // own controller counts as none. On a change the previous one hears "ResetControllerFocus" and
    // the new one, or without one the window's controller, "SetControllerFocus". Retained.
    void setFocusController(IController* controller);
    IController* getFocusController() const { return m_focusController; }

    // --- name, help topic and the object of the template the window shows
    // Its own name, else the class name of its first view; empty for neither.
    std::string getName() const;
    void setName(const char* name) { m_name = name ? name : ""; }
    // A null name counts as empty.
    bool hasName(const char* name) const { return getName() == (name ? name : ""); }
    // Opened by F1 when the help system exists.
    void setHelpTopic(const char* topic) { m_helpTopic = topic ? topic : ""; }
    // What F1 (bare, or with Shift, Alt and Ctrl) calls with a non-empty topic; the help system
    // installs it while it exists. Null: F1 is an ordinary key.
    using HelpOpener = bool (*)(const char* topic);
    static void setHelpOpener(HelpOpener opener);
    const std::string& getHelpTopic() const { return m_helpTopic; }
    // Retained while attached; null detaches the one before.
    void setComObject(CmObject* object);
    CmObject* getComObject() const { return m_comObject; }
    // "MenuSelect" of a negative tag for this window, "Activate", "closeWindow", "redrawWindow";
    // the rest to the controller, or without one to the sole base view, except "ContextMenu".
    int32_t notify(FMessage& message) override;

    // --- routing hooks of the window system
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    // Tab, Left and Right move the focus between the window's views; true when the key did.
    virtual bool navigateFocus(const UKey& key) { (void)key; return false; }
    // The deepest view at a point of the client area; null for none.
    virtual UView* viewAt(platform::Point point) const;
    // A window's own menu bar (document windows may have one); null for none.
    virtual UMenuBar* menuBar() const { return nullptr; }
    // Events that reach the window after routing; the shared handler by default.
    virtual void handleEvent(const platform::DisplayEvent& event);

    // --- opening and closing
    // Applies the stored state once, tells "Before Open", shows. False without a native window.
    bool open();
    virtual bool canClose() { return true; }
    // Asks canClose, the controller ("MsgCloseRequest": -1 refuses) and every owned window; then
    // performClose. False when anyone refused: then every window stays open.
    virtual bool close();
    virtual void performClose();
    bool isOpen() const { return (m_state & kStateOpened) != 0 && isVisible(); }
    // Told once, at the end of performClose (not counted; null: none).
    void setCloseListener(Orvantide::ICloseWindowNotification* listener) { m_closeListener = listener; }
    Orvantide::ICloseWindowNotification* getCloseListener() const { return m_closeListener; }

    // --- placement
    // Corrected so that 50 pixels stay on the desktop and the top-left is not above or left of it.
    virtual void moveTo(platform::Point position);
    platform::Point getPosition() const;
    // Clamped to the size limits (maximum first, then minimum).
    virtual void setSize(platform::Size size);
    platform::Size getNormalSize() const;
    // Only limits above 0 are taken; the current size is then clamped.
    void setSizeLimits(const platform::Rect& limits);
    const platform::Rect& getSizeLimits() const { return m_sizeLimits; }
    void setMaximizedFrame(const platform::Rect& frame) { m_maximizedFrame = frame; }
    const platform::Rect& getMaximizedFrame() const { return m_maximizedFrame; }
    void setFrame(const platform::Rect& frame) override;
    void centerOnScreen();
    // The desktop rectangle the placement is corrected against: all screens united.
    platform::Rect desktopRect() const;

    // --- show states
    virtual void minimize(bool flag);
    virtual void maximize(bool flag);
    virtual void onMinimized(bool flag);
    virtual void onMaximized(bool flag);
    bool isMinimized() const { return (m_state & kStateMinimized) != 0; }
    bool isMaximized() const { return (m_state & kStateMaximized) != 0; }
    void show();
    void hide();
    // Restores a window minimised natively and brings it forward.
    virtual void activate();
    virtual void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    virtual void activated();
    virtual void deactivated();
    void windowActivated(bool flag);
    void setTopmost(bool flag);
    // Owned windows follow a minimise or restore of their owner (Shift held during a native one).
    static void setFollowOwner(bool flag) { s_followOwner = flag; }
    static bool followOwner() { return s_followOwner; }

    // --- opacity: stored values outside 0.1 to 1.0 (and NaN) are brought into it
    void setAlpha(float opacity);
    float getAlpha() const { return m_opacity; }
    bool hasOpacity() const { return (m_style & kStyleOpacity) && (m_style & kStyleOpacity2); }

    // --- painting
    // Paints the views into the back buffer and presents it; nothing while hidden or suspended.
    virtual void paint(bool allowOffscreen = true);
    void setUpdateSuspended(bool flag);
    bool isUpdateSuspended() const { return (m_state & kStateUpdateSuspended) != 0; }
    void setBackground(platform::Color color);
    // --- outline: the window holds one reference to its shape and applies it at once; null gives
    // the whole window back. The shape hears of every size change.
    void setShape(IWindowShape* shape);
    IWindowShape* getShape() const { return m_shape; }
    void resizeSubviews(const URect& oldBounds) override;
    int32_t paintCount() const { return m_paintCount; }
    // Fills the background (unless style 0x200), draws the views, then the size grip.
    virtual void drawContents(UDrawPort& port, const platform::Rect& update);
    // The program-wide freeze: every window's painting is suspended; ending it repaints each window
    // that was not suspended before.
    static void freezeWindows(bool freeze);
    static bool isWindowFreezeOn() { return s_freeze; }

    // --- focus
    UView* getFocusView();
    void setFocusView(UView* view) { m_focusView = view; }
    bool isFocusView(const UView* view) const { return m_focusView == view; }
    void subtreeLeaving(UView* subtree) override;

    // --- stored state
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- menus and tips
    // The system menu: restore, minimise, maximise, close and, with an opacity, the "Opacity"
    // submenu (identifiers 100 to 109). Made on first use.
    UMenu& systemMenu();
    UMenu* opacityMenu() const { return m_opacityMenu.get(); }
    // A system-menu command: 100 to 109 set the opacity; maximise and minimise ask the
    // controller first ("MsgWindowWillMaximize", "MsgWindowWillMinimize": 1 vetoes). True when
    // handled.
    bool systemCommand(int32_t identifier);
    static constexpr int32_t kCommandRestore = 0xF120;
    static constexpr int32_t kCommandMinimize = 0xF020;
    static constexpr int32_t kCommandMaximize = 0xF030;
    static constexpr int32_t kCommandClose = 0xF060;
    UToolTips& toolTips();
    UToolTips* existingToolTips() const { return m_toolTips.get(); }

    // --- mouse
    virtual bool onMouseDown(platform::Point point);
    virtual bool onMouseUp(platform::Point point);
    virtual bool onMouseMove(platform::Point point);
    // The sizing cursors on a frameless window's border.
    bool updateCursor(platform::Point point) override;

private:
    void applyNativeRect(const platform::Rect& rect);
    void syncFromNative();
    platform::Rect clientRect() const;
    UView* soleBaseView() const;
    void appendOpacityMenu(UMenu& menu);

    static inline bool s_followOwner = false;
    static inline bool s_freeze = false;

    platform::WindowId m_native = 0;
    platform::MdiWindowId m_mdi = 0;
    IWindowShape* m_shape = nullptr;            // one reference
    IController* m_controller = nullptr;
    IController* m_focusController = nullptr;   // retained
    CmObject* m_comObject = nullptr;            // retained
    std::string m_name;
    Orvantide::ICloseWindowNotification* m_closeListener = nullptr;
    std::string m_helpTopic;
    UWindow* m_owner = nullptr;
    std::vector<UWindow*> m_subWindows;
    UView* m_focusView = nullptr;
    platform::Rect m_sizeLimits{};
    platform::Rect m_maximizedFrame{};
    platform::Rect m_restored{};   // the placement a minimised or maximised window returns to
    platform::Color m_background = 0;
    uint32_t m_style = 0;
    uint32_t m_state = 0;
    float m_opacity = 1.0f;
    bool m_active = false;
    int32_t m_paintCount = 0;
    std::unique_ptr<UMenu> m_systemMenu;
    std::unique_ptr<UMenu> m_opacityMenu;
    std::unique_ptr<UToolTips> m_toolTips;
};

// Suspends a window's painting for a scope; at its end the window paints once, unless painting
// was suspended before.
class UWindowUpdateLock {
public:
    explicit UWindowUpdateLock(UWindow& window);
    ~UWindowUpdateLock();
    UWindowUpdateLock(const UWindowUpdateLock&) = delete;
    UWindowUpdateLock& operator=(const UWindowUpdateLock&) = delete;

private:
    UWindow& m_window;
    bool m_wasSuspended;
};
