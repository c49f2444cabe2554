#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"

class UView;

// The layout engine a row or column view carries: plain rows and columns with margins, spacing and
// an optional fixed step per item; flowing layouts that wrap into further lines or columns; even
// distribution over the container; alignment of nested rows into a grid; hiding of items that pass
// the far edge; and sizing the container to its content. Every operation returns at once while the
// engine is suspended or the container has no subviews. UI thread.
class UViewLayouter {
public:
    enum Options : uint32_t {
        kRow = 0x1,              // left to right; else top to bottom
        kColumn = 0x2,           // marks a column for owners; the engine tests only kRow
        kKeepSubviews = 0x8,     // resizing the container leaves its subviews' frames alone
        kFlow = 0x10,            // wrap into further lines or columns
        kHideOverflow = 0x20,    // hide items past the far edge; the container keeps its size
        kHideFirstToo = 0x40,    // with kHideOverflow, the first item of a line may go too
        kStretchCross = 0x100,   // plain layout: every item reaches the largest far edge across
        kDistribute = 0x200,     // share the container evenly
        kGrid = 0x400,           // align the items of nested rows and columns
    };

    explicit UViewLayouter(uint32_t options = 0) : m_options(options) {}

    void setOptions(uint32_t options) { m_options = options; }
    uint32_t getOptions() const { return m_options; }
    // Margins and spacing alike. The owner lays out again.
    void setSpacing(int32_t x, int32_t y);
    void setMarginsAndSpacing(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY);
    // -1: each item's own size.
    void setFixedSize(int32_t size) { m_fixedSize = size; }
    int32_t getFixedSize() const { return m_fixedSize; }
    int32_t marginX() const { return m_marginX; }
    int32_t marginY() const { return m_marginY; }
    int32_t spacingX() const { return m_spacingX; }
    int32_t spacingY() const { return m_spacingY; }
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool isSuspended() const { return m_suspended; }

    void layout(UView& container);
    void layoutAfterResize(UView& container, const URect& oldBounds);
    void sizeToFit(UView& container, int32_t rightMargin, int32_t bottomMargin);
    void hideOverflow(UView& container);

private:
    bool idle(const UView& container) const;
    bool isRow() const { return (m_options & kRow) != 0; }
    void layoutPlain(UView& container);
    void layoutFlow(UView& container);
    void distribute(UView& container);
    void alignGrid(UView& container);
    void sizeToContent(UView& container);
    // Through the parent's setSubviewFrame when there is one, else setFrame without redraw.
    void resizeContainer(UView& container, const URect& frame, bool keepSubviews);

    int32_t m_marginX = 0;
    int32_t m_marginY = 0;
    int32_t m_spacingX = 0;
    int32_t m_spacingY = 0;
    int32_t m_fixedSize = -1;
    uint32_t m_options = 0;
    bool m_suspended = false;
};
