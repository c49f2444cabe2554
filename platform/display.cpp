#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/keys.h"

namespace platform {

namespace {

constexpr int64_t kNsPerMs = 1000000;

Rect clampedRect(const Rect& rect)
{
    return {rect.x, rect.y, std::max<int32_t>(rect.width, 1), std::max<int32_t>(rect.height, 1)};
}

bool isMouseEvent(EventType type)
{
    return type == EventType::MouseDown || type == EventType::MouseUp || type == EventType::MouseMove ||
           type == EventType::MouseWheel;
}

bool isTopmostKind(WindowKind kind)
{
    return kind == WindowKind::Popup || kind == WindowKind::Tooltip;
}

float clampedOpacity(float opacity)
{
    if (std::isnan(opacity))
        return 1.0f;
    return std::clamp(opacity, 0.1f, 1.0f);
}

// A click this near the last one (screen pixels, each way) may make it a double click.
constexpr int32_t kDoubleClickDistance = 3;

} // namespace

bool skipsTaskbar(WindowKind kind)
{
    return kind != WindowKind::Normal && kind != WindowKind::FullScreen;
}

bool neverActivates(WindowKind kind)
{
    return kind == WindowKind::Tooltip || kind == WindowKind::Popup;
}

bool isInputEvent(EventType type)
{
    switch (type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::TextInput:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    case EventType::MouseWheel:
    case EventType::MouseLeave:
        return true;
    default:
        return false;
    }
}

Display::Display(const Clock& clock, bool headless) : m_clock(clock), m_headless(headless) {}

Display::~Display() = default;

DisplayEvent Display::stamped(EventType type, WindowId window) const
{
    DisplayEvent event;
    event.type = type;
    event.window = window;
    event.time = m_clock.nanoseconds();
    return event;
}

// ---- the queue ----

void Display::queueEvent(const DisplayEvent& event)
{
    DisplayEvent queued = event;
    if ((queued.type == EventType::KeyDown || queued.type == EventType::KeyUp) && queued.key.record.isEmpty()) {
        queued.text[sizeof(queued.text) - 1] = 0;
        translateKey(queued.key.scancode, queued.key.keySym, queued.key.numLock, queued.key.modifiers,
                     queued.type == EventType::KeyDown ? std::string_view(queued.text) : std::string_view(),
                     queued.key.record);
    }
    if (queued.type == EventType::KeyDown && !queued.key.repeat && queued.key.record.keyIndex == UKeyCode::kEscape)
        m_escapeLatch.store(true, std::memory_order_release);
    if (queued.type == EventType::MouseWheel) {
        if (queued.mouse.wheelDeltaY == 0)
            queued.mouse.wheelDeltaY = queued.mouse.wheelY * 120;
        if (queued.mouse.wheelDeltaX == 0)
            queued.mouse.wheelDeltaX = queued.mouse.wheelX * 120;
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_incoming.push_back(queued);
    }
    wakeBackend();
}

void Display::queueDrop(WindowId window, Point screen, DropData data)
{
    DisplayEvent event;
    event.type = EventType::Drop;
    event.window = window;
    event.time = m_clock.nanoseconds();
    event.mouse.screen = screen;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        event.drop = m_nextDrop++;
        m_drops.emplace_back(event.drop, std::move(data));
        while (m_drops.size() > kMaxHeldDrops)
            m_drops.pop_front();
    }
    queueEvent(event);
}

bool Display::takeDrop(uint64_t key, DropData& out)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    for (auto it = m_drops.begin(); it != m_drops.end(); ++it) {
        if (it->first != key)
            continue;
        out = std::move(it->second);
        m_drops.erase(it);
        return true;
    }
    return false;
}

bool Display::injectEvent(const DisplayEvent& event)
{
    if (event.type == EventType::Paint || event.type == EventType::Timer)
        return false;
    if (event.type == EventType::Wakeup) {
        postWakeup();
        return true;
    }
    if (event.time == 0) {
        DisplayEvent stampedEvent = event;
        stampedEvent.time = m_clock.nanoseconds();
        queueEvent(stampedEvent);
        return true;
    }
    queueEvent(event);
    return true;
}

