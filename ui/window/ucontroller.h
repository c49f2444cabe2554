#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/thread/frecursivelock.h"
#include "platform/display.h"
#include "ui/menu/imenuhost.h"
#include "ui/window/iwindowalerts.h"
#include "ui/window/udesktop.h"
#include "ui/view/ukey.h"

namespace platform {
class Settings;
class SingleInstance;
} // namespace platform

class IAlertHandler;
class IPeriodicCallback;
class UCursor;
class IUIApplication;
class UMenuBar;
class UTimer;
class UView;
class UWindow;

// The window system: one per process, over a platform display. It makes the frame window, lets one
// instance run per user and product, and owns the UI thread's message loop: per message the key
// routing and modal filtering, then the deliveries (deferred change notices, posted messages,
// deferred notices again, the queued menu-bar updates); the throttled 10 ms idle step with idle
// handlers and periodic callbacks; framework timers; modal loops; the quit and shutdown questions.
//
// A processor fault ends the program after its report (platform/crash.h): no message goes on after
// one. Times are the display clock's 64-bit milliseconds; no 32-bit tick wraps.
//
// Threads: the UI thread (the one that made it), except deferRelease, addIdleHandler,
// removeIdleHandler, the periodic callbacks, isUIThread, isEscapePressed and postWakeup, which any thread may call.
// The idle lock guards the handlers and callbacks (recursive: handlers may add and remove handlers
// during the pass); the release lock guards the deferred releases and is a leaf: nothing is called
// and no other lock is taken under it.
class UController : public CmObject, public IMenuHost {
    CM_DECLARE_CLASS(UController, CmObject)
public:
    enum StartMode : int32_t { kMdi = 0, kTopLevel = 1, kEmbedded = 3 };

    struct Setup {
        std::string displayName = "Uninitialized";
        std::string companyName = "Orvantide";
        // The frame placement's store; null: none read or stored.
        platform::Settings* store = nullptr;
        // The frame class name decides which instances meet; empty: no single-instance check.
        std::string frameClassName;
        // What a second start hands to the first (its first argument).
        std::string handOverText;
        bool deferFrameShow = false;
    };

    // The display must outlive the controller. Becomes the process's window system.
    UController(platform::Display& display, int32_t startMode = kMdi);
    ~UController() override;
    static UController* instance();

    // Start-up: the single-instance check, the frame (at its stored placement), the idle timer; in
    // start mode 0 the frame shows unless deferred. False (and the quit flag set) when it failed or
    // another instance took the hand-over; abortReason() says why.
    [[nodiscard]] bool initWindowSystem(const Setup& setup);
    bool isAborted() const { return m_aborted; }
    // Aborted because the running instance took this start's document: not an error.
    bool isHandedOver() const { return m_handedOver; }
    const std::string& abortReason() const { return m_abortReason; }
    // The key of the frame placement: "Software\" company "\" display name.
    std::string placementKey() const;

    // --- the loop
    void run(IUIApplication* application);
    // One message: waits for it (up to timeoutMs, negative: no limit), routes and dispatches it, then
    // the deliveries. Answers !quit requested.
    bool processMessage(int32_t timeoutMs = -1);
    // One message when one waits; otherwise only the deliveries.
    bool processPendingMessage();
    void flushMessages();
    bool hasPendingMessages() { return m_display.hasPendingEvents(); }
    void suspendMessageProcessing(bool suspend) { m_messagesSuspended = suspend; }
    void quit() { m_quit = true; }
    bool isQuitRequested() const { return m_quit; }

    // --- modal loops
    // Runs a nested loop while the dialog is in the modal plane, until endModal. Nested loops nest.
    bool runModal(UWindow* dialog);
    void endModal(UWindow* window);
    bool isModalLoopRunning() const { return m_modalLoopRunning; }
    // A window that takes all mouse input (progress, modal services) without a loop of its own.
    void beginModalWindow(UWindow* window);
    void endModalWindow(UWindow* window);
    UWindow* modalWindow() const { return m_modalWindow; }
    // A progress window: the modal window above, with the frame disabled. While it is open only its
    // own input goes through (keys go to it alone); close and quit requests wait until it ends.
    void beginProgressWindow(UWindow* window);
    void endProgressWindow(UWindow* window);
    UWindow* progressWindow() const { return m_progressWindow; }
    // The progress pump's light step: deferred change notices, then one waiting paint and one due
    // timer.
    void refreshStep();

