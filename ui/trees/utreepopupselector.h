#pragma once

#include "ui/lists/upopupselector.h"

class GTreeViewBase;

// Rows of a tree view in a pop-up: the highlight selects the row; a click on an expand box opens or
// closes the folder instead of choosing.
class UTreePopupSelector : public UPopupSelector {
public:
    explicit UTreePopupSelector(GTreeViewBase* view);

    bool hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column) override;
    void setHighlight(int32_t row, int32_t column, bool on) override;
    // The row of the first selected entry; column 0.
    bool getSelection(int32_t& row, int32_t& column) override;
    bool handleClick(const Orvantide::Point& point) override;

private:
    GTreeViewBase* m_tree = nullptr;
};