void Display::postWakeup()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_wakeupQueued)
            return;
        m_wakeupQueued = true;
        m_incoming.push_back(stamped(EventType::Wakeup, 0));
    }
    wakeBackend();
}

bool Display::takeQueued(DisplayEvent& event)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (m_incoming.empty())
                return false;
            event = m_incoming.front();
            m_incoming.pop_front();
            if (event.type == EventType::Wakeup)
                m_wakeupQueued = false;
        }
        // Events of a window destroyed since they were queued have nowhere to go.
        if (event.window != 0 && m_windows.count(event.window) == 0)
            continue;
        if (isInputEvent(event.type) && !acceptInput(event))
            continue;
        return true;
    }
}

bool Display::acceptInput(DisplayEvent& event)
{
    if (isMouseEvent(event.type)) {
        if (const WindowRecord* source = record(event.window))
            event.mouse.screen = {source->rect.x + event.mouse.position.x, source->rect.y + event.mouse.position.y};
        const uint32_t bit = event.mouse.button == MouseButton::None ? 0 : 1u << (uint32_t(event.mouse.button) - 1);
        if (event.type == EventType::MouseDown)
            m_heldButtons |= bit;
        else if (event.type == EventType::MouseUp)
            m_heldButtons &= ~bit;
        if (event.mouse.buttons == 0)
            event.mouse.buttons = m_heldButtons;
        if (const WindowRecord* capture = record(m_capture)) {
            event.window = m_capture;
            event.mouse.position = {event.mouse.screen.x - capture->rect.x, event.mouse.screen.y - capture->rect.y};
        }
    }
    if (event.type == EventType::KeyDown || event.type == EventType::KeyUp)
        m_heldKeys.set(event.key.record.keyIndex, event.type == EventType::KeyDown);
    const WindowRecord* target = record(event.window);
    if (target && !target->enabled)
        return false;
    if (event.type == EventType::MouseDown) {
        const int64_t limitNs = int64_t(m_doubleClickMs) * kNsPerMs;
        const bool again = m_lastPress.clicks > 0 && m_lastPress.window == event.window &&
                           m_lastPress.button == event.mouse.button && event.time - m_lastPress.time <= limitNs &&
                           std::abs(event.mouse.screen.x - m_lastPress.screen.x) <= kDoubleClickDistance &&
                           std::abs(event.mouse.screen.y - m_lastPress.screen.y) <= kDoubleClickDistance;
        m_lastPress.clicks = again ? m_lastPress.clicks + 1 : 1;
        m_lastPress.window = event.window;
        m_lastPress.button = event.mouse.button;
        m_lastPress.screen = event.mouse.screen;
        m_lastPress.time = event.time;
        event.mouse.clicks = m_lastPress.clicks;
    } else if (event.type == EventType::MouseUp) {
        event.mouse.clicks = m_lastPress.button == event.mouse.button ? m_lastPress.clicks : 1;
    }
    return true;
}

bool Display::takePaintEvent(DisplayEvent& event)
{
    pumpNative();
    while (!m_invalid.empty()) {
        auto [window, rect] = m_invalid.front();
        m_invalid.erase(m_invalid.begin());
        const WindowRecord* w = record(window);
        if (!w || w->state == ShowState::Hidden || w->state == ShowState::Minimized)
            continue;
        rect = rect.intersected({0, 0, w->rect.width, w->rect.height});
        if (rect.isEmpty())
            continue;
        event = stamped(EventType::Paint, window);
        event.rect = rect;
        return true;
    }
    return false;
}

bool Display::nextDueTimer(TimerId& id, int64_t now) const
{
    bool found = false;
    int64_t earliest = std::numeric_limits<int64_t>::max();
    for (const auto& [timerId, timer] : m_timers) {
        // Ties go to the older timer, so the order does not depend on the hash table.
        if (timer.dueNs <= now && (timer.dueNs < earliest || (timer.dueNs == earliest && timerId < id))) {
            earliest = timer.dueNs;
            id = timerId;
            found = true;
        }
    }
    return found;
}