    // --- idle
    // One idle step; with throttle it keeps 10 ms between steps, sleeping 5 ms when the next is
    // more than 5 ms away.
    void onIdle(bool throttle);
    bool suspendIdle(bool suspend);
    void addIdleHandler(CmObject* handler);
    void removeIdleHandler(CmObject* handler);
    // False when the object is null or already registered.
    bool addPeriodicCallback(IPeriodicCallback* callback);
    bool removePeriodicCallback(IPeriodicCallback* callback);
    void setIdleView(UView* view, bool on);
    // Any thread: the object is released on the UI thread at the next idle step (the caller's
    // reference passes on).
    void deferRelease(CmObject* object);
    // How the throttled idle step sleeps (tests move a manual clock).
    void setSleeper(std::function<void(int32_t ms)> sleeper) { m_sleeper = std::move(sleeper); }
    // The display clock in milliseconds.
    int64_t ticks() const;

    // --- timers: the target gets "Timer" with the object "Timer" every period
    UTimer* addTimer(CmObject* target, int32_t tag, int32_t periodMs);
    void removeTimer(UTimer* timer);

    // --- keys
    // Typed text (UTF-8, an input method's too) goes to the field being edited; the text-editing
    // control installs it. True when the text was taken.
    using TextInputHook = bool (*)(const char* utf8);
    static void setTextInputHook(TextInputHook hook) { s_textInputHook = hook; }
    bool keyDown(const UKey& key);
    bool keyUp(const UKey& key);
    // Any thread: whether Escape was pressed since the last call (the display's latch).
    bool isEscapePressed() { return m_display.takeEscapePressed(); }
    // While the key stays held, the loop goes on and the key's auto-repeat presses are dropped; a
    // different key ends the wait. False for a record without a key index.
    bool waitForKeyRelease(const UKey& key);
    // Tab moves the focus forward (Shift: backward) among all focusable views, Left and Right among
    // controls only; keys with Alt, Ctrl or Meta do not navigate. True when the focus moved.
    bool navigateKey(const UKey& key);
    // Mode 0: the view order, wrapping at the window's ends. Mode 1 (horizontal) and 2 (vertical):
    // the nearest focusable view on that side, measured from the focus view's bottom-right corner
    // to the candidates' top-left corners. True when another view took the focus.
    bool moveFocus(bool backward, bool controlsOnly, int32_t mode);
    // The old focus view loses the focus, the new one gains it and its window remembers it; null
    // clears the focus.
    void setFocusView(UView* view);
    UView* focusView() const { return m_focusView; }

    // --- hover and cursor
    // Hover tracking at a screen point (Algorithms of the mouse moves); nothing while the mouse
    // is suspended, busy or a modal window is set. Always true.
    bool trackMouse(platform::Point screen);
    UView* hoverView() const { return m_hoverView; }
    // Answers the previous value; turning it off tracks the mouse where it is.
    bool setMouseSuspended(bool suspended);
    // Takes over one reference to the cursor (null: the arrow) and shows it for the view; the same
    // pair again changes nothing. Ignored while busy.
    bool setCursor(UCursor* cursor, UView* view);
    UView* cursorOwner() const { return m_cursorOwner; }

    // --- menus
    bool setMenuBar(UMenuBar* menuBar); // held
    UMenuBar* getMenuBar() const { return m_menuBar; }
    // The given menu bar, or the application's when null, is updated after the current message.
    UMenuBar* queueMenuBarUpdate(UMenuBar* menuBar = nullptr);

    // --- windows
    UDesktop& desktop() { return m_desktop; }
    platform::Display& display() override { return m_display; }
    platform::WindowId getFrameWindow() const override { return m_frame; }
    IUIApplication* getApplication() const { return m_application; }
    // The application whose keys, quit question and hand-overs the loop serves (run sets it too).
    void setApplication(IUIApplication* application) { m_application = application; }
    int32_t startMode() const { return m_startMode; }
    // Shows the frame at the placement stored now (the application's late start-up when deferred).
    void showFrameWindow();
    // Draws the frame's client area (the strip with the menu titles, the MDI client) and presents it.
    void paintFrame() override;
    // The strip's height in pixels.
    int32_t stripHeight() const;
    // Stores the placement (not after a failed start nor in embedded mode) and destroys the frame.
    void shutdownWindowSystem();

    // The alerts installed over the foundation's while this window system runs.
    IWindowAlerts& alerts() { return *m_alerts; }

    // Busy state: the wait cursor.
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    bool isApplicationActive() const { return m_applicationActive; }
    bool isUIThread() const { return std::this_thread::get_id() == m_uiThread; }

    // --- mouse services, on the input that waits (nested loops take it from the queue)
    // Whether the press now held starts a drag: the mouse leaves the 4 × 4 square around the press
    // (then, with a drag delay of 1 ms or more, that time passes) before the buttons are let go.
    bool isDragStart();
    // Whether the current press is the second of a double click: a press of the same button in the
    // same window within the double-click time and 3 pixels. Decided once per press.
    bool isDoubleClick();
    void setDragDelay(int32_t ms) { m_dragDelayMs = ms; }
    // Screen coordinates of the last press and of the mouse as the taken events left it.
    platform::Point lastPressPosition() const { return m_lastPress; }
    platform::Point lastMousePosition() const { return m_lastMouse; }

