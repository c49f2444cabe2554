#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "foundation/object/cmobject.h"

class UIEventEntry;
class UView;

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
// while the collection is enabled (cleared at start). Windows' mouse reports are completed with the
// composite views; here views register and switches report. UI thread.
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
    // The view goes: its entry is released.
    void removeView(const UView* view);
    // False when the view has no entry or the collection is not enabled.
    bool triggerEvent(const UView* view, int32_t event);
    bool hasHandlers(const UView* view) const;
    UIEventHandler* getHandler(const UView* view, int32_t event) const;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

private:
    std::unordered_map<const UView*, UIEventEntry*> m_entries; // one reference each
    const UView* m_hovered = nullptr;
    bool m_enabled = false;
};