bool Display::takeTimerEvent(DisplayEvent& event)
{
    const int64_t now = m_clock.nanoseconds();
    TimerId id = 0;
    if (!nextDueTimer(id, now))
        return false;
    TimerRecord& timer = m_timers[id];
    // Coalesced: one event for any number of missed periods, the next a whole period later.
    timer.dueNs = now + timer.periodNs;
    event = stamped(EventType::Timer, timer.window);
    event.timer = id;
    return true;
}

bool Display::pollEvent(DisplayEvent& event)
{
    pumpNative();
    if (takeQueued(event))
        return true;
    if (takePaintEvent(event))
        return true;
    return takeTimerEvent(event);
}

int32_t Display::msUntilNextTimer() const
{
    if (m_timers.empty())
        return -1;
    int64_t earliest = std::numeric_limits<int64_t>::max();
    for (const auto& [id, timer] : m_timers)
        earliest = std::min(earliest, timer.dueNs);
    const int64_t wait = earliest - m_clock.nanoseconds();
    if (wait <= 0)
        return 0;
    return int32_t(std::min<int64_t>((wait + kNsPerMs - 1) / kNsPerMs, std::numeric_limits<int32_t>::max()));
}

bool Display::waitEvent(DisplayEvent& event, int32_t timeoutMs)
{
    const int64_t start = monotonicNanoseconds();
    for (;;) {
        if (pollEvent(event))
            return true;
        int32_t wait = msUntilNextTimer();
        if (timeoutMs >= 0) {
            const int64_t left = timeoutMs - (monotonicNanoseconds() - start) / kNsPerMs;
            if (left <= 0)
                return false;
            wait = wait < 0 ? int32_t(left) : std::min<int32_t>(wait, int32_t(left));
        }
        // A ManualClock timer that is due by its clock is taken by pollEvent; one that is not would
        // give a zero wait forever, so wait at least a millisecond.
        if (wait == 0)
            wait = 1;
        waitNative(wait);
    }
}

void Display::waitForSystemInput(int32_t timeoutMs)
{
    int32_t wait = msUntilNextTimer();
    const int32_t limit = std::max(timeoutMs, 0);
    wait = wait < 0 ? limit : std::min(wait, limit);
    if (wait > 0)
        waitNative(wait);
    pumpNative();
}

bool Display::hasPendingEvents()
{
    pumpNative();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (!m_incoming.empty())
            return true;
    }
    for (const auto& [window, rect] : m_invalid) {
        const WindowRecord* w = record(window);
        if (w && w->state != ShowState::Hidden && w->state != ShowState::Minimized &&
            !rect.intersected({0, 0, w->rect.width, w->rect.height}).isEmpty())
            return true;
    }
    TimerId id = 0;
    return nextDueTimer(id, m_clock.nanoseconds());
}

bool Display::hasPendingMouseButton()
{
    pumpNative();
    std::lock_guard<std::mutex> lock(m_queueLock);
    for (const DisplayEvent& event : m_incoming)
        if (event.type == EventType::MouseDown || event.type == EventType::MouseUp)
            return true;
    return false;
}

void Display::invalidate(WindowId window, const Rect& rect)
{
    const WindowRecord* w = record(window);
    if (!w)
        return;
    const Rect part = rect.intersected({0, 0, w->rect.width, w->rect.height});
    if (part.isEmpty())
        return;
    for (auto& [id, invalid] : m_invalid) {
        if (id == window) {
            invalid = invalid.united(part);
            return;
        }
    }
    m_invalid.emplace_back(window, part);
}

void Display::invalidateAll(WindowId window)
{
    if (const WindowRecord* w = record(window))
        invalidate(window, {0, 0, w->rect.width, w->rect.height});
}

TimerId Display::addTimer(WindowId window, int32_t periodMs)
{
    if (periodMs <= 0 || (window != 0 && !record(window)))
        return 0;
    const TimerId id = m_nextTimer++;
    const int64_t period = int64_t(periodMs) * kNsPerMs;
    m_timers[id] = TimerRecord{window, period, m_clock.nanoseconds() + period};
    return id;
}

