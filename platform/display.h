#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/region.h"
#include "platform/window.h"

// The connection to the screen: top-level windows and the UI thread's one event queue.
//
// Queue order: events that came in (input, window changes, wake-ups, shutdown queries) leave in
// the order they arrived; only when none waits does the queue make a Paint event (one per window,
// its invalid areas united) and, after those, a Timer event (the most overdue timer first). A timer
// is coalesced: however far its time has passed, it gives one event, then waits a whole period
// from that moment. Removing a timer or destroying a window purges what it would still make.
//
// Threads: everything runs on the thread that opened the display, except postWakeup and
// injectEvent, which any thread may call.
//
// Backends: headless (windows in memory, events injected, any Clock; for tests and for tools) and
// SDL2 (a real display; SIGTERM and SIGINT arrive as ShutdownQuery). One SDL2 display per process.
//
// Changes to this interface are noted here:
// - first form.
// - the event struct is DisplayEvent (platform::Event is the waitable event of platform/sync.h).
// - window kinds Tooltip, Modal, Panel, FullScreen; show without activation; size limits,
//   topmost, opacity, enabling; mouse capture (CaptureLost), warp, held buttons, the window at a
//   point by our own stacking; monitors with work areas; the double-click time (clicks are
//   counted here for every backend); the Escape latch; key records on key events
//   (KeyInfo::record, the one UKeyCode); wheel deltas in 120ths; cursors (platform/cursor.h); the
//   screen-saver inhibition; the X11 handles of a window.
// - monitors say which is primary; the virtual screen; headless monitor lists set whole.
// - the text-input area for input methods.
// - pointer warping for our own gestures, only while one of our windows has the focus.
// - files and text dropped by other programs (Drop events, takeDrop).
// - window outlines (setWindowShape).
// - waitForSystemInput, the wait of a tracking loop that takes no event.
namespace platform {

class Display {
public:
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // --- events (UI thread) ---

    // The next event without waiting; false when there is none.
    [[nodiscard]] bool pollEvent(DisplayEvent& event);
    // Waits up to timeoutMs of real time (negative: without limit) for the next event; false when
    // the time ran out. Timer due times are read on the display's clock, so with a ManualClock a
    // timer falls due only when the clock is moved (then postWakeup or a short timeout).
    [[nodiscard]] bool waitEvent(DisplayEvent& event, int32_t timeoutMs = -1);
    // True when pollEvent would answer an event now.
    bool hasPendingEvents();
    // True when a mouse-button press or release waits in the queue; nothing is taken.
    bool hasPendingMouseButton();
    // Sleeps up to timeoutMs of real time (less when a timer falls due first) until the system has
    // something new, taking nothing from the queue: the step of a loop that follows the mouse and
    // keyboard state rather than the queue, so that events left waiting do not make it spin.
    void waitForSystemInput(int32_t timeoutMs);
    // The next Paint event only, leaving every other event queued; false when no window is invalid.
    [[nodiscard]] bool takePaintEvent(DisplayEvent& event);
    // The next due Timer event only; false when none is due.
    [[nodiscard]] bool takeTimerEvent(DisplayEvent& event);

    // Any thread. Queues a Wakeup event (one at a time: a second call before the first is taken
    // adds nothing) and ends a waitEvent.
    void postWakeup();
    // Any thread. Queues an event as if it came from the system; tests drive windows with it.
    // Paint and Timer events are refused (invalidate and addTimer make them).
    bool injectEvent(const DisplayEvent& event);

    // What another program dropped: file names as the system gave them (UTF-8 paths) or a
    // UTF-8 text.
    struct DropData {
        std::vector<std::string> files;
        std::string text;
        bool hasText = false;
    };
    // The files or text of a Drop event, once; false when the key is unknown or already taken.
    // Drops never taken are let go oldest first past kMaxHeldDrops.
    [[nodiscard]] bool takeDrop(uint64_t key, DropData& out);
    static constexpr size_t kMaxHeldDrops = 16;

    // Marks part of a window's client area (client coordinates) for a Paint event.
    void invalidate(WindowId window, const Rect& rect);
    void invalidateAll(WindowId window);

    // A periodic timer of the given window (or 0) whose first event falls due periodMs from now;
    // 0 when the period is not positive. Identifiers grow and are never reused.
    [[nodiscard]] TimerId addTimer(WindowId window, int32_t periodMs);
    // False when there is no such timer. Its event is never made after this returns.
    bool removeTimer(TimerId timer);

