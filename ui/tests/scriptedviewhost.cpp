#include "ui/tests/scriptedviewhost.h"

namespace viewhostscript {

ScriptedViewHost::ScriptedViewHost(Focus focusing_) : focusing(focusing_), m_previous(UView::host())
{
    UView::setHost(this);
}

ScriptedViewHost::~ScriptedViewHost()
{
    UView::setHost(m_previous);
}

void ScriptedViewHost::setFocusView(UView* view)
{
    if (focusing == Focus::ignored)
        return;
    if (focusing == Focus::kept) {
        focus = view;
        return;
    }
    if (focus == view)
        return;
    UView* old = focus;
    focus = view;
    if (old)
        old->focusLost();
    if (view)
        view->focusGained();
}

bool ScriptedViewHost::invalidateWindow(UView*, const Orvantide::Rect&)
{
    ++invalidations;
    return true;
}

bool ScriptedViewHost::validateWindow(UView*, const Orvantide::Rect&)
{
    return true;
}

bool ScriptedViewHost::paintWindow(UView*)
{
    if (!canPaint)
        return false;
    ++paints;
    return true;
}

uint32_t ScriptedViewHost::mouseButtons() const
{
    if (m_playing)
        return buttons;
    return now < releaseAt ? buttons : 0u;
}

Point ScriptedViewHost::mousePosition() const
{
    if (m_playing)
        return mouse;
    Point at = start;
    for (const auto& [from, where] : path)
        if (from <= now)
            at = where;
    return at;
}

uint32_t ScriptedViewHost::modifiers() const
{
    uint32_t held = mods;
    for (const auto& [from, word] : modPath)
        if (from <= now)
            held = word;
    return held;
}

bool ScriptedViewHost::trackingStep()
{
    if (m_playing) {
        if (script.empty())
            return false;
        mouse = script.front().mouse;
        buttons = script.front().buttons;
        script.pop_front();
    } else {
        now += stepMs;
    }
    ++steps;
    if (onStep)
        onStep();
    return true;
}

void ScriptedViewHost::setCursor(UView*, UCursor* cursor)
{
    cursors.push_back(cursor);
}

void ScriptedViewHost::press(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves,
                             std::vector<std::pair<int64_t, uint32_t>> modifierMoves)
{
    m_playing = false;
    start = at;
    path.clear();
    modPath.clear();
    for (auto& [t, p] : moves)
        path.emplace_back(now + t, p);
    for (auto& [t, m] : modifierMoves)
        modPath.emplace_back(now + t, m);
    releaseAt = now + ms;
}

void ScriptedViewHost::pressWith(Point at, int64_t ms, uint32_t withButtons,
                                 std::vector<std::pair<int64_t, Point>> moves)
{
    buttons = withButtons;
    press(at, ms, std::move(moves));
}

void ScriptedViewHost::play(Point at, std::deque<Step> steps_)
{
    m_playing = true;
    mouse = at;
    buttons = 1;
    script = std::move(steps_);
}

} // namespace viewhostscript
