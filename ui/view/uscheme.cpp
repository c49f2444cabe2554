#include "ui/view/uscheme.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UScheme, 0)
CM_CLASS_WITHOUT_RECORD(UDelegatingScheme)
CM_CLASS_WITHOUT_RECORD(UDialogScheme)
CM_CLASS_WITHOUT_RECORD(USystemScheme)

namespace {

// The built-in look: light faces, white highlights, grey and dark shadows.
std::vector<platform::Color> schemeDefaultColors()
{
    std::vector<platform::Color> colors(UScheme::kItemCount, platform::rgb(236, 236, 236));
    colors[0] = platform::rgb(0, 0, 0);        // text
    colors[1] = platform::rgb(255, 255, 255);  // background of fields
    colors[2] = platform::rgb(240, 240, 240);  // window
    colors[3] = platform::rgb(255, 255, 255);  // frame highlight
    colors[4] = platform::rgb(128, 128, 128);  // frame shadow
    colors[5] = platform::rgb(212, 208, 200);  // face
    colors[6] = platform::rgb(160, 160, 160);  // inner bevel
    colors[7] = platform::rgb(255, 255, 255);  // two-tone light
    colors[8] = platform::rgb(64, 64, 64);     // outer bevel, two-tone dark
    colors[17] = platform::rgb(212, 208, 200); // panel face
    colors[18] = platform::rgb(236, 233, 216); // dialog face
    colors[28] = platform::rgb(255, 255, 255); // check box
    colors[32] = platform::rgb(255, 255, 225);
    colors[33] = platform::rgb(0, 0, 0);
    return colors;
}

} // namespace

UScheme::UScheme()
    : m_colors(schemeDefaultColors()), m_fonts(kFontCount), m_metrics(64, 0)
{
    m_metrics[kMetricGrip] = 16;
    m_fonts[5].pixelSize = 11;
}

UScheme& UScheme::defaultScheme()
{
    static UScheme s_scheme;
    return s_scheme;
}

platform::Color UScheme::brushColor(int32_t brush) const
{
    if (brush == kToolTipBackground)
        return platform::rgb(255, 255, 225);
    if (brush == kToolTipText)
        return platform::rgb(0, 0, 0);
    return platform::rgb(236, 236, 236);
}

std::string UScheme::fontFamily(int32_t font) const
{
    (void)font;
    return "DejaVu Sans";
}

double UScheme::fontSize(int32_t font) const
{
    (void)font;
    return 13.0;
}

bool UScheme::colorByName(const char* name, platform::Color& color) const
{
    // Named colours come with skins; the built-in scheme has none.
    (void)name;
    (void)color;
    return false;
}

platform::Color UScheme::getColor(int32_t item) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_colors.size())
        return platform::rgb(0, 0, 0);
    return m_colors[static_cast<size_t>(item)];
}

UBrush UScheme::getBrush(int32_t item) const
{
    return UBrush{getColor(item), 1.0f};
}

UPen UScheme::getPen(int32_t item) const
{
    return UPen{getColor(item), 1, false, platform::PenMode::Copy};
}

UFont UScheme::getFont(int32_t item) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_fonts.size())
        return m_fonts.empty() ? UFont{} : m_fonts[0];
    return m_fonts[static_cast<size_t>(item)];
}

void UScheme::drawButtonFrame(UDrawDevice& device, const platform::Rect& rect, int32_t state, int32_t option)
{
    (void)option;
    drawFrame3D(device, rect, state == 1);
}

int32_t UScheme::getMetric(int32_t item) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_metrics.size())
        return 0;
    return m_metrics[static_cast<size_t>(item)];
}

void UScheme::setMetric(int32_t item, int32_t value)
{
    if (item >= 0 && static_cast<size_t>(item) < m_metrics.size())
        m_metrics[static_cast<size_t>(item)] = value;
}

void UScheme::drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style)
{
    (void)style;
    device.setPen(getPen(8));
    device.frameRect(rect);
    device.setPen(getPen(6));
    device.frameRect({rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2});
}

void UScheme::drawFrame3D(UDrawDevice& device, const platform::Rect& rect, bool sunken)
{
    if (rect.isEmpty())
        return;
    const int32_t r = rect.right() - 1;
    const int32_t b = rect.bottom() - 1;
    // Light on the top and left, dark on the bottom and right; a sunken frame swaps them.
    device.setPen(getPen(sunken ? 4 : 3));
    device.moveTo({rect.x, b});
    device.lineTo({rect.x, rect.y});
    device.lineTo({r, rect.y});
    device.setPen(getPen(sunken ? 3 : 4));
    device.moveTo({r, rect.y + 1});
    device.lineTo({r, b});
    device.lineTo({rect.x + 1, b});
}

void UScheme::drawTextInRect(UDrawDevice& device, std::string_view text, const platform::Rect& rect)
{
    device.drawStringInRect(text, rect, UDrawDevice::kAlignLeft, 5);
}

void UScheme::drawTwoToneFrame(UDrawDevice& device, const platform::Rect& rect)
{
    if (rect.isEmpty())
        return;
    const int32_t r = rect.right() - 1;
    const int32_t b = rect.bottom() - 1;
    device.setPen(getPen(7));
    device.moveTo({rect.x, b});
    device.lineTo({rect.x, rect.y});
    device.lineTo({r, rect.y});
    device.setPen(getPen(8));
    device.moveTo({r, rect.y + 1});
    device.lineTo({r, b});
    device.lineTo({rect.x + 1, b});
}

