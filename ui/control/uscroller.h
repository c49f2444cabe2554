#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class UScrollView;
class UView;

// Scrolls the scroll view around a view while the mouse rests near the edge of what shows of it
// (drags, rubber bands): compute finds the scroll view and the distances, apply moves the positions.
// UI thread.
class UScroller : public CmObject {
public:
    // `margin`: the edge zone in pixels around the mouse.
    explicit UScroller(int32_t margin) : m_margin(margin) {}

    // Forgets the scroll view, the deltas and the start positions.
    void reset();
    // The distances (in scroll units) the mouse asks for; false when there is nothing to scroll, or
    // when the position's automatic-scroll limiter wants to wait.
    bool compute(UView* view);
    // Moves the positions by the computed distances and delivers the change notices at once.
    void apply();

    UScrollView* scrollView() const { return m_scrollView; }
    int32_t deltaX() const { return m_dx; }
    int32_t deltaY() const { return m_dy; }
    // The positions before the first applied step; -1 until then.
    int32_t startH() const { return m_startH; }
    int32_t startV() const { return m_startV; }

private:
    UScrollView* m_scrollView = nullptr;   // not owned
    int32_t m_margin = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_startH = -1;
    int32_t m_startV = -1;
};
