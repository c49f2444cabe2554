#pragma once

#include <cstdint>

#include "foundation/graphics/ubrush.h"
#include "ui/view/uview.h"

class UScheme;

// The decorative frame around a group of views: a box, group frame, panel or separator the scheme
// draws, optionally titled. Its content sits inside the border (below the title for the titled
// kinds). Negative styles fill with the frame's own brush and lend it to the content; -4, -5 and
// -6 draw nothing, -5 swallowing clicks and -6 the mouse wheel. UI thread.
class UFrame : public UView {
    CM_DECLARE_CLASS(UFrame, UView)
public:
    // Styles without a scheme element of their own.
    static constexpr int32_t kStyleInvisible = -4;
    static constexpr int32_t kStyleSwallowClicks = -5;
    static constexpr int32_t kStyleSwallowWheel = -6;
    static constexpr int32_t kDefaultBrush = 17;

    // A default brush.
    UFrame() = default;
    // The brush is the current scheme's brush 17, or the one of that index.
    UFrame(const URect& frame, int32_t frameStyle, const char* title = nullptr);
    UFrame(const URect& frame, int32_t frameStyle, int32_t brushIndex, const char* title);

    int32_t getFrameStyle() const { return m_frameStyle; }
    const UBrush& getBrush() const { return m_fillBrush; }
    void setBrush(const UBrush& brush) { m_fillBrush = brush; }

    // Styles 0 and above show their parent's colour through; the rest their own brush.
    UBrush getViewColor() const override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    void updateBounds() override;
    // The titled kinds move their content with the title's height.
    void setTitle(const char* title) override;
    bool onMouseDown(platform::Point point) override;
    int32_t notify(FMessage& message) override;

    // Grows or shrinks the frame at its right and bottom edges until the content area has the
    // size of `size`; nothing when it already has.
    void fitContentSize(const URect& size, bool redraw);

private:
    // Before it is attached the frame looks like the views built now.
    UScheme& frameScheme() const;

    int32_t m_frameStyle = 0;
    UBrush m_fillBrush;
};