    // --- system queries (platform/system.h)
    static int32_t getWindowsVersion();
    static bool getUserName(std::string& name);
    static bool getComputerName(std::string& name);
    // False for an unknown or empty folder.
    static bool readShellFolder(const char* name, std::string& path);

    // The window that was activated last (activation is not repeated for it); null for none.
    void setLastActivatedWindow(UWindow* window) { m_lastActivated = window; }
    UWindow* lastActivatedWindow() const { return m_lastActivated; }

    // Views and windows report their end, so that no reference here dangles.
    void viewDestroyed(UView* view);
    void windowDestroyed(UWindow* window);
    // A window closed: it leaves its plane, and the next idle step activates that plane's front.
    void windowClosed(UWindow* window);

    // The window system's place in the command handlers' chain: "CanInterpret" and "Interpret" go to
    // the front windows of the modal, document and full-screen planes, then to the application; the
    // first answer that is not 0 ends it. Listed with the installed command manager while run runs.
    CmObject* commandChain() { return m_commandChain.get(); }

    // "Notification" with "Text" shows the text as an alert.
    int32_t notify(FMessage& message) override;
    // Any thread: posts such a notification.
    void postNotification(const char* text);

private:
    void dispatch(const platform::DisplayEvent& event);
    void process(const platform::DisplayEvent& event);
    UWindow* focusWindow() const;
    void noteMouse(const platform::DisplayEvent& event);
    // One message of a nested loop; false when the loop must stop (quit, or nothing came while
    // the clock stood still).
    bool yieldStep();
    bool routeKey(const platform::DisplayEvent& event);
    bool mayRouteKeysOf(platform::WindowId window) const;
    bool passesModalFilter(const platform::DisplayEvent& event) const;
    // True when the open progress window holds the event back or takes it itself.
    bool heldForProgress(const platform::DisplayEvent& event);
    void deliverAfterMessage();
    void deliverTimer(platform::TimerId id);
    void releaseDeferred();
    void takeHandOvers();
    bool offerToViewsAtMouse(const UKey& key, bool down);
    void onShutdownQuery();

    static inline TextInputHook s_textInputHook = nullptr;
    platform::Display& m_display;
    const int32_t m_startMode;
    const std::thread::id m_uiThread;
    UDesktop m_desktop;
    IUIApplication* m_application = nullptr;
    Setup m_setup;

    // UI thread state.
    bool m_quit = false;
    bool m_aborted = false;
    bool m_handedOver = false;
    std::string m_abortReason;
    bool m_modalLoopRunning = false;
    bool m_frameDisabledForModal = false;
    bool m_shutdownInProgress = false;
    bool m_messagesSuspended = false;
    bool m_applicationActive = true;
    bool m_mouseSuspended = false;
    bool m_busy = false;
    bool m_inIdle = false;
    int32_t m_closedPlane = -1; // a window of this plane closed since the last idle step
    int64_t m_nextIdle = 0;      // ms: the next throttled step's earliest time
    platform::WindowId m_frame = 0;
    platform::TimerId m_idleTimer = 0;
    UMenuBar* m_menuBar = nullptr;
    UView* m_focusView = nullptr;
    UView* m_hoverView = nullptr;
    UView* m_cursorOwner = nullptr;
    UCursor* m_cursor = nullptr;   // held
    UWindow* m_modalWindow = nullptr;
    UWindow* m_progressWindow = nullptr;
    bool m_progressDisabledFrame = false;
    std::vector<platform::DisplayEvent> m_heldRequests; // close and quit requests met meanwhile
    UWindow* m_lastActivated = nullptr;
    platform::Point m_lastPress;
    platform::Point m_lastMouse;
    platform::WindowId m_lastPressWindow = 0;
    int64_t m_lastPressTime = 0;   // ns, the display clock
    int32_t m_doubleClickState = 0; // 0 undecided, 1 single, 2 double
    int32_t m_dragDelayMs = 0;
    std::vector<UView*> m_idleViews;
    std::vector<UMenuBar*> m_menuBarQueue;
    std::vector<UTimer*> m_timers; // held
    std::function<void(int32_t)> m_sleeper;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<IWindowAlerts> m_alerts;
    std::unique_ptr<CmObject> m_commandChain;
    IAlertHandler* m_previousAlerts = nullptr;

    // Guarded by m_idleLock.
    FRecursiveLock m_idleLock;
    bool m_handlersRunning = false;
    std::vector<CmObject*> m_idleHandlers;           // null entries: removed during a pass
    std::vector<IPeriodicCallback*> m_periodicCallbacks;

    // Guarded by m_releaseLock.
    FRecursiveLock m_releaseLock;
    std::vector<CmObject*> m_deferredReleases;
};
