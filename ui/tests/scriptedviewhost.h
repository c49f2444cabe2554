// The window system as the control tests script it: one host in place of the real one, with the
// focus, the buttons, the modifiers and the mouse set by the test, and time moved by the tracking
// loop. A test that needs one answer of its own subclasses it and overrides that answer.

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "ui/view/uview.h"

namespace viewhostscript {

using Orvantide::Point;

// Installs itself as the view host and puts the previous one back when it goes.
//
// Two ways to drive a press: `press` holds the buttons until a tick and moves the mouse along a
// path by tick, each tracking step moving the clock by `stepMs`; `play` takes a script of (mouse, buttons)
// one per tracking step and stops tracking when the script runs out, the clock standing still.
class ScriptedViewHost : public UViewHost {
public:
    enum class Focus {
        ignored,   // setFocusView changes nothing
        kept,      // setFocusView sets `focus`
        told,      // and calls focusLost and focusGained
    };

    struct Step {
        Point mouse;
        uint32_t buttons;
    };

    explicit ScriptedViewHost(Focus focusing = Focus::ignored);
    ~ScriptedViewHost() override;
    ScriptedViewHost(const ScriptedViewHost&) = delete;
    ScriptedViewHost& operator=(const ScriptedViewHost&) = delete;

    bool isWindow(const UView* root) const override { return root && root == window; }
    bool isWindowOpen(const UView* root) const override { return root && root == window; }
    UView* focusView() const override { return focus; }
    void setFocusView(UView* view) override;
    uint32_t lastButtons() const override { return buttons; }
    bool invalidateWindow(UView* window, const Orvantide::Rect& rect) override;
    bool validateWindow(UView* window, const Orvantide::Rect& rect) override;
    bool paintWindow(UView* window) override;
    uint32_t mouseButtons() const override;
    Point mousePosition() const override;
    uint32_t modifiers() const override;
    bool trackingStep() override;
    int64_t ticks() const override { return now; }
    void setCursor(UView* view, UCursor* cursor) override;
    void setIdleView(UView* view, bool on) override { idleView = on ? view : nullptr; }

    // A press at a point held for `ms`; move and modifier times are relative to the press.
    void press(Point at, int64_t ms, std::vector<std::pair<int64_t, Point>> moves = {},
               std::vector<std::pair<int64_t, uint32_t>> modifierMoves = {});
    void pressWith(Point at, int64_t ms, uint32_t withButtons, std::vector<std::pair<int64_t, Point>> moves);
    // A click held for `ms` at a point, the mouse still.
    void click(Point at, int64_t ms) { press(at, ms); }
    // A primary press at a point, then the script.
    void play(Point at, std::deque<Step> steps);

    const UView* window = nullptr;   // the one root view that is an open window
    UView* focus = nullptr;
    Focus focusing;
    bool canPaint = false;           // paintWindow paints (and is counted)
    uint32_t buttons = 1;
    uint32_t mods = 0;
    int64_t now = 1000;
    int64_t releaseAt = 0;
    int64_t stepMs = 1;
    Point start;
    std::vector<std::pair<int64_t, Point>> path;
    std::vector<std::pair<int64_t, uint32_t>> modPath;
    Point mouse;                     // where a played script has the mouse
    std::deque<Step> script;
    std::function<void()> onStep;    // after each tracking step has moved on

    int32_t steps = 0;
    int32_t invalidations = 0;
    int32_t paints = 0;
    std::vector<UCursor*> cursors;
    UView* idleView = nullptr;

private:
    UViewHost* m_previous;
    bool m_playing = false;
};

} // namespace viewhostscript