    const Clock& clock() const { return m_clock; }

    // --- windows (UI thread) ---

    // Made hidden; 0 when the backend refuses (the reason goes to lastError()).
    [[nodiscard]] WindowId createWindow(const WindowOptions& options);
    // Purges its events, its timers and its invalid area.
    void destroyWindow(WindowId window);
    bool isWindow(WindowId window) const;

    // The client rectangle in screen coordinates; a width or height below 1 becomes 1.
    bool setWindowRect(WindowId window, const Rect& rect);
    Rect windowRect(WindowId window) const;
    // The client rectangle the window returns to from Minimized or Maximized.
    Rect restoredRect(WindowId window) const;
    bool showWindow(WindowId window, ShowState state, ShowActivation activation = ShowActivation::Activate);
    ShowState showState(WindowId window) const;
    bool setTitle(WindowId window, std::string_view utf8);
    std::string title(WindowId window) const;
    // The picture the system shows for the window (task bar, switcher, title bar): premultiplied
    // ARGB32 as every Surface; an empty surface takes it away. False for no window.
    bool setWindowIcon(WindowId window, const Surface& icon);
    // The window's icon; nullptr for no window or none set.
    const Surface* windowIcon(WindowId window) const;
    // Brings the window to the front and gives it the keyboard focus.
    bool raiseWindow(WindowId window);
    WindowId focusedWindow() const;

    // Client size limits; 0 leaves a side free. Placement and the user's sizing keep within them
    // (a maximum below the minimum is raised to it).
    bool setSizeLimits(WindowId window, Size minimum, Size maximum);
    Size minimumSize(WindowId window) const;
    Size maximumSize(WindowId window) const;
    // The window's outline (client coordinates): only the region's pixels show. nullptr gives the
    // whole window back. Headless keeps it for tests to read; SDL2 hands it to X11 (XShape).
    bool setWindowShape(WindowId window, const Region* shape);
    // The outline set last; nullptr while the window shows whole.
    const Region* windowShape(WindowId window) const;
    bool setTopmost(WindowId window, bool topmost);
    bool isTopmost(WindowId window) const;
    // Clamped to 0.1 .. 1.0; NaN gives 1.0. Answers the value kept.
    float setOpacity(WindowId window, float opacity);
    float opacity(WindowId window) const;
    // A disabled window gets no input events; they are dropped when taken.
    bool enableWindow(WindowId window, bool enabled);
    bool isWindowEnabled(WindowId window) const;
    WindowKind windowKind(WindowId window) const;
    WindowId windowOwner(WindowId window) const;

    // Stacking as we keep it, the front window first: topmost kinds above the rest, owned windows
    // above their owners. Hidden windows are left out.
    std::vector<WindowId> stackingOrder() const;
    // The shown, non-minimised window whose client area holds the screen point, by that order; 0
    // when none. Tooltips are passed over (the mouse is never over a tooltip).
    WindowId windowAt(Point screen) const;

    // The window's back buffer, kept at its client size; nullptr for no window. Drawn by the UI
    // thread, shown by present.
    Surface* backBuffer(WindowId window);
    // Shows the back buffer (the part `rect` of it, in client coordinates).
    bool present(WindowId window);
    bool present(WindowId window, const Rect& rect);
    // Shows `rect` after its back-buffer pixels were moved by (dx, dy): the window system moves
    // what it shows alike and only the uncovered strips are copied. Where it cannot move them,
    // the whole of `rect` is presented.
    bool presentScrolled(WindowId window, const Rect& rect, int32_t dx, int32_t dy);

    // --- the screen, mouse and keyboard (UI thread unless said) ---

