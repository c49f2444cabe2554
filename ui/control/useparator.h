#pragma once

#include "ui/view/uview.h"

// The etched line of dialogs, drawn by the scheme across the view's rectangle: horizontal when
// wider than high, else vertical. UI thread.
class USeparator : public UView {
    CM_DECLARE_CLASS(USeparator, UView)
public:
    USeparator() = default;
    explicit USeparator(const URect& frame);
    USeparator(const USeparator& other) = default;

    void draw(UDrawPort& port, const platform::Rect& update) override;
    using UView::setFrame;
    // A changed frame redraws the whole view when asked to.
    bool setFrame(const URect& frame, bool redraw) override;
};
