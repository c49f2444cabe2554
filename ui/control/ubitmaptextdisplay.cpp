#include "ui/control/ubitmaptextdisplay.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"

CM_REGISTER_CLASS(UBitmapTextDisplay, 0)
CM_REGISTER_CLASS(UBitmapRotateTextDisplay, 0)

namespace {

platform::Rect bitmapTextPortRect(const URect& rect)
{
    return {rect.left, rect.top, rect.getWidth(), rect.getHeight()};
}

} // namespace

UBitmapTextDisplay::UBitmapTextDisplay() = default;

UBitmapTextDisplay::UBitmapTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value, UBitmapFont* font,
                                       const char* title, int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags, value, title, fieldWidth), m_font(font)
{
    if (m_font)
        m_font->addReference();
    if (!value && title)
        getValueObject()->setString(title);
    updateBounds();
}

UBitmapTextDisplay::UBitmapTextDisplay(const UBitmapTextDisplay& other) : UTextDisplay(other), m_font(other.m_font)
{
    if (m_font)
        m_font->addReference();
}

UBitmapTextDisplay::~UBitmapTextDisplay()
{
    if (m_font)
        m_font->releaseReference();
}

void UBitmapTextDisplay::setBitmapFont(UBitmapFont* font)
{
    if (font == m_font)
        return;
    if (font)
        font->addReference();
    if (m_font)
        m_font->releaseReference();
    m_font = font;
    changed(1);
}

bool UBitmapTextDisplay::shortenToFit(std::string& text, const URect& rect)
{
    const int32_t n = static_cast<int32_t>(text.size());
    if (n < 8)
        return false;
    if (!m_font || m_font->getTextWidth(text) <= rect.getWidth())
        return true;
    const int32_t h = n / 2;
    for (int32_t k = 0; 2 + k < n; ++k) {
        const int32_t head = h - 2 - k;
        const int32_t tailStart = h + 2 + k;
        if (head < 0 || tailStart > n)
            break;
        std::string candidate = text.substr(0, static_cast<size_t>(head)) + "..." + text.substr(size_t(tailStart));
        if (m_font->getTextWidth(candidate) < rect.getWidth()) {
            text = std::move(candidate);
            break;
        }
    }
    return true;
}

void UBitmapTextDisplay::drawBitmapText(UDrawDevice& port, const URect& rect)
{
    std::string text;
    getText(text);
    if (getOwnLook() & kOwnBrush) {
        port.setFill(getBackgroundBrush());
        port.fillRect(bitmapTextPortRect(rect));
    }
    if ((getValueObject()->isEnabled() || !(getDisplayFlags() & kNoTextWhenDisabled)) && !getSuffix().empty())
        text += " " + getSuffix();
    if (getDisplayFlags() & kShorten)
        (void)shortenToFit(text, rect);
    if (m_font)
        m_font->drawString(text, port, bitmapTextPortRect(rect), getAlignment(), kTextMargin, 4);
}

void UBitmapTextDisplay::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    drawBitmapText(port, URect(0, 0, getWidth(), getHeight()));
}

void UBitmapTextDisplay::drawBefore(UDrawPort& port, const URect& rect)
{
    // No data-field frame and no label.
    (void)port;
    (void)rect;
}

void UBitmapTextDisplay::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    std::string text;
    getText(text);
    URect frame = getFrame();
    frame.right = frame.left + rightMargin + (m_font ? m_font->getTextWidth(text) : 0);
    frame.bottom = frame.top + bottomMargin + (m_font ? m_font->getHeight() : 0);
    (void)setFrame(frame, true);
}

void UBitmapTextDisplay::updateBounds()
{
    setContent(URect(0, 0, getFrame().getWidth(), getFrame().getHeight()));
}

// ---------------------------------------------------------------------------------------------

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value,
                                                   UBitmapFont* font, const char* title, int32_t fieldWidth)
    : UBitmapTextDisplay(frame, displayFlags, value, font, title, fieldWidth)
{
}

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other)
    : UBitmapTextDisplay(other),
      m_image(other.m_image ? Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*other.m_image)) : nullptr)
{
}

UBitmapRotateTextDisplay::~UBitmapRotateTextDisplay() = default;

void UBitmapRotateTextDisplay::attached(UView* to)
{
    if (!m_image && getWidth() > 0 && getHeight() > 0) {
        m_image = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(getWidth(), getHeight()), 32, nullptr));
        render();
    }
    UBitmapTextDisplay::attached(to);
}

void UBitmapRotateTextDisplay::update(CmObject* sender, int32_t message)
{
    if (sender == getValueObject() && message == 1)
        render();
    UBitmapTextDisplay::update(sender, message);
}

void UBitmapRotateTextDisplay::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (m_image)
        port.drawBitmapAt(m_image.get(), {0, 0}, 4);
}

void UBitmapRotateTextDisplay::render()
{
    if (!m_image)
        return;
    const uint32_t flags = getDisplayFlags();
    const bool sideways = (flags & (kTurnLeft | kTurnRight)) != 0;
    const int32_t imageWidth = m_image->getWidth();
    const int32_t imageHeight = m_image->getHeight();
    const int32_t w = sideways ? imageHeight : imageWidth;
    const int32_t h = sideways ? imageWidth : imageHeight;
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(w, h), 32, nullptr));
    const platform::PixelView from = bitmapPixelsForWriting(*picture);
    if (from.isEmpty())
        return;
    {
        auto device = Orvantide::IPtr<UPhysicalDrawDevice>::adopt(new UPhysicalDrawDevice(from));
        drawBitmapText(*device, URect(0, 0, w, h));
    }
    if (flags & kOpaqueImage)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                from.row(y)[x] |= 0xFF000000u;
    const platform::PixelView to = bitmapPixelsForWriting(*m_image);
    if (to.isEmpty())
        return;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t pixel = from.row(y)[x];
            if (flags & kTurnLeft)
                to.row(w - 1 - x)[y] = pixel;
            else if (flags & kTurnOver)
                to.row(h - 1 - y)[w - 1 - x] = pixel;
            else if (flags & kTurnRight)
                to.row(x)[h - 1 - y] = pixel;
            else if (flags & kNoTurn)
                to.row(y)[x] = pixel;
        }
    }
    m_image->markChanged();
}