    // Usable area of each screen, the first the primary one.
    std::vector<Rect> screens() const;
    struct Monitor {
        Rect bounds;     // the whole screen; origins may be negative (left of or above the primary)
        Rect workArea;   // without panels and task bars
        bool primary = false;
    };
    // Every screen in the system's order; exactly one is primary when there is any (the first when
    // the backend names none). Empty when no screen is attached.
    std::vector<Monitor> monitors() const;
    // All monitors' bounds united (empty for none).
    Rect virtualScreen() const;
    Point mousePosition() const;   // screen coordinates
    uint32_t modifiers() const;    // kMod… held now
    // Whether the key of that index (platform/keys.h) is held, as the taken events left it.
    bool isKeyHeld(uint8_t keyIndex) const { return keyIndex != 0 && m_heldKeys.test(keyIndex); }
    // Mouse buttons held now, bit (button − 1). Headless: as the taken events left them.
    uint32_t mouseButtons() const;
    // Moves the pointer (screen coordinates).
    void warpMouse(Point screen);
    // Moves the pointer for a gesture of ours (a pop-up slider under the mouse), only where the
    // system lets a program do so (X11) and while one of our windows has the keyboard focus.
    // Answers whether it moved. Headless: every request is recorded, and the pointer moves.
    bool warpMouseWhileFocused(Point screen);
    // Where an input method shows the text being composed: the caret of the field being edited, in
    // the window's client coordinates. Headless: kept for tests to read.
    void setTextInputArea(WindowId window, const Rect& area);
    WindowId textInputWindow() const { return m_textInputWindow; }
    Rect textInputArea() const { return m_textInputArea; }

    // Mouse events go to the capture window while it is set, with positions relative to it
    // (negative outside). Setting another window, releasing or hiding or destroying the window
    // queues CaptureLost for the one that had it.
    bool setCapture(WindowId window);
    void releaseCapture();
    WindowId captureWindow() const { return m_capture; }

    // Two presses of the same button in the same window within this time and 3 pixels make a
    // double click (MouseInfo::clicks 2, then 3 ...). 500 ms at start.
    void setDoubleClickTime(int32_t ms);
    int32_t doubleClickTime() const { return m_doubleClickMs; }

    // Any thread. True once for each Escape press since the last call.
    bool takeEscapePressed() { return m_escapeLatch.exchange(false, std::memory_order_acq_rel); }

    // The pointer shape of every window of this display; nullptr gives the arrow. The cursor must
    // outlive its use (setCursor with another one, or nullptr, before it goes).
    void setCursor(const Cursor* cursor);
    const Cursor* cursor() const { return m_cursor; }
    // Hides or shows the pointer over our windows.
    void showCursor(bool shown);
    bool isCursorShown() const { return m_cursorShown; }
    // The wait shape over our windows while on, whatever setCursor says.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // Keeps the screen saver from starting while on. The user's own setting is never changed.
    void inhibitScreenSaver(bool inhibit);
    bool isScreenSaverInhibited() const { return m_screenSaverInhibited; }

    const std::string& lastError() const { return m_lastError; }
    bool isHeadless() const { return m_headless; }

    // The X11 connection (a Display*) and window of one of our windows, for the escape hatch of
    // platform/windowx11.h; empty on other backends.
    struct X11Handles {
        void* connection = nullptr;
        unsigned long window = 0;
    };
    X11Handles x11Handles(WindowId window) const;

    // What a backend keeps of a window beside the display's record.
    struct NativeWindow {
        virtual ~NativeWindow() = default;
    };

protected:
    Display(const Clock& clock, bool headless);

    // A window as the queue and the backend see it.
    struct WindowRecord {
        WindowOptions options;
        Rect rect;
        Rect restored;
        ShowState state = ShowState::Hidden;
        std::string title;
        Surface icon;
        Surface backBuffer;
        std::unique_ptr<NativeWindow> native;
        Size minimum;
        Size maximum;
        bool enabled = true;
        uint64_t raisedAt = 0;   // our stacking: the later raised, the higher within its layer
        std::unique_ptr<Region> shape;
    };

