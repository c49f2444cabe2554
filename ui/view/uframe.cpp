#include "ui/view/uframe.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UFrame)

UFrame::UFrame(const URect& frame, int32_t frameStyle, const char* title)
    : UFrame(frame, frameStyle, kDefaultBrush, title)
{
}

UFrame::UFrame(const URect& frame, int32_t frameStyle, int32_t brushIndex, const char* title)
    : UView(frame, title), m_frameStyle(frameStyle), m_fillBrush(UScheme::currentScheme().getBrush(brushIndex))
{
    updateBounds();
}

UScheme& UFrame::frameScheme() const
{
    return getParent() ? getScheme() : UScheme::currentScheme();
}

UBrush UFrame::getViewColor() const
{
    if (m_frameStyle >= 0 && getParent())
        return getParent()->getViewColor();
    return m_fillBrush;
}

void UFrame::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    const platform::Rect whole{0, 0, getFrame().getWidth(), getFrame().getHeight()};
    port.setFill(m_fillBrush);
    if (m_frameStyle == UScheme::kElementOutline || m_frameStyle == UScheme::kElementSeparator)
        port.setPen(UPen(m_fillBrush.getColor()));
    if (m_frameStyle != kStyleInvisible)
        (void)frameScheme().drawElement(port, whole, m_frameStyle, title().empty() ? nullptr : title().c_str());
}

void UFrame::updateBounds()
{
    const int32_t width = getFrame().getWidth();
    const int32_t height = getFrame().getHeight();
    if (m_frameStyle == UScheme::kElementFill || m_frameStyle == UScheme::kElementOutline) {
        setContent(URect(0, 0, width, height));
        return;
    }
    int32_t top = 2;
    if (!title().empty()
        && (m_frameStyle == UScheme::kElementGroupFrame || m_frameStyle == UScheme::kElementTitledBox)) {
        const UFont font = frameScheme().getFont(1);
        top = UFontEngine::standard().metrics(font.createFont()).height + 4;
    }
    setContent(URect(2, top, width - 2, height - 2));
}

void UFrame::setTitle(const char* title)
{
    UView::setTitle(title);
    updateBounds();
}

bool UFrame::onMouseDown(platform::Point point)
{
    // Subviews come first: only a click none of them takes is swallowed.
    const bool handled = UView::onMouseDown(point);
    return m_frameStyle == kStyleSwallowClicks || handled;
}

int32_t UFrame::notify(FMessage& message)
{
    return m_frameStyle == kStyleSwallowWheel && message.hasName("Wheel") ? 1 : 0;
}

void UFrame::fitContentSize(const URect& size, bool redraw)
{
    updateBounds();
    const int32_t dx = size.getWidth() - getBounds().getWidth();
    const int32_t dy = size.getHeight() - getBounds().getHeight();
    if (dx == 0 && dy == 0)
        return;
    URect frame = getFrame();
    frame.right += dx;
    frame.bottom += dy;
    (void)setFrame(frame, redraw);
}
