#pragma once

#include <cstdint>

#include "ui/view/uview.h"
#include "ui/view/uviewlayouter.h"

// A view that lines its subviews up as a row or a column and resizes itself around them. Every
// change of its subviews (added, inserted, removed, a subview's frame, its own size) lays them out
// again through its layouter, whose style bit 0x1 makes a row. Button rows of dialogs, racks and
// slot columns are built on it. UI thread.
class URowColumn : public UView {
    CM_DECLARE_CLASS(URowColumn, UView)
public:
    URowColumn() = default;
    URowColumn(const URect& frame, uint32_t style);
    URowColumn(const URowColumn& other) = default;

    UViewLayouter& getLayouter() { return m_layouter; }
    const UViewLayouter& getLayouter() const { return m_layouter; }
    // Runs the layouter over the subviews.
    void layout();

    bool addView(UView* view) override;
    bool removeView(UView* view) override;
    // Adds the view in front of `other` (at the end without one); takes over the caller's reference.
    bool insertViewBefore(UView* view, UView* other);
    // At `index` when that lies inside the list after adding, else at the end.
    bool insertViewAt(UView* view, int32_t index);
    // Margins and spacings alike.
    void setSpacing(int32_t x, int32_t y);
    void setMargins(int32_t marginX, int32_t marginY, int32_t spacingX, int32_t spacingY);

    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    void resizeSubviews(const URect& oldBounds) override;
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void attached(UView* to) override;

private:
    UViewLayouter m_layouter;
};