    // Backend hooks, all on the UI thread except wakeBackend. Hooks that place or show a window may
    // change its `rect`; the base keeps the back buffer and `restored` in step.
    virtual bool nativeCreate(WindowId id, WindowRecord& window) = 0;
    virtual void nativeDestroy(WindowId id, WindowRecord& window) = 0;
    virtual void nativeSetRect(WindowRecord& window) = 0;
    virtual void nativeShow(WindowRecord& window, ShowState state) = 0;
    virtual void nativeSetTitle(WindowRecord& window) = 0;
    virtual void nativeSetIcon(WindowRecord&) {}
    virtual void nativeRaise(WindowId id, WindowRecord& window) = 0;
    virtual bool nativePresent(WindowRecord& window, const Rect& rect) = 0;
    // Moves the shown pixels of `rect` (inside the back buffer) by (dx, dy); false when not done.
    virtual bool nativeScroll(WindowRecord&, const Rect& /*rect*/, int32_t /*dx*/, int32_t /*dy*/) { return false; }
    virtual std::vector<Rect> nativeScreens() const = 0;
    virtual Point nativeMousePosition() const = 0;
    virtual uint32_t nativeModifiers() const = 0;
    virtual WindowId nativeFocusedWindow() const = 0;
    // Hooks with a default that does nothing or answers the base's own record.
    virtual void nativeSetLimits(WindowRecord&) {}
    virtual void nativeSetTopmost(WindowRecord&) {}
    virtual void nativeSetShape(WindowId, WindowRecord&) {}
    virtual void nativeSetOpacity(WindowRecord&) {}
    virtual void nativeSetCapture(WindowRecord*) {}
    virtual void nativeWarpMouse(Point) {}
    virtual bool nativeWarpMouseWhileFocused(Point) { return false; }
    virtual void nativeSetTextInputArea(WindowRecord&, const Rect&) {}
    virtual uint32_t nativeMouseButtons() const { return m_heldButtons; }
    virtual std::vector<Monitor> nativeMonitors() const;
    virtual void nativeSetCursor(const Cursor*, bool /*shown*/, bool /*busy*/) {}
    virtual void nativeInhibitScreenSaver(bool) {}
    virtual X11Handles nativeX11Handles(const WindowRecord&) const { return {}; }
    // Moves whatever the system has ready into the queue (through queueEvent); never waits.
    virtual void pumpNative() = 0;
    // Sleeps until the system has something, wakeBackend is called, or timeoutMs passes
    // (negative: no limit). May return early.
    virtual void waitNative(int32_t timeoutMs) = 0;
    // Any thread: ends a waitNative now or makes the next one return at once.
    virtual void wakeBackend() = 0;

    // For backends: queue an event (any thread), find a window record, keep the reason of a failure.
    void queueEvent(const DisplayEvent& event);
    // Any thread: keeps the data and queues a Drop event for the window at the screen point.
    void queueDrop(WindowId window, Point screen, DropData data);
    WindowRecord* record(WindowId window);
    const WindowRecord* record(WindowId window) const;
    void setLastError(std::string text) { m_lastError = std::move(text); }
    // The backend saw the client area resized or moved; keeps the back buffer at its size.
    void noteWindowRect(WindowId window, const Rect& rect);
    void noteShowState(WindowId window, ShowState state);
    // Backend destructors call it while they can still free their native windows.
    void destroyAllWindows();
    // What the showWindow call under way asked for (nativeShow reads it).
    ShowActivation pendingActivation() const { return m_pendingActivation; }

private:
    struct TimerRecord {
        WindowId window = 0;
        int64_t periodNs = 0;
        int64_t dueNs = 0;
    };

    bool takeQueued(DisplayEvent& event);
    bool nextDueTimer(TimerId& id, int64_t now) const;
    int32_t msUntilNextTimer() const;   // -1 when there is no timer
    DisplayEvent stamped(EventType type, WindowId window) const;
    // Input rules applied as an event is taken: capture, disabled windows, clicks, held buttons.
    bool acceptInput(DisplayEvent& event);
    void loseCapture();
    void applyLimits(WindowRecord& window, Rect& rect) const;

    const Clock& m_clock;
    const bool m_headless;
    std::string m_lastError;

    // Guards the incoming queue and the wake-up flag: other threads add to them.
    std::mutex m_queueLock;
    std::deque<DisplayEvent> m_incoming;
    bool m_wakeupQueued = false;
    std::deque<std::pair<uint64_t, DropData>> m_drops;
    uint64_t m_nextDrop = 1;

    // UI thread only.
    std::unordered_map<WindowId, WindowRecord> m_windows;
    std::vector<std::pair<WindowId, Rect>> m_invalid;   // in order of first invalidation
    std::unordered_map<TimerId, TimerRecord> m_timers;
    WindowId m_nextWindow = 1;
    TimerId m_nextTimer = 1;
    uint64_t m_raiseCount = 0;