bool Display::removeTimer(TimerId timer)
{
    return m_timers.erase(timer) != 0;
}

// ---- windows ----

Display::WindowRecord* Display::record(WindowId window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

const Display::WindowRecord* Display::record(WindowId window) const
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

WindowId Display::createWindow(const WindowOptions& options)
{
    if (options.owner != 0 && !record(options.owner)) {
        setLastError("the owner window does not exist");
        return 0;
    }
    WindowRecord window;
    window.options = options;
    window.options.opacity = clampedOpacity(options.opacity);
    window.raisedAt = ++m_raiseCount;
    window.rect = clampedRect(options.rect);
    window.restored = window.rect;
    window.title = options.title;
    if (!window.backBuffer.resize(window.rect.width, window.rect.height)) {
        setLastError("the window is too large");
        return 0;
    }
    const WindowId id = m_nextWindow++;
    if (!nativeCreate(id, window))
        return 0;
    m_windows.emplace(id, std::move(window));
    return id;
}

void Display::destroyWindow(WindowId window)
{
    WindowRecord* w = record(window);
    if (!w)
        return;
    if (m_capture == window) {
        m_capture = 0;
        nativeSetCapture(nullptr);
    }
    nativeDestroy(window, *w);
    w->native.reset();
    m_windows.erase(window);
    std::erase_if(m_invalid, [window](const auto& entry) { return entry.first == window; });
    std::erase_if(m_timers, [window](const auto& entry) { return entry.second.window == window; });
    // Queued events of the window are dropped when taken (takeQueued).
}

void Display::destroyAllWindows()
{
    std::vector<WindowId> ids;
    for (const auto& [id, window] : m_windows)
        ids.push_back(id);
    // Owned windows first, so that no owner goes before what it owns.
    std::sort(ids.rbegin(), ids.rend());
    for (WindowId id : ids)
        destroyWindow(id);
}

bool Display::isWindow(WindowId window) const
{
    return record(window) != nullptr;
}

void Display::noteWindowRect(WindowId window, const Rect& rect)
{
    WindowRecord* w = record(window);
    if (!w)
        return;
    const Rect clamped = clampedRect(rect);
    const bool resized = clamped.width != w->rect.width || clamped.height != w->rect.height;
    w->rect = clamped;
    if (w->state == ShowState::Normal || w->state == ShowState::Hidden)
        w->restored = clamped;
    if (resized && w->backBuffer.resize(clamped.width, clamped.height))
        invalidateAll(window);
}

void Display::noteShowState(WindowId window, ShowState state)
{
    if (WindowRecord* w = record(window))
        w->state = state;
}

bool Display::setWindowRect(WindowId window, const Rect& rect)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    const Rect clamped = clampedRect(rect);
    if (clamped.width > Surface::kMaxSurfaceSide || clamped.height > Surface::kMaxSurfaceSide) {
        setLastError("the window is too large");
        return false;
    }
    const Rect before = w->rect;
    w->rect = clamped;
    applyLimits(*w, w->rect);
    nativeSetRect(*w);
    const Rect after = w->rect;
    w->rect = before;
    noteWindowRect(window, after);
    return true;
}

Rect Display::windowRect(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->rect : Rect{};
}

Rect Display::restoredRect(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->restored : Rect{};
}

bool Display::showWindow(WindowId window, ShowState state, ShowActivation activation)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    if ((state == ShowState::Hidden || state == ShowState::Minimized) && m_capture == window)
        loseCapture();
    if (state != ShowState::Hidden && w->state == ShowState::Hidden && activation == ShowActivation::Activate &&
        !neverActivates(w->options.kind))
        w->raisedAt = ++m_raiseCount;
    const ShowState before = w->state;
    const Rect rectBefore = w->rect;
    m_pendingActivation = neverActivates(w->options.kind) ? ShowActivation::NoActivate : activation;
    nativeShow(*w, state);
    m_pendingActivation = ShowActivation::Activate;
    const Rect rectAfter = w->rect;
    w->rect = rectBefore;
    if (before == ShowState::Normal || before == ShowState::Hidden)
        w->restored = rectBefore;
    w->state = state;
    noteWindowRect(window, rectAfter);
    if (state != ShowState::Hidden && state != ShowState::Minimized &&
        (before == ShowState::Hidden || before == ShowState::Minimized))
        invalidateAll(window);
    return true;
}

