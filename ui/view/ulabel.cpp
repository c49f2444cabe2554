#include "ui/view/ulabel.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(ULabel)

ULabel::ULabel(const URect& frame, const char* text, int32_t alignment, int32_t fit)
    : UView(frame, text), m_alignment(alignment), m_fit(fit)
{
    UScheme& scheme = UScheme::currentScheme();
    m_font = scheme.getFont(1);
    m_font.setColor(scheme.getBrush(20).color);
    if (m_fit & 3)
        ULabel::sizeToFit(0, 0);
}

ULabel::ULabel(const ULabel& other) : UView(other), m_font(other.m_font), m_alignment(other.m_alignment), m_fit(other.m_fit)
{
}

void ULabel::setFont(const UFont& font)
{
    m_font = font;
    if (m_fit & 3)
        sizeToFit(0, 0);
}

void ULabel::setTitle(const char* text)
{
    if (getTitle() == (text ? text : ""))
        return;
    UView::setTitle(text);
    if (m_fit & 3)
        sizeToFit(0, 0);
    invalidate();
}

void ULabel::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const platform::Rect text{1, 0, getWidth() - 2, getHeight()};
    port.setFont(m_font);
    if (m_font.getTextMode() == UFont::kOpaque)
        port.setFill(getViewColor());
    port.drawStringInRect(getTitle(), text, m_alignment, 0);
}

void ULabel::resizeSubviews(const URect& oldBounds)
{
    const bool widthChanged = getBounds().getWidth() != oldBounds.getWidth();
    const bool heightChanged = getBounds().getHeight() != oldBounds.getHeight();
    const int32_t a = m_alignment;
    if (widthChanged && ((a & 2) || a == 0x10 || a == 0x20))
        invalidate();
    else if ((heightChanged && ((a & 0x20) || a == 1 || a == 2)) || a == 0)
        invalidate();
    UView::resizeSubviews(oldBounds);
}

void ULabel::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty())
        return;
    const platform::FontDescription spec = m_font.getFaceName() ? m_font.createFont() : platform::FontDescription{};
    UFontEngine& fonts = UFontEngine::standard();
    const int32_t w = fonts.measure(spec, getTitle()) + 2;
    const int32_t h = fonts.metrics(spec).height;
    URect f = getFrame();
    if (f.getWidth() == w && f.getHeight() == h)
        return;
    if (m_fit & kFitWidth) {
        if (m_alignment & 1) {
            f.right = f.left + w;
        } else if (m_alignment & 2) {
            f.left = f.right - w;
        } else {
            f.left = f.left + (f.getWidth() - w) / 2;
            f.right = f.left + w;
        }
    }
    if (m_fit & kFitHeight) {
        if (m_alignment & 0x10) {
            f.bottom = f.top + h;
        } else if (m_alignment & 0x20) {
            f.top = f.bottom - h;
        } else {
            f.top = (f.top + f.bottom - h) / 2;
            f.bottom = f.top + h;
        }
    }
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, f, isShown());
    else
        (void)setFrame(f, false);
}