void UScheme::drawCross(UDrawDevice& device, const platform::Rect& rect, platform::Color color)
{
    const int32_t side = std::min(rect.width, rect.height);
    if (side <= 0)
        return;
    const int32_t x = rect.x + (rect.width - side) / 2;
    const int32_t y = rect.y + (rect.height - side) / 2;
    device.setPen(UPen{color, 1, false, platform::PenMode::Copy});
    device.moveTo({x, y});
    device.lineTo({x + side - 1, y + side - 1});
    device.moveTo({x + side - 1, y});
    device.lineTo({x, y + side - 1});
}

void UScheme::drawCheckBox(UDrawDevice& device, const platform::Rect& rect, int32_t size, bool on)
{
    if (size <= 0)
        return;
    const platform::Rect box{rect.x + (rect.width - size) / 2, rect.y + (rect.height - size) / 2, size, size};
    device.setFill(getBrush(28));
    device.fillRect(box);
    device.setPenColorIndex(11);
    device.frameRect(box);
    if (on)
        drawCross(device, {box.x + 3, box.y + 3, box.width - 6, box.height - 6}, device.getPen().color);
}

void UScheme::drawTickMark(UDrawDevice& device, const platform::Rect& rect, platform::Color color)
{
    // A short stroke down-right, then a long one up-right: 7 pixels wide, 5 high.
    const int32_t x = rect.x + (rect.width - 7) / 2;
    const int32_t y = rect.y + (rect.height - 5) / 2;
    device.setPen(UPen{color, 1, false, platform::PenMode::Copy});
    device.moveTo({x, y + 2});
    device.lineTo({x + 2, y + 4});
    device.lineTo({x + 6, y});
}

bool UScheme::loadColors()
{
    m_colors = schemeDefaultColors();
    return true;
}

bool UScheme::loadFontsAndMetrics()
{
    m_fonts.assign(kFontCount, UFont{});
    m_fonts[5].pixelSize = 11;
    m_metrics.assign(64, 0);
    m_metrics[kMetricGrip] = 16;
    return true;
}

// --- UDelegatingScheme

UDelegatingScheme::UDelegatingScheme(UScheme* wrapped) : m_wrapped(wrapped)
{
    if (m_wrapped)
        m_wrapped->addReference();
}

UDelegatingScheme::UDelegatingScheme(const UDelegatingScheme& other) : UScheme(other), m_wrapped(other.m_wrapped)
{
    if (m_wrapped)
        m_wrapped->addReference();
}

UDelegatingScheme::~UDelegatingScheme()
{
    if (m_wrapped)
        m_wrapped->releaseReference();
}

bool UDelegatingScheme::colorByName(const char* name, platform::Color& color) const
{
    return m_wrapped ? m_wrapped->colorByName(name, color) : false;
}

platform::Color UDelegatingScheme::getColor(int32_t item) const
{
    return m_wrapped ? m_wrapped->getColor(item) : UScheme::getColor(item);
}

UBrush UDelegatingScheme::getBrush(int32_t item) const
{
    return m_wrapped ? m_wrapped->getBrush(item) : UScheme::getBrush(item);
}

UPen UDelegatingScheme::getPen(int32_t item) const
{
    return m_wrapped ? m_wrapped->getPen(item) : UScheme::getPen(item);
}

UFont UDelegatingScheme::getFont(int32_t item) const
{
    return m_wrapped ? m_wrapped->getFont(item) : UScheme::getFont(item);
}

void UDelegatingScheme::drawButtonFrame(UDrawDevice& device, const platform::Rect& rect, int32_t state, int32_t option)
{
    if (m_wrapped)
        m_wrapped->drawButtonFrame(device, rect, state, option);
}

int32_t UDelegatingScheme::getMetric(int32_t item) const
{
    return m_wrapped ? m_wrapped->getMetric(item) : 0;
}

void UDelegatingScheme::setMetric(int32_t item, int32_t value)
{
    if (m_wrapped)
        m_wrapped->setMetric(item, value);
}

void UDelegatingScheme::drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style)
{
    if (m_wrapped)
        m_wrapped->drawBevel(device, rect, style);
}

// --- UDialogScheme

platform::Color UDialogScheme::getColor(int32_t item) const
{
    return UDelegatingScheme::getColor(item == 17 ? 18 : item);
}

UBrush UDialogScheme::getBrush(int32_t item) const
{
    return UDelegatingScheme::getBrush(item == 17 ? 18 : item);
}

UPen UDialogScheme::getPen(int32_t item) const
{
    return UDelegatingScheme::getPen(item == 17 ? 18 : item);
}

// --- USystemScheme

platform::Color USystemScheme::getColor(int32_t item) const
{
    return UScheme::getColor(bevelItem(item));
}

UBrush USystemScheme::getBrush(int32_t item) const
{
    return UScheme::getBrush(bevelItem(item));
}

UPen USystemScheme::getPen(int32_t item) const
{
    return UScheme::getPen(bevelItem(item));
}

UFont USystemScheme::getFont(int32_t item) const
{
    return UScheme::getFont(item == 4 || item == 5 ? 0 : item);
}

void USystemScheme::drawBevel(UDrawDevice& device, const platform::Rect& rect, int32_t style)
{
    m_bevelActive = true;
    UScheme::drawBevel(device, rect, style);
    m_bevelActive = false;
}
