#pragma once

#include <cstdint>

#include "ui/view/uview.h"

class CmBitSet;
class UMenu;

// Lies over a table (or any view whose rows are a bit set) and adds "Select All" and "Select None"
// to its context menu: with a given set those change the set, otherwise the target table's own
// selection. Follows the target's size. UI thread.
class USelectAllNoneView : public UView {
    CM_DECLARE_CLASS(USelectAllNoneView, UView)
public:
    static constexpr int32_t kSelectAllTag = 0;
    static constexpr int32_t kSelectNoneTag = 1;

    USelectAllNoneView() = default;
    // Neither is owned: both outlive this view. Without a set the target must be a UMatrixView.
    USelectAllNoneView(UView* target, CmBitSet* set);
    USelectAllNoneView(const USelectAllNoneView& other) = default;

    UView* getTarget() const { return m_target; }

    // "ContextMenu" (with the menu under "ContextMenu", or "Menu" beside it, and "Where") adds the
    // two items and answers 2, -1 when an argument is missing; "MenuSelect" with "Tag" selects or
    // deselects and answers 1.
    int32_t notify(FMessage& message) override;

private:
    // The selected rows and the rows there are.
    void count(int32_t& selected, int32_t& size) const;
    static UMenu* menuOf(FMessage& message);

    UView* m_target = nullptr;   // not owned
    CmBitSet* m_set = nullptr;   // not owned
};
