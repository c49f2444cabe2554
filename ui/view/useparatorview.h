#pragma once

#include <cstdint>
#include <vector>

#include "ui/view/uview.h"

// The splitter bar between two neighbouring views of one parent: dragging it moves the boundary;
// the views on the first side (above or left) change at their far edge, those on the second side at
// their near edge, attached views move along. Each side keeps a minimum size while dragging. The
// bar's position ("Position": its top or left) is stored with the window's settings.
//
// Least form: construction with the gap rules, the minimums, moving, a live drag, drawing and the
// stored position; linked bars, the feedback rectangle, bar bitmaps, resize corrections and the
// double-click reset come with the composite views' own work. UI thread.
class USeparatorView : public UView {
    CM_DECLARE_CLASS(USeparatorView, UView)
public:
    static constexpr uint32_t kHorizontal = 0x1;
    static constexpr uint32_t kFirstKeepsFrame = 0x8;
    static constexpr uint32_t kSecondKeepsFrame = 0x10;
    static constexpr uint32_t kSecondKeepsSize = 0x20;
    static constexpr uint32_t kThin = 0x100;
    static constexpr uint32_t kFixed = 0x400;
    static constexpr uint32_t kDragging = 0x1000;

    USeparatorView() = default;
    // Makes room for the bar between the two views (their parent's coordinates) and takes the frame
    // between them; the caller adds the bar to the parent. Neither view is referenced.
    USeparatorView(UView* first, UView* second, uint32_t options);
    USeparatorView(const USeparatorView& other) = default;

    static int32_t getDefaultMinSize() { return 35; }
    static int32_t getDefaultThickness() { return 5; }

    void setFirstMinSize(int32_t size) { m_firstMin = size; }
    void setSecondMinSize(int32_t size) { m_secondMin = size; }
    int32_t getFirstMinSize() const { return m_firstMin; }
    int32_t getSecondMinSize() const { return m_secondMin; }
    uint32_t getOptions() const { return m_options; }
    bool isHorizontal() const { return (m_options & kHorizontal) != 0; }
    UView* getFirstView() const { return m_first.empty() ? nullptr : m_first.front(); }
    UView* getSecondView() const { return m_second.empty() ? nullptr : m_second.front(); }
    // The bar's top (horizontal bar) or left.
    int32_t getPosition() const;
    // The range the bar's position may take: the first view's near edge plus the first minimum to
    // the second view's far edge less the second minimum.
    void getLimits(int32_t& lower, int32_t& upper) const;

    // Moves the boundary and the bar by the offset.
    void moveBy(int32_t offset, bool redraw);
    // Moves the bar towards the position, within the limits; answers the offset moved.
    int32_t moveTo(int32_t position, bool redraw);

    bool storeAttributes(FAttributes& attributes) override;
    // A stored position other than the current one moves the bar there.
    bool restoreAttributes(FAttributes& attributes) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;

private:
    static void setViewFrame(UView& view, const URect& frame, bool redraw);

    std::vector<UView*> m_first;    // not owned
    std::vector<UView*> m_second;   // not owned
    uint32_t m_options = 0;
    int32_t m_firstMin = 35;
    int32_t m_secondMin = 35;
};