    WindowId m_capture = 0;
    WindowId m_textInputWindow = 0;
    Rect m_textInputArea;
    ShowActivation m_pendingActivation = ShowActivation::Activate;
    uint32_t m_heldButtons = 0;
    std::bitset<256> m_heldKeys;
    int32_t m_doubleClickMs = 500;
    struct LastPress {
        WindowId window = 0;
        MouseButton button = MouseButton::None;
        Point screen;
        int64_t time = 0;
        int32_t clicks = 0;
    } m_lastPress;
    std::atomic<bool> m_escapeLatch{false};
    const Cursor* m_cursor = nullptr;
    bool m_cursorShown = true;
    bool m_busy = false;
    bool m_screenSaverInhibited = false;
};

// A display with windows in memory only. Input comes from injectEvent; presenting copies the back
// buffer to the window's screen image, which tests read.
class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(const Clock& clock, std::vector<Rect> screens = {{0, 0, 1920, 1080}});
    ~HeadlessDisplay() override;

    // What the last present showed; nullptr for no window.
    const Surface* screenImage(WindowId window) const;
    int32_t presentCount(WindowId window) const;
    // Replaces the screens and queues DisplayChanged.
    void setScreens(std::vector<Rect> screens);
    void setMousePosition(Point position) { m_mouse = position; }
    // Another program drops files or a text on the window at the screen point (a Drop event).
    void injectDrop(WindowId window, Point screen, DropData data) { queueDrop(window, screen, std::move(data)); }
    void setModifiers(uint32_t modifiers) { m_modifiers = modifiers; }
    // The requests of warpMouseWhileFocused, for tests.
    const std::vector<Point>& focusedWarps() const { return m_focusedWarps; }
    // Replaces the work areas (the bounds stay those of setScreens).
    void setWorkAreas(std::vector<Rect> workAreas) { m_workAreas = std::move(workAreas); }
    // Replaces the whole monitor list (bounds, work areas, which is primary; none at all is
    // allowed) and queues DisplayChanged.
    void setMonitors(const std::vector<Monitor>& monitors);
    // What the backend was last told, for tests.
    const Cursor* shownCursor() const { return m_shownCursor; }
    bool cursorVisible() const { return m_cursorVisible; }
    bool busyShown() const { return m_busyShown; }

protected:
    bool nativeCreate(WindowId id, WindowRecord& window) override;
    void nativeDestroy(WindowId id, WindowRecord& window) override;
    void nativeSetRect(WindowRecord& window) override;
    void nativeShow(WindowRecord& window, ShowState state) override;
    void nativeSetTitle(WindowRecord& window) override;
    void nativeRaise(WindowId id, WindowRecord& window) override;
    bool nativePresent(WindowRecord& window, const Rect& rect) override;
    bool nativeScroll(WindowRecord& window, const Rect& rect, int32_t dx, int32_t dy) override;
    std::vector<Rect> nativeScreens() const override { return m_screens; }
    Point nativeMousePosition() const override { return m_mouse; }
    uint32_t nativeModifiers() const override { return m_modifiers; }
    WindowId nativeFocusedWindow() const override { return m_focus; }
    void pumpNative() override {}
    void waitNative(int32_t timeoutMs) override;
    void wakeBackend() override;
    void nativeWarpMouse(Point screen) override { m_mouse = screen; }
    bool nativeWarpMouseWhileFocused(Point screen) override
    {
        m_focusedWarps.push_back(screen);
        m_mouse = screen;
        return true;
    }
    std::vector<Monitor> nativeMonitors() const override;
    void nativeSetCursor(const Cursor* cursor, bool shown, bool busy) override
    {
        m_shownCursor = cursor;
        m_cursorVisible = shown;
        m_busyShown = busy;
    }

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<Rect> m_screens;
    std::vector<Rect> m_workAreas;
    size_t m_primary = 0;
    const Cursor* m_shownCursor = nullptr;
    bool m_cursorVisible = true;
    bool m_busyShown = false;
    Point m_mouse;
    uint32_t m_modifiers = 0;
    WindowId m_focus = 0;
    std::vector<Point> m_focusedWarps;
};

// Opens the SDL2 display (DISPLAY or WAYLAND_DISPLAY must name a reachable server) on the calling
// thread, which becomes the UI thread; its clock is the system clock. Without a display: nullptr
// and the reason in `error`.
std::unique_ptr<Display> openSdlDisplay(std::string& error);

} // namespace platform