ShowState Display::showState(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->state : ShowState::Hidden;
}

bool Display::setTitle(WindowId window, std::string_view utf8)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    w->title.assign(utf8);
    nativeSetTitle(*w);
    return true;
}

bool Display::setWindowIcon(WindowId window, const Surface& icon)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    w->icon = icon;
    nativeSetIcon(*w);
    return true;
}

const Surface* Display::windowIcon(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w && !w->icon.isEmpty() ? &w->icon : nullptr;
}

std::string Display::title(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->title : std::string();
}

bool Display::raiseWindow(WindowId window)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    w->raisedAt = ++m_raiseCount;
    nativeRaise(window, *w);
    return true;
}

void Display::applyLimits(WindowRecord& window, Rect& rect) const
{
    // The maximum first, then the minimum, so a minimum above the maximum wins.
    if (window.maximum.width > 0)
        rect.width = std::min(rect.width, window.maximum.width);
    if (window.maximum.height > 0)
        rect.height = std::min(rect.height, window.maximum.height);
    rect.width = std::max(rect.width, window.minimum.width);
    rect.height = std::max(rect.height, window.minimum.height);
}

bool Display::setSizeLimits(WindowId window, Size minimum, Size maximum)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    const auto side = [](int32_t value) { return std::clamp<int32_t>(value, 0, Surface::kMaxSurfaceSide); };
    w->minimum = {side(minimum.width), side(minimum.height)};
    w->maximum = {side(maximum.width), side(maximum.height)};
    if (w->maximum.width > 0)
        w->maximum.width = std::max(w->maximum.width, w->minimum.width);
    if (w->maximum.height > 0)
        w->maximum.height = std::max(w->maximum.height, w->minimum.height);
    nativeSetLimits(*w);
    Rect limited = w->rect;
    applyLimits(*w, limited);
    if (limited != w->rect && w->state != ShowState::Maximized)
        return setWindowRect(window, limited);
    return true;
}

Size Display::minimumSize(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->minimum : Size{};
}

Size Display::maximumSize(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->maximum : Size{};
}

bool Display::setWindowShape(WindowId window, const Region* shape)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    if (!shape && !w->shape)
        return true;
    w->shape = shape ? std::make_unique<Region>(*shape) : nullptr;
    nativeSetShape(window, *w);
    return true;
}

const Region* Display::windowShape(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->shape.get() : nullptr;
}

bool Display::setTopmost(WindowId window, bool topmost)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    w->options.topmost = topmost;
    nativeSetTopmost(*w);
    return true;
}

bool Display::isTopmost(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w && (w->options.topmost || isTopmostKind(w->options.kind));
}

float Display::setOpacity(WindowId window, float opacity)
{
    WindowRecord* w = record(window);
    if (!w)
        return 1.0f;
    w->options.opacity = clampedOpacity(opacity);
    nativeSetOpacity(*w);
    return w->options.opacity;
}

float Display::opacity(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->options.opacity : 1.0f;
}

bool Display::enableWindow(WindowId window, bool enabled)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    w->enabled = enabled;
    if (!enabled && m_capture == window)
        loseCapture();
    return true;
}

bool Display::isWindowEnabled(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w && w->enabled;
}

WindowKind Display::windowKind(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->options.kind : WindowKind::Normal;
}

WindowId Display::windowOwner(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? w->options.owner : 0;
}

