#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/value/fcontroller.h"
#include "platform/draw.h"
#include "platform/events.h"

class UStringValue;
class UTimer;
class UView;
class UWindow;

// The tool-tip engine of one window: it keeps the window's tools (a view, its rectangle in window
// coordinates and its text) and shows the tip of the tool under a resting pointer in a tooltip
// window owned by the frame. A tip shows once the pointer has rested kShowDelayMs in a tool and
// goes after kHideDelayMs, when the pointer leaves the tool, on a click or on a key; after a click,
// a key or the time-out it shows again only once the pointer has left the tool. The tip lies below
// the pointer inside the work area of the monitor under it, in scheme colours 32 (background) and
// 33 (text) and the label font; a text wider than the work area is cut with "...". UI thread.
class UToolTips {
public:
    static constexpr int32_t kShowDelayMs = 500;
    static constexpr int32_t kHideDelayMs = 5000;
    // Below the pointer by about a cursor's height.
    static constexpr int32_t kPointerHeight = 20;
    static constexpr int32_t kPadding = 3;

    struct Tool {
        UView* view = nullptr;   // not held: views remove their tools before they go
        platform::Rect rect;     // window coordinates
        std::string text;
    };

    explicit UToolTips(UWindow& window);
    ~UToolTips();
    UToolTips(const UToolTips&) = delete;
    UToolTips& operator=(const UToolTips&) = delete;

    // Only for views of this window; a view's second tool replaces its first (a shown tip of it
    // takes the new text). False when refused.
    bool addToolTip(UView* view, const char* text);
    // The view's shown tip goes at once.
    bool removeToolTip(UView* view);
    // Inactive tips neither show nor wait; deactivating hides the shown one.
    void activateToolTips(bool active);
    bool isActive() const { return m_active; }
    const std::vector<Tool>& tools() const { return m_tools; }
    // The tool under a point of the window; null for none.
    const Tool* toolAt(platform::Point point) const;

    // A mouse event of the window passed on (window coordinates). A press (buttons held) hides.
    void relayMouse(platform::Point point);
    // A key was pressed: the tip goes.
    void relayKey();
    UView* hotView() const { return m_hot; }

    bool isTipShown() const { return m_tipWindow != 0; }
    // The native tooltip window while a tip shows; 0 otherwise.
    platform::WindowId tipWindow() const { return m_tipWindow; }
    // The text shown (after cutting), its window's screen rectangle.
    const std::string& shownText() const { return m_shownText; }
    platform::Rect tipRect() const { return m_tipRect; }
    void hideTip();

    platform::Color backgroundColor() const;
    platform::Color textColor() const;

    // The timers' messages come here.
    void timerFired(UTimer* timer);

private:
    class TimerTarget;

    void stopTimer(UTimer*& timer);
    void startTimer(UTimer*& timer, int32_t ms);
    void showTip();
    void drawTip();

    UWindow& m_window;
    std::vector<Tool> m_tools;
    UView* m_hot = nullptr;
    bool m_active = true;
    // The hot tool's tip went on a click, key or time-out: no new one until the pointer leaves it.
    bool m_spent = false;
    platform::WindowId m_tipWindow = 0;
    platform::Rect m_tipRect;
    std::string m_shownText;
    std::unique_ptr<TimerTarget> m_timerTarget;
    UTimer* m_showTimer = nullptr;
    UTimer* m_hideTimer = nullptr;
};

// Told when the current tip changes: the window view, the point (window coordinates) and the view
// that has the tip; and when no tip is current any more.
class IToolTipListener {
public:
    virtual void tipChanged(UView* window, platform::Point point, UView* tipView) = 0;
    virtual void tipCleared() = 0;

protected:
    ~IToolTipListener() = default;
};

// The program's one tip follower: told of mouse moves by the window system, it finds the view under
// the mouse that has a tip and gives its text to that window's engine (line feeds become commas),
// and tells its listeners. UI thread.
class UToolTipCollection : public CmObject {
    CM_DECLARE_CLASS(UToolTipCollection, CmObject)
public:
    enum Flags : uint32_t { kShowTips = 0x1, kNotifyListeners = 0x2 };

    UToolTipCollection() = default;
    UToolTipCollection(const UToolTipCollection& other);
    static UToolTipCollection& instance();

    // The topmost view under the point (root coordinates) whose tip is not empty; null for none.
    static UView* findTipView(UView* root, platform::Point point);
    // The view's tip at the point (root coordinates), which the view may compute for that point;
    // empty for no view.
    static void getTipText(UView* view, platform::Point point, std::string& text);
    // A mouse move over a window (window coordinates).
    void update(UWindow* window, platform::Point point);
    void hideTip();
    // The view left its window or went: its tip goes at once, and listeners hear tipCleared.
    void viewRemoved(UView* view);
    // The window's tip engine goes: the current tip is forgotten without asking it.
    void windowGone(UWindow* window);
    // Listeners hear of the tip under the mouse over the view.
    void notifyListenersAt(UView* view);

    void addListener(IToolTipListener* listener);
    void removeListener(IToolTipListener* listener);
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    UView* currentView() const { return m_currentView; }
    const std::string& currentText() const { return m_currentText; }

    // What a window's engine shows for a tip: line feeds joined into commas; a text of nothing but
    // line breaks and blanks is no tip.
    static std::string displayText(const std::string& text);

private:
    UView* m_currentView = nullptr;   // not held
    UWindow* m_currentWindow = nullptr;
    std::string m_currentText;
    int32_t m_spare = 0;
    uint32_t m_flags = kShowTips | kNotifyListeners;
    std::vector<IToolTipListener*> m_listeners;
};

// Publishes the tip under the mouse as the text value "tipValue", so that a skin can show tips in
// a status or info line. With a watched view, only that view's tips. While a tip view is current
// the display follows the mouse on idle steps (texts may change with the point). UI thread.
class UToolTipDisplay : public FController, public IToolTipListener {
    CM_DECLARE_CLASS(UToolTipDisplay, FController)
public:
    UToolTipDisplay();
    ~UToolTipDisplay() override;
    UToolTipDisplay(const UToolTipDisplay&) = delete;
    UToolTipDisplay& operator=(const UToolTipDisplay&) = delete;

    void setWatchedView(UView* view) { m_watched = view; }
    UStringValue* tipValue() const { return m_tipValue; }
    UView* tipView() const { return m_tipView; }

    UValue* findValue(const char* name) override;
    void tipChanged(UView* window, platform::Point point, UView* tipView) override;
    void tipCleared() override;
    // The tip value becomes the tip view's text for the point (tip-view coordinates).
    void updateTipText(platform::Point point);
    // "Idle": a moved mouse updates the text.
    int32_t notify(FMessage& message) override;
    // Change 2 of the tip view clears the tip.
    void update(CmObject* sender, int32_t message) override;

private:
    UView* m_watched = nullptr;
    UStringValue* m_tipValue = nullptr;   // held
    UView* m_tipView = nullptr;           // observed while set
    platform::Point m_lastMouse;          // screen coordinates
    bool m_idleRegistered = false;
};
