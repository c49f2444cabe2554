#pragma once

#include <cstdint>
#include <vector>

#include "files/image/ubitmap.h"
#include "ui/view/uview.h"

// The splitter bar between two neighbouring views of one parent: dragging it moves the boundary;
// the views on the first side (above or left) change at their far edge, those on the second side at
// their near edge, attached views move along. Each side keeps a minimum size while dragging and
// when the parent is resized. The bar's position ("Position": its top or left) is stored with the
// window's settings and, when restored, kept within the limits a drag has.
//
// A drag runs its own loop until the buttons are released: live (the views follow at once) or with
// a feedback rectangle over the window that leaves the window's pixels as they were. A horizontal
// linked bar takes the horizontal bars above it in the same parent along. The three view lists do
// not hold references. UI thread.
class USeparatorView : public UView {
    CM_DECLARE_CLASS(USeparatorView, UView)
public:
    static constexpr uint32_t kHorizontal = 0x1;
    static constexpr uint32_t kSecondMinFromFirst = 0x2;
    static constexpr uint32_t kFirstMinFromSecond = 0x4;
    static constexpr uint32_t kFirstKeepsFrame = 0x8;
    static constexpr uint32_t kSecondKeepsFrame = 0x10;
    static constexpr uint32_t kSecondKeepsSize = 0x20;
    static constexpr uint32_t kLiveDrag = 0x40;
    static constexpr uint32_t kLinked = 0x80;
    static constexpr uint32_t kThin = 0x100;
    static constexpr uint32_t kTiledBitmap = 0x200;
    static constexpr uint32_t kFixed = 0x400;
    static constexpr uint32_t kResetOnDoubleClick = 0x800;
    static constexpr uint32_t kDragging = 0x1000;

    // Cursors of the bars while the mouse is over them.
    static constexpr int32_t kVerticalBarCursor = 8;
    static constexpr int32_t kHorizontalBarCursor = 9;

    // Paints the bar bitmap into the bar's rectangle.
    using DrawRoutine = void (*)(UDrawPort& port, UBitmap& bitmap, const platform::Rect& bar);

    USeparatorView() = default;
    // Makes room for the bar between the two views (their parent's coordinates) and takes the frame
    // between them; the caller adds the bar to the parent. A bar bitmap (retained; null: the scheme
    // draws the bar) also sets the bar's thickness.
    USeparatorView(UView* first, UView* second, uint32_t options, UBitmap* bitmap = nullptr);
    USeparatorView(const USeparatorView& other) = default;

    static int32_t getDefaultMinSize() { return 35; }
    static int32_t getDefaultThickness() { return 5; }

    // Ignored when the minimum was taken from the other side's view at construction.
    void setFirstMinSize(int32_t size);
    void setSecondMinSize(int32_t size);
    int32_t getFirstMinSize() const { return m_firstMin; }
    int32_t getSecondMinSize() const { return m_secondMin; }
    uint32_t getOptions() const { return m_options; }
    bool isHorizontal() const { return (m_options & kHorizontal) != 0; }
    UBitmap* getBarBitmap() const { return m_bitmap.get(); }

    UView* getFirstView() const { return m_first.empty() ? nullptr : m_first.front(); }
    UView* getSecondView() const { return m_second.empty() ? nullptr : m_second.front(); }
    // Null outside the list.
    UView* getAttachedView(int32_t index) const;
    // With align, the view's far edge (near edge for the second side) is first set to that of the
    // side's first view.
    void addFirstView(UView* view, bool align);
    void addSecondView(UView* view, bool align);
    void addAttachedView(UView* view);
    // From the first side, else the second, else the attached views; the bar's own subviews last.
    bool removeView(UView* view) override;
    bool containsView(const UView* view) const override;

    // The bar's top (horizontal bar) or left.
    int32_t getPosition() const;
    // Where the bar was when it first got into a shown parent; -1 before.
    int32_t getInitialPosition() const { return m_initialPosition; }
    // The range a drag gives the bar's position: the first view's near edge plus the first minimum
    // to the second view's far edge less the second minimum (a linked bar also keeps the topmost
    // linked bar's first view at its minimum). Upper below lower: the bar cannot move.
    void getLimits(int32_t& lower, int32_t& upper) const;

    // Moves the boundary, the attached views and the bar by the offset (and, for a linked bar, the
    // bars above it); with redraw the window paints once at the end.
    void moveBy(int32_t offset, bool redraw);
    // Moves the bar towards the position, within the limits; answers the offset moved.
    int32_t moveTo(int32_t position, bool redraw);
    // Back to the initial position.
    void resetPosition();

    bool storeAttributes(FAttributes& attributes) override;
    // A stored position other than the current one moves the bar there, within the drag limits.
    bool restoreAttributes(FAttributes& attributes) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    // Keeps both sides at their minimums when the parent changes size (not during a drag).
    void resizeSubviews(const URect& oldBounds) override;
    void attached(UView* to) override;

private:
    static void setViewFrame(UView& view, const URect& frame, bool redraw);
    // The horizontal bars of the same parent above this one, topmost first; empty unless linked.
    std::vector<USeparatorView*> linkedSeparators() const;
    void moveOwnViews(int32_t offset, bool redraw);
    void dragLoop(platform::Point grip);

    std::vector<UView*> m_first;    // not owned
    std::vector<UView*> m_second;   // not owned
    std::vector<UView*> m_attached; // not owned
    uint32_t m_options = 0;
    int32_t m_firstMin = 35;
    int32_t m_secondMin = 35;
    int32_t m_initialPosition = -1;
    bool m_hasInitialPosition = false;
    bool m_moving = false;
    Orvantide::IPtr<UBitmap> m_bitmap;
    DrawRoutine m_drawRoutine = nullptr;
};
