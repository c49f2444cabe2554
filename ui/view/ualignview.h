#pragma once

#include <cstdint>

#include "ui/view/uview.h"

// Keeps its first subview centred or pushed to an edge whenever it is resized or a subview is
// added or moved; in a fill mode it gives its second (last) subview the room the first leaves.
// UI thread.
class UAlignView : public UView {
    CM_DECLARE_CLASS(UAlignView, UView)
public:
    static constexpr uint32_t kCenterH = 0x01;
    static constexpr uint32_t kCenterV = 0x02;
    static constexpr uint32_t kRight = 0x04;
    static constexpr uint32_t kBottom = 0x08;
    static constexpr uint32_t kFillRight = 0x10;   // the second starts at the first one's width
    static constexpr uint32_t kFillBelow = 0x20;   // the second starts at the first one's height

    UAlignView() = default;
    UAlignView(const URect& frame, uint32_t flags) : UView(frame, nullptr), m_flags(flags) {}
    UAlignView(const UAlignView& other) = default;
    UAlignView& operator=(const UAlignView&) = delete;
    ~UAlignView() override = default;

    uint32_t getAlignFlags() const { return m_flags; }
    bool isFillMode() const { return (m_flags & (kFillRight | kFillBelow)) != 0; }

    bool addView(UView* view) override;
    // Attachment rules apply only in a fill mode; then align.
    void resizeSubviews(const URect& oldBounds) override;
    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    void align();

private:
    uint32_t m_flags = 0;
};
