#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"

class UAnimatedBitmap;
class UAnimation;
class UIEventEntry;
class UView;
class UWindow;

// A small behaviour a UI description attaches to one user event of a control (an animation of its
// bitmap, a script). The base starts and stops nothing; `finished` tells the owning entry that the
// handler ran to its end.
class UIEventHandler : public CmObject {
    CM_DECLARE_CLASS(UIEventHandler, CmObject)
public:
    UIEventHandler() = default;
    UIEventHandler(const UIEventHandler& other) : CmObject(other) {}

    virtual void start() {}
    // now: stop at once; otherwise let the current pass end.
    virtual void stop(bool now) { (void)now; }
    void finished();

    UIEventEntry* getEntry() const { return m_entry; }
    void setEntry(UIEventEntry* entry) { m_entry = entry; }

private:
    UIEventEntry* m_entry = nullptr; // not owned
};

// Starts the animation of a control's bitmap, making it the bitmap's current frame drawer; when the
// animation announces its end, the bitmap shows itself again, the view is invalidated and the entry
// hears that the handler finished. Holds a reference to animation and bitmap.
class UAnimationExecutor : public UIEventHandler {
    CM_DECLARE_CLASS(UAnimationExecutor, UIEventHandler)
public:
    UAnimationExecutor() = default;
    UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap);
    UAnimationExecutor(const UAnimationExecutor&) = delete;
    ~UAnimationExecutor() override;

    UAnimation* getAnimation() const { return m_animation; }
    void start() override;
    // now: the animation ends at once; otherwise after its current pass.
    void stop(bool now) override;
    void update(CmObject* sender, int32_t message) override;

private:
    UAnimation* m_animation = nullptr;     // one reference
    UAnimatedBitmap* m_bitmap = nullptr;   // one reference
};

// A UI script: its text, run with a view as its context object. The scripting engine installs the
// runner; until then scripts run nothing.
class UIScript : public CmObject {
    CM_DECLARE_CLASS(UIScript, CmObject)
public:
    using Runner = void (*)(UIScript& script, UView* context);

    UIScript() = default;
    explicit UIScript(std::string text) : m_text(std::move(text)) {}
    UIScript(const UIScript& other) = default;

    const std::string& getText() const { return m_text; }
    void runWithContext(UView* view);
    static void setRunner(Runner runner) { s_runner = runner; }

private:
    std::string m_text;
    static inline Runner s_runner = nullptr;
};

// Runs a script for its view; the script runs to completion, so there is nothing to stop.
class UIScriptExecutor : public UIEventHandler {
    CM_DECLARE_CLASS(UIScriptExecutor, UIEventHandler)
public:
    UIScriptExecutor() = default;
    // The view is borrowed: its entry, and so this handler, goes with it.
    UIScriptExecutor(UIScript* script, UView* view);
    UIScriptExecutor(const UIScriptExecutor&) = delete;
    ~UIScriptExecutor() override;

    void start() override;

private:
    UIScript* m_script = nullptr; // one reference
    UView* m_view = nullptr;
};

// The six handler slots of one view, of which at most one runs.
class UIEventEntry : public CmObject {
public:
    static constexpr int32_t kEventCount = 6;

    UIEventEntry() = default;
    UIEventEntry(const UIEventEntry&) = delete;
    ~UIEventEntry() override;

    // Borrowed; null for an empty slot or a number out of range.
    UIEventHandler* getHandler(int32_t event) const;
    // Shares the handler; the slot's previous one is released.
    void setHandler(int32_t event, UIEventHandler* handler);
    // Starts the event's handler (stopping another running one at once); an event without a handler
    // (or -1) lets the running one finish its pass. Always true.
    bool trigger(int32_t event);
    UIEventHandler* running() const { return m_running; }
    void clearRunning() { m_running = nullptr; }

private:
    std::array<UIEventHandler*, kEventCount> m_handlers{}; // one reference each
    UIEventHandler* m_running = nullptr;                   // not an extra reference
};

// The program's one collection of views with UI event handlers. Event numbers: 0 mouse entered,
// 1 mouse left, 2 pressed, 3 released, 4 a switch turns on, 5 a switch turns off. Handlers fire only
// while the collection is enabled (cleared at start). The program's instance hears every window's
// mouse reports and every view's end. While a modal window is up, other windows' mouse reports are
// ignored. UI thread.
class UIEventCollection : public CmObject {
    CM_DECLARE_CLASS(UIEventCollection, CmObject)
public:
    enum Event : int32_t { kMouseEnter = 0, kMouseLeave = 1, kMouseDown = 2, kMouseUp = 3, kSwitchOn = 4, kSwitchOff = 5 };

    UIEventCollection() = default;
    UIEventCollection(const UIEventCollection&) = delete;
    ~UIEventCollection() override;

    static UIEventCollection& instance();

    // Makes the view's entry on first use; a number out of range is refused.
    bool setHandler(UView* view, int32_t event, UIEventHandler* handler);
    // The view's entry is released. Views with handlers are followed: their end does the same.
    void removeView(UView* view);
    void update(CmObject* sender, int32_t message) override;
    // False when the view has no entry or the collection is not enabled.
    bool triggerEvent(const UView* view, int32_t event);
    bool hasHandlers(const UView* view) const;
    UIEventHandler* getHandler(const UView* view, int32_t event) const;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Points in the window's client coordinates. Movement onto another shown view runs event 1 on
    // the view left (when it had handlers) and 0 on the view entered.
    void mouseMoved(UWindow& window, platform::Point point);
    // Event 2 or 3 on the deepest shown view under the point that has handlers.
    void mouseDown(UWindow& window, platform::Point point);
    void mouseUp(UWindow& window, platform::Point point);
    const UView* getHoveredView() const { return m_hovered; }

private:
    static bool modalElsewhere(const UWindow& window);
    bool forget(const UView* view);
    UIEventEntry* findEntry(const UView* view) const;
    UIEventEntry* entryUnder(UView& parent, platform::Point point) const;
    // The deepest shown view under the point, or `parent` itself.
    static UView* deepestUnder(UView& parent, platform::Point point);
    void pressOrRelease(UWindow& window, platform::Point point, int32_t event);

    std::unordered_map<const UView*, UIEventEntry*> m_entries; // one reference each
    const UView* m_hovered = nullptr;
    UIEventEntry* m_hoveredEntry = nullptr; // not owned
    bool m_enabled = false;
};