std::vector<WindowId> Display::stackingOrder() const
{
    // Bottom to top: normal windows by the time they were raised, each followed by what it owns
    // (owned windows stay above their owner), then the topmost ones the same way.
    std::unordered_map<WindowId, std::vector<WindowId>> owned;
    std::vector<WindowId> roots[2];
    const auto layer = [this](WindowId id) {
        const WindowRecord& w = *record(id);
        return (w.options.topmost || isTopmostKind(w.options.kind)) ? 1 : 0;
    };
    for (const auto& [id, w] : m_windows) {
        if (w.state == ShowState::Hidden)
            continue;
        const WindowRecord* owner = record(w.options.owner);
        const bool ownerShown = owner && owner->state != ShowState::Hidden;
        if (ownerShown && layer(id) <= layer(w.options.owner))
            owned[w.options.owner].push_back(id);
        else
            roots[layer(id)].push_back(id);
    }
    const auto byRaise = [this](WindowId a, WindowId b) { return record(a)->raisedAt < record(b)->raisedAt; };
    std::vector<WindowId> order;
    std::function<void(WindowId)> emit = [&](WindowId id) {
        order.push_back(id);
        auto it = owned.find(id);
        if (it == owned.end())
            return;
        std::sort(it->second.begin(), it->second.end(), byRaise);
        for (WindowId child : it->second)
            emit(child);
    };
    for (auto& level : roots) {
        std::sort(level.begin(), level.end(), byRaise);
        for (WindowId id : level)
            emit(id);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

WindowId Display::windowAt(Point screen) const
{
    for (WindowId id : stackingOrder()) {
        const WindowRecord& w = *record(id);
        if (w.options.kind == WindowKind::Tooltip || w.state == ShowState::Minimized)
            continue;
        if (w.rect.contains(screen))
            return id;
    }
    return 0;
}

WindowId Display::focusedWindow() const
{
    const WindowId focus = nativeFocusedWindow();
    return record(focus) ? focus : 0;
}

Surface* Display::backBuffer(WindowId window)
{
    WindowRecord* w = record(window);
    return w ? &w->backBuffer : nullptr;
}

bool Display::present(WindowId window)
{
    WindowRecord* w = record(window);
    return w && nativePresent(*w, w->backBuffer.bounds());
}

bool Display::present(WindowId window, const Rect& rect)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    const Rect part = rect.intersected(w->backBuffer.bounds());
    return part.isEmpty() || nativePresent(*w, part);
}

bool Display::presentScrolled(WindowId window, const Rect& rect, int32_t dx, int32_t dy)
{
    WindowRecord* w = record(window);
    if (!w)
        return false;
    const Rect part = rect.intersected(w->backBuffer.bounds());
    if (part.isEmpty())
        return true;
    const Rect kept = Rect{part.x + dx, part.y + dy, part.width, part.height}.intersected(part);
    if (kept.isEmpty() || (dx == 0 && dy == 0) || !nativeScroll(*w, part, dx, dy))
        return nativePresent(*w, part);
    // What the move left uncovered: the rows above or below what was kept, then beside it.
    bool shown = true;
    if (kept.y > part.y)
        shown = nativePresent(*w, {part.x, part.y, part.width, kept.y - part.y}) && shown;
    if (kept.bottom() < part.bottom())
        shown = nativePresent(*w, {part.x, kept.bottom(), part.width, part.bottom() - kept.bottom()}) && shown;
    if (kept.x > part.x)
        shown = nativePresent(*w, {part.x, kept.y, kept.x - part.x, kept.height}) && shown;
    if (kept.right() < part.right())
        shown = nativePresent(*w, {kept.right(), kept.y, part.right() - kept.right(), kept.height}) && shown;
    return shown;
}

std::vector<Rect> Display::screens() const
{
    return nativeScreens();
}

Point Display::mousePosition() const
{
    return nativeMousePosition();
}

uint32_t Display::modifiers() const
{
    return nativeModifiers();
}

std::vector<Display::Monitor> Display::nativeMonitors() const
{
    std::vector<Monitor> monitors;
    for (const Rect& screen : nativeScreens())
        monitors.push_back({screen, screen});
    return monitors;
}

Display::X11Handles Display::x11Handles(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? nativeX11Handles(*w) : X11Handles{};
}

std::vector<Display::Monitor> Display::monitors() const
{
    std::vector<Monitor> monitors = nativeMonitors();
    // One primary, whatever the backend said.
    bool seen = false;
    for (Monitor& monitor : monitors) {
        monitor.primary = monitor.primary && !seen;
        seen = seen || monitor.primary;
    }
    if (!seen && !monitors.empty())
        monitors.front().primary = true;
    return monitors;
}

Rect Display::virtualScreen() const
{
    Rect all;
    for (const Monitor& monitor : nativeMonitors())
        all = all.isEmpty() ? monitor.bounds : all.united(monitor.bounds);
    return all;
}

uint32_t Display::mouseButtons() const
{
    return nativeMouseButtons();
}

void Display::warpMouse(Point screen)
{
    nativeWarpMouse(screen);
}

bool Display::warpMouseWhileFocused(Point screen)
{
    return nativeWarpMouseWhileFocused(screen);
}

void Display::setTextInputArea(WindowId window, const Rect& area)
{
    m_textInputWindow = window;
    m_textInputArea = area;
    if (WindowRecord* w = record(window))
        nativeSetTextInputArea(*w, area);
}

bool Display::setCapture(WindowId window)
{
    WindowRecord* w = record(window);
    if (!w || w->state == ShowState::Hidden || !w->enabled)
        return false;
    if (m_capture == window)
        return true;
    if (m_capture != 0)
        queueEvent(stamped(EventType::CaptureLost, m_capture));
    m_capture = window;
    nativeSetCapture(w);
    return true;
}

void Display::loseCapture()
{
    if (m_capture == 0)
        return;
    queueEvent(stamped(EventType::CaptureLost, m_capture));
    m_capture = 0;
    nativeSetCapture(nullptr);
}

void Display::releaseCapture()
{
    loseCapture();
}

void Display::setDoubleClickTime(int32_t ms)
{
    m_doubleClickMs = std::clamp<int32_t>(ms, 1, 5000);
}

void Display::setCursor(const Cursor* cursor)
{
    m_cursor = cursor;
    nativeSetCursor(m_cursor, m_cursorShown, m_busy);
}

void Display::showCursor(bool shown)
{
    m_cursorShown = shown;
    nativeSetCursor(m_cursor, m_cursorShown, m_busy);
}

void Display::setBusy(bool busy)
{
    m_busy = busy;
    nativeSetCursor(m_cursor, m_cursorShown, m_busy);
}

void Display::inhibitScreenSaver(bool inhibit)
{
    if (inhibit == m_screenSaverInhibited)
        return;
    m_screenSaverInhibited = inhibit;
    nativeInhibitScreenSaver(inhibit);
}

// ---- headless ----

struct HeadlessDisplay::State {
    std::mutex lock;
    std::condition_variable woken;
    bool signalled = false;   // guarded by lock
};

namespace {

struct HeadlessWindow : Display::NativeWindow {
    Surface screen;
    int32_t presents = 0;
};

} // namespace

HeadlessDisplay::HeadlessDisplay(const Clock& clock, std::vector<Rect> screens)
    : Display(clock, true), m_state(std::make_unique<State>()), m_screens(std::move(screens))
{
}

HeadlessDisplay::~HeadlessDisplay()
{
    destroyAllWindows();
}

bool HeadlessDisplay::nativeCreate(WindowId, WindowRecord& window)
{
    window.native = std::make_unique<HeadlessWindow>();
    return true;
}

void HeadlessDisplay::nativeDestroy(WindowId id, WindowRecord&)
{
    if (m_focus == id)
        m_focus = 0;
}

void HeadlessDisplay::nativeSetRect(WindowRecord&) {}

void HeadlessDisplay::nativeShow(WindowRecord& window, ShowState state)
{
    if (state == ShowState::Maximized && !m_screens.empty())
        window.rect = m_screens.front();
    else if (state == ShowState::Normal && window.state != ShowState::Hidden)
        window.rect = window.restored;
}

void HeadlessDisplay::nativeSetTitle(WindowRecord&) {}

void HeadlessDisplay::nativeRaise(WindowId id, WindowRecord&)
{
    if (m_focus == id)
        return;
    DisplayEvent event;
    event.time = clock().nanoseconds();
    if (m_focus != 0) {
        event.type = EventType::FocusLost;
        event.window = m_focus;
        queueEvent(event);
    }
    m_focus = id;
    event.type = EventType::FocusGained;
    event.window = id;
    queueEvent(event);
}

bool HeadlessDisplay::nativePresent(WindowRecord& window, const Rect& rect)
{
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    if (native->screen.width() != window.backBuffer.width() || native->screen.height() != window.backBuffer.height()) {
        if (!native->screen.resize(window.backBuffer.width(), window.backBuffer.height()))
            return false;
    }
    copyRect(native->screen, rect.x, rect.y, window.backBuffer, rect);
    ++native->presents;
    return true;
}

bool HeadlessDisplay::nativeScroll(WindowRecord& window, const Rect& rect, int32_t dx, int32_t dy)
{
    auto* native = static_cast<HeadlessWindow*>(window.native.get());
    Surface& screen = native->screen;
    if (screen.width() != window.backBuffer.width() || screen.height() != window.backBuffer.height())
        return false;
    const Rect target = Rect{rect.x + dx, rect.y + dy, rect.width, rect.height}.intersected(rect);
    if (target.isEmpty())
        return false;
    // Whole rows move as one block; otherwise row by row, in the order that never reads a row
    // already overwritten.
    if (dx == 0 && target.width == screen.width() && screen.stride() == screen.width()) {
        std::memmove(screen.row(target.y), screen.row(target.y - dy), size_t(target.height) * size_t(target.width) * sizeof(uint32_t));
        return true;
    }
    const auto moveRow = [&](int32_t y) {
        std::memmove(screen.row(y) + target.x, screen.row(y - dy) + (target.x - dx),
                     size_t(target.width) * sizeof(uint32_t));
    };
    if (dy > 0)
        for (int32_t y = target.bottom() - 1; y >= target.y; --y)
            moveRow(y);
    else
        for (int32_t y = target.y; y < target.bottom(); ++y)
            moveRow(y);
    return true;
}

const Surface* HeadlessDisplay::screenImage(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? &static_cast<HeadlessWindow*>(w->native.get())->screen : nullptr;
}

int32_t HeadlessDisplay::presentCount(WindowId window) const
{
    const WindowRecord* w = record(window);
    return w ? static_cast<HeadlessWindow*>(w->native.get())->presents : 0;
}

std::vector<Display::Monitor> HeadlessDisplay::nativeMonitors() const
{
    std::vector<Monitor> monitors;
    for (size_t i = 0; i < m_screens.size(); ++i) {
        const Rect work = i < m_workAreas.size() ? m_workAreas[i] : m_screens[i];
        monitors.push_back({m_screens[i], work, i == m_primary});
    }
    return monitors;
}

void HeadlessDisplay::setMonitors(const std::vector<Monitor>& monitors)
{
    std::vector<Rect> screens;
    m_workAreas.clear();
    m_primary = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        screens.push_back(monitors[i].bounds);
        m_workAreas.push_back(monitors[i].workArea);
        if (monitors[i].primary)
            m_primary = i;
    }
    setScreens(std::move(screens));
}

void HeadlessDisplay::setScreens(std::vector<Rect> screens)
{
    m_screens = std::move(screens);
    DisplayEvent event;
    event.type = EventType::DisplayChanged;
    event.time = clock().nanoseconds();
    queueEvent(event);
}

void HeadlessDisplay::waitNative(int32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_state->lock);
    if (timeoutMs < 0)
        m_state->woken.wait(lock, [this] { return m_state->signalled; });
    else
        m_state->woken.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_state->signalled; });
    m_state->signalled = false;
}

void HeadlessDisplay::wakeBackend()
{
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        m_state->signalled = true;
    }
    m_state->woken.notify_one();
}

} // namespace platform
