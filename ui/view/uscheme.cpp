#include "ui/view/uscheme.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "files/image/ubitmap.h"
#include "foundation/text/ulanguageinfo.h"
#include "ui/draw/udrawport.h"

CM_REGISTER_CLASS(UScheme, 0)
CM_CLASS_WITHOUT_RECORD(USkinColorEntry)
CM_CLASS_WITHOUT_RECORD(UGrayScheme)
CM_CLASS_WITHOUT_RECORD(UDelegatingScheme)
CM_CLASS_WITHOUT_RECORD(UDialogScheme)
CM_CLASS_WITHOUT_RECORD(USystemScheme)

namespace {

constexpr const char* kColorNames[UScheme::kColorCount] = {
    "buttonface", "buttonhilight", "buttontop", "buttonbottom", "buttontop2", "buttonbottom2", "frame",
    "frametop", "framebottom", "frame2", "frametop2", "framebottom2", "datafieldback", "datafieldfore",
    "datafieldforeinactive", "datafieldtop", "datafieldbottom", "windowback", "dialogback", "panelback",
    "labelcolor", "labelcolorinactive", "workarea", "multipane", "focus", "select", "text", "textselect",
    "listback", "listfore", "listselect", "listselecttext", "tooltipback", "tooltipfore", "menuback",
    "hyperlink", "preferenceheader", "sortmarker", "datafieldledback",
};

constexpr const char* kFontNames[UScheme::kFontCount] = {
    "message", "label", "smalllabel", "tinylabel", "data", "smalldata", "largedata", "monospaced",
    "smallmonospaced", "list", "tab", "column", "songpos", "smallsongpos",
};

constexpr const char* kMetricNames[UScheme::kMetricCount] = {
    "margin", "buttonheight", "buttonwidth", "datafieldheight", "datafieldwidth", "datafieldborder",
    "scrollbarwidth", "listrowheight", "radiobuttonheight", "checkboxheight", "texteditframe", "listboxframe",
    "tabheight", "tabwidth", "taboverlap", "columnheaderheight",
};

// Metric 6 is the width of our own scroll bar, which no system setting changes.
constexpr int32_t kDefaultMetrics[UScheme::kMetricCount] = {8, 22, 80, 20, 80, 2, 18, 16, 20, 20, 2, 2, 20, 50, 2, 16};

// The system colours the default look reads: one fixed table of our own.
enum SystemColor : int32_t {
    kBtnFace, kBtnHighlight, k3DLight, kBtnShadow, k3DDkShadow, kWindowFrame, kWindow, kWindowText, kGrayText,
    kHighlight, kHighlightText, kInfoBk, kInfoText, kMenu,
};

constexpr platform::Color kSystemColors[] = {
    platform::rgb(212, 208, 200), platform::rgb(255, 255, 255), platform::rgb(212, 208, 200),
    platform::rgb(128, 128, 128), platform::rgb(64, 64, 64),    platform::rgb(0, 0, 0),
    platform::rgb(255, 255, 255), platform::rgb(0, 0, 0),       platform::rgb(128, 128, 128),
    platform::rgb(10, 36, 106),   platform::rgb(255, 255, 255), platform::rgb(255, 255, 225),
    platform::rgb(0, 0, 0),       platform::rgb(212, 208, 200),
};

// Per colour item: a system colour, or a standard colour entry when negative (-1 - entry).
constexpr int32_t kDefaultColorSource[UScheme::kColorCount] = {
    kBtnFace, kBtnHighlight, k3DLight, kBtnShadow, kBtnHighlight, k3DDkShadow, kWindowFrame, kBtnHighlight,
    kBtnShadow, kWindowFrame, kBtnHighlight, kBtnShadow, kWindow, kWindowText, kGrayText, kBtnShadow,
    kBtnHighlight, kBtnFace, kBtnFace, kBtnFace, kWindowText, kGrayText, kWindow, kWindow, kHighlight,
    kHighlight, kWindowText, kHighlightText, kWindow, kWindowText, kHighlight, kHighlightText, kInfoBk,
    kInfoText, kMenu, -1 - 18, -1 - 9, kBtnFace, -1 - 0,
};

constexpr int32_t kGrayEntries[UScheme::kColorCount] = {
    7, 4, 4, 10, 1, 10, 0, 4, 9, 0, 4, 9, 3, 0, 7, 4, 10, 7, 7, 7, 0, 9, 4, 4, 19, 12, 0, 0, 3, 0, 18, 19, 25, 0,
    4, 18, 9, 7, 0,
};

struct DefaultFont {
    const char* face;
    int32_t size;
    uint16_t style;
};

constexpr DefaultFont kDefaultFonts[UScheme::kFontCount] = {
    {nullptr, 12, 0}, {nullptr, 12, 0}, {nullptr, 11, 0}, {nullptr, 9, 0},  {nullptr, 12, 1},
    {nullptr, 11, 0}, {nullptr, 16, 1}, {"Courier New", 12, 1}, {"Courier New", 10, 1}, {nullptr, 12, 0},
    {nullptr, 12, 0}, {nullptr, 11, 0}, {nullptr, 11, 1}, {nullptr, 11, 0},
};

int32_t findName(const char* const* table, int32_t count, std::string_view name)
{
    for (int32_t i = 0; i < count; ++i) {
        if (name == table[i])
            return i;
    }
    return -1;
}

bool inRange(int32_t item, size_t count)
{
    return item >= 0 && static_cast<size_t>(item) < count;
}

UScheme* s_temporaryScheme = nullptr;

// Move to the first point and draw lines to the others.
void path(UDrawDevice& device, std::initializer_list<platform::Point> points)
{
    auto it = points.begin();
    if (it == points.end())
        return;
    device.moveTo(*it);
    for (++it; it != points.end(); ++it)
        device.lineTo(*it);
}

// A title's extent in the device's current font.
platform::Rect titleExtent(UDrawDevice& device, const char* title)
{
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
    device.getFontMetrics(height, ascent, descent, leading);
    return {0, 0, device.getStringWidth(title), height};
}

} // namespace

// --- UScheme

UScheme::UScheme()
    : m_pens(kColorCount), m_brushes(kColorCount), m_fonts(kFontCount),
      m_metrics(kDefaultMetrics, kDefaultMetrics + kMetricCount), m_extraColor(UColor::UColorFromTable(1))
{
    // Ready to draw with: the defaults are filled here rather than left to every owner.
    fillDefaultColors();
    fillDefaultFonts();
}

UScheme::UScheme(const UScheme& other)
    : CmObject(other), m_pens(other.m_pens), m_brushes(other.m_brushes), m_fonts(other.m_fonts),
      m_metrics(other.m_metrics), m_extraColor(other.m_extraColor),
      m_loadedFromDescription(other.m_loadedFromDescription)
{
    m_skinColors.reserve(other.m_skinColors.size());
    for (const auto& entry : other.m_skinColors)
        m_skinColors.push_back(Orvantide::IPtr<USkinColorEntry>::adopt(new USkinColorEntry(*entry)));
}

UScheme& UScheme::defaultScheme()
{
    static UScheme s_scheme;
    return s_scheme;
}

UScheme& UScheme::currentScheme()
{
    return s_temporaryScheme ? *s_temporaryScheme : defaultScheme();
}

UScheme* UScheme::getTemporaryScheme()
{
    return s_temporaryScheme;
}

void UScheme::setTemporaryScheme(UScheme* scheme)
{
    s_temporaryScheme = scheme;
}

const char* UScheme::colorName(int32_t item)
{
    return inRange(item, kColorCount) ? kColorNames[item] : nullptr;
}

const char* UScheme::fontName(int32_t item)
{
    return inRange(item, kFontCount) ? kFontNames[item] : nullptr;
}

const char* UScheme::metricName(int32_t item)
{
    return inRange(item, kMetricCount) ? kMetricNames[item] : nullptr;
}

int32_t UScheme::findColorItem(std::string_view name)
{
    return findName(kColorNames, kColorCount, name);
}

int32_t UScheme::findFontItem(std::string_view name)
{
    return findName(kFontNames, kFontCount, name);
}

int32_t UScheme::findMetricItem(std::string_view name)
{
    return findName(kMetricNames, kMetricCount, name);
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

bool UScheme::findSkinColor(const char* name, UColor& color) const
{
    if (!name)
        return false;
    for (const auto& entry : m_skinColors) {
        if (entry->name == name) {
            color = entry->color;
            return true;
        }
    }
    return false;
}

platform::Color UScheme::getColor(int32_t item) const
{
    if (!inRange(item, m_brushes.size()))
        return platform::rgb(0, 0, 0);
    return udraw::toPlatform(m_brushes[static_cast<size_t>(item)].color);
}

UBrush UScheme::getBrush(int32_t item) const
{
    if (!inRange(item, m_brushes.size()))
        return udraw::makeBrush(platform::rgb(0, 0, 0));
    return m_brushes[static_cast<size_t>(item)];
}

UPen UScheme::getPen(int32_t item) const
{
    if (!inRange(item, m_pens.size()))
        return udraw::makePen(platform::rgb(0, 0, 0));
    return m_pens[static_cast<size_t>(item)];
}

UFont UScheme::getFont(int32_t item) const
{
    if (!inRange(item, m_fonts.size()))
        return m_fonts.empty() ? UFont{} : m_fonts[0];
    return m_fonts[static_cast<size_t>(item)];
}

bool UScheme::drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra)
{
    switch (kind) {
    case kElementOutline: device.frameRect(rect); break;
    case kElementRoundRect: device.frameRoundRect(rect, 15); break;
    case kElementFill: device.fillRect(rect); break;
    case kElementSunkenFrame:
    case kElementSunkenFrameNotched: drawSunkenFrame(device, rect, kind == kElementSunkenFrameNotched); break;
    case kElementGroupFrame: drawGroupFrame(device, rect, extra); break;
    case kElementTitledBox: drawTitledBox(device, rect, extra); break;
    case kElementButton: drawButton(device, rect, extra); break;
    case kElementPressedButton:
    case kElementPressedButtonHighlighted:
        drawPressedButton(device, rect, extra, kind == kElementPressedButtonHighlighted);
        break;
    case kElementDataField: drawDataField(device, rect); break;
    case kElementDialogField: drawDialogField(device, rect); break;
    case kElementRaisedPanel: drawRaisedPanel(device, rect); break;
    case kElementFlatButton: drawFlatButton(device, rect); break;
    case kElementPlainGroupFrame:
    case kElementPlainGroupFrame2: drawPlainGroupFrame(device, rect, 0); break;
    case kElementTopTabSelected:
    case kElementTopTab: drawTopTab(device, rect, kind == kElementTopTabSelected, 0); break;
    case kElementBottomTabSelected:
    case kElementBottomTab: drawBottomTab(device, rect, kind == kElementBottomTabSelected, 0); break;
    case kElementSeparator: drawSeparator(device, rect); break;
    default: break;
    }
    return true;
}

int32_t UScheme::getMetric(int32_t item) const
{
    if (!inRange(item, m_metrics.size()))
        return 0;
    return m_metrics[static_cast<size_t>(item)];
}

void UScheme::setMetric(int32_t item, int32_t value)
{
    if (inRange(item, m_metrics.size()))
        m_metrics[static_cast<size_t>(item)] = value;
}

void UScheme::drawSunkenFrame(UDrawDevice& device, const platform::Rect& rect, bool cornerNotch)
{
    int32_t left = rect.x;
    int32_t top = rect.y;
    int32_t r = rect.right() - 1;
    int32_t b = rect.bottom() - 1;
    const int32_t m = getMetric(6);
    for (int32_t ring = 0; ring < 2; ++ring) {
        device.setPen(getPen(ring == 0 ? 8 : 6));
        path(device, {{left, b - 1}, {left, top}, {r, top}});
        device.setPen(getPen(ring == 0 ? 7 : 8));
        if (cornerNotch)
            path(device, {{left, b}, {r - m, b}, {r - m, b - m}, {r, b - m}, {r, top}});
        else
            path(device, {{left, b}, {r, b}, {r, top}});
        ++left;
        ++top;
        --r;
        --b;
    }
}

void UScheme::drawGroupFrame(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    platform::Rect frame = rect;
    platform::Rect titleRect;
    const bool titled = title && *title;
    const int32_t margin = getMetric(0);
    if (titled) {
        device.setFont(getFont(1));
        titleRect = titleExtent(device, title);
        titleRect.width += margin;
        titleRect.height += 4;
        titleRect.x = rect.x + margin;
        titleRect.y = rect.y;
        const int32_t lower = titleRect.height / 2;
        frame.y += lower;
        frame.height -= lower;
    }
    const int32_t r = frame.right() - 1;
    const int32_t b = frame.bottom() - 1;
    device.setPen(getPen(7));
    path(device, {{frame.x, b}, {frame.x, frame.y}, {r - 1, frame.y}});
    device.setPen(getPen(8));
    path(device, {{frame.x + 1, b}, {r, b}, {r, frame.y + 1}});
    if (titled) {
        device.setFill(getBrush(18));
        device.fillRect(titleRect);
        device.drawStringInRect(title, titleRect, 0, margin / 2);
    }
}

void UScheme::drawTitledBox(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    platform::Rect frame = rect;
    platform::Rect titleRect;
    const bool titled = title && *title;
    const int32_t margin = getMetric(0);
    // Taken before the outlines change nothing: the caller's fill is the view's colour.
    const UBrush viewFill = device.getFill();
    if (titled) {
        device.setFont(getFont(1));
        titleRect = titleExtent(device, title);
        titleRect.width += margin;
        titleRect.x = rect.x + margin;
        titleRect.y = rect.y;
        const int32_t lower = titleRect.height / 2;
        frame.y += lower;
        frame.height -= lower;
    }
    device.setPen(getPen(7));
    device.frameRect({frame.x + 1, frame.y + 1, frame.width - 1, frame.height - 1});
    device.setPen(getPen(8));
    device.frameRect({frame.x, frame.y, frame.width - 1, frame.height - 1});
    if (titled) {
        device.setFill(viewFill);
        device.fillRect(titleRect);
        device.drawStringInRect(title, titleRect, 0, margin / 2);
    }
}

namespace {

// The two bevels of a button: first pens for the outer ring, then for the inner one.
void buttonRings(UScheme& scheme, UDrawDevice& device, const platform::Rect& rect, int32_t outerLight,
                 int32_t outerDark, int32_t innerLight, int32_t innerDark)
{
    int32_t left = rect.x;
    int32_t top = rect.y;
    int32_t r = rect.right() - 1;
    int32_t b = rect.bottom() - 1;
    device.setPen(scheme.getPen(outerLight));
    path(device, {{left, b - 1}, {left, top}, {r - 1, top}});
    device.setPen(scheme.getPen(outerDark));
    path(device, {{left, b}, {r, b}, {r, top}});
    ++left;
    ++top;
    --r;
    --b;
    device.setPen(scheme.getPen(innerLight));
    path(device, {{left, b - 1}, {left, top}, {r - 1, top}, {r, top}});
    device.setPen(scheme.getPen(innerDark));
    path(device, {{left, b}, {r, b}, {r, top}});
}

} // namespace

void UScheme::drawButton(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    device.setFill(getBrush(0));
    device.fillRect(rect);
    if (title && *title) {
        device.setFont(getFont(0));
        device.drawStringInRect(title, rect, 0, 0);
    }
    buttonRings(*this, device, rect, 4, 5, 2, 3);
}

void UScheme::drawPressedButton(UDrawDevice& device, const platform::Rect& rect, const char* title, bool highlighted)
{
    device.setFill(getBrush(highlighted ? 1 : 0));
    device.fillRect(rect);
    if (title && *title) {
        device.setFont(getFont(0));
        device.drawStringInRect(title, rect, 0, 0);
    }
    buttonRings(*this, device, rect, 3, 4, 5, 2);
}

void UScheme::drawBevel(UDrawDevice& device, const platform::Rect& rect, bool sunken)
{
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    const int32_t right = rect.right();
    const int32_t bottom = rect.bottom();
    if (sunken) {
        device.setPen(getPen(3));
        path(device, {{left, bottom - 1}, {left, top}, {right, top}});
        device.setPen(getPen(4));
    } else {
        device.setPen(getPen(4));
        path(device, {{left, bottom - 1}, {left, top}, {right - 1, top}});
        device.setPen(getPen(3));
    }
    path(device, {{left, bottom}, {right, bottom}, {right, top}});
}

void UScheme::drawDataField(UDrawDevice& device, const platform::Rect& rect)
{
    device.setFill(getBrush(12));
    device.fillRect(rect);
    drawSunkenFrame(device, rect, false);
}

void UScheme::drawDialogField(UDrawDevice& device, const platform::Rect& rect)
{
    device.setFill(getBrush(18));
    device.fillRect(rect);
    drawSunkenFrame(device, rect, false);
}

void UScheme::drawRaisedPanel(UDrawDevice& device, const platform::Rect& rect)
{
    device.setFill(getBrush(0));
    device.fillRect(rect);
    int32_t left = rect.x;
    int32_t top = rect.y;
    int32_t r = rect.right() - 1;
    int32_t b = rect.bottom() - 1;
    for (int32_t ring = 0; ring < 2; ++ring) {
        device.setPen(getPen(ring == 0 ? 2 : 4));
        path(device, {{left, b - 1}, {left, top}, {r, top}});
        device.setPen(getPen(ring == 0 ? 5 : 3));
        path(device, {{left, b}, {r, b}, {r, top - 1}});
        ++left;
        ++top;
        --r;
        --b;
    }
}

void UScheme::drawFlatButton(UDrawDevice& device, const platform::Rect& rect)
{
    device.setFill(getBrush(0));
    device.fillRect(rect);
    device.setPen(getPen(5));
    device.frameRect(rect);
}

void UScheme::drawPlainGroupFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored)
{
    (void)ignored;
    drawGroupFrame(device, rect, nullptr);
}

void UScheme::drawTopTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored)
{
    (void)ignored;
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    const int32_t r = rect.right() - 1;
    const int32_t b = rect.bottom() - 1;
    device.setFill(getBrush(17));
    device.fillRect(rect);
    device.setPen(getPen(4));
    path(device, {{left, b - 1}, {left, top + 2}, {left + 2, top}, {r - 2, top}});
    device.setPen(getPen(3));
    path(device, {{r - 2, top + 1}, {r - 1, top + 2}, {r - 1, b - 1}});
    device.setPen(getPen(5));
    path(device, {{r, top + 3}, {r, b - 1}});
    if (!selected) {
        device.setPen(getPen(4));
        path(device, {{left, b - 1}, {r + 1, b - 1}});
    }
}

void UScheme::drawBottomTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored)
{
    (void)ignored;
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    const int32_t r = rect.right() - 1;
    const int32_t b = rect.bottom() - 1;
    device.setFill(getBrush(17));
    device.fillRect(rect);
    device.setPen(getPen(4));
    path(device, {{left, b - 2}, {left, top + 1}});
    device.setPen(getPen(5));
    path(device, {{left + 2, b}, {r - 2, b}, {r, b - 2}, {r, top}});
    device.setPen(getPen(3));
    path(device, {{left + 1, b - 2}, {left + 1, b - 1}, {r - 2, b - 1}, {r - 1, b - 2}});
    path(device, {{r - 2, b - 2}, {r - 1, b - 2}, {r - 1, top + 1}});
    if (!selected) {
        path(device, {{left - 1, top}, {r + 1, top}});
        device.setPen(getPen(5));
        path(device, {{left, top + 1}, {r, top + 1}});
    }
}

void UScheme::drawSeparator(UDrawDevice& device, const platform::Rect& rect)
{
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    if (rect.width < rect.height) {
        device.setPen(getPen(7));
        path(device, {{left, top}, {left, rect.bottom()}});
        device.setPen(getPen(8));
        path(device, {{left + 1, top}, {left + 1, rect.bottom()}});
    } else {
        device.setPen(getPen(7));
        path(device, {{left, top}, {rect.right(), top}});
        device.setPen(getPen(8));
        path(device, {{left, top + 1}, {rect.right(), top + 1}});
    }
}

void UScheme::drawInsetField(UDrawDevice& device, const platform::Rect& rect, bool sidesOnly)
{
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    const int32_t right = rect.right();
    const int32_t bottom = rect.bottom();
    device.setFill(getBrush(17));
    device.fillRect(rect);
    if (sidesOnly) {
        device.setPen(getPen(16));
        path(device, {{left, top}, {left, bottom - 1}});
        device.setPen(getPen(15));
        path(device, {{right - 1, bottom - 2}, {right - 1, top + 1}});
    } else {
        device.setPen(getPen(16));
        path(device, {{left, bottom - 2}, {left, top}, {right, top}});
        device.setPen(getPen(15));
        path(device, {{left, bottom - 1}, {right - 1, bottom - 1}, {right - 1, top + 1}});
    }
}

void UScheme::drawProgress(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text)
{
    UFont font(getFont(4));
    font.setColor(udraw::fromPlatform(getColor(13)));
    font.setTextMode(0);
    drawProgressWith(device, rect, fraction, text, UBrush(18), font);
}

void UScheme::drawProgressWith(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text,
                               const UBrush& bar, const UFont& font)
{
    if (fraction < 0.0f) {
        device.setFill(getBrush(17));
        device.fillRect(rect);
        return;
    }
    // The split counts from the device origin; clamped so that a rectangle away from the origin
    // is never painted outside.
    const double split = double(fraction) * double(rect.right());
    const int32_t x = split >= double(rect.right()) ? rect.right() : std::max(rect.x, static_cast<int32_t>(split));
    device.setFill(getBrush(12));
    device.fillRect({x, rect.y, rect.right() - x, rect.height});
    device.setFill(bar);
    device.fillRect({rect.x, rect.y, x - rect.x, rect.height});
    if (text && *text) {
        device.setFont(font);
        device.drawStringInRect(text, rect, 0, 0);
    }
}

void UScheme::drawRaisedThinFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored)
{
    (void)ignored;
    drawThinFrame(device, rect, true);
}

void UScheme::drawLabelText(UDrawDevice& device, const platform::Rect& rect, std::string_view text)
{
    device.drawStringInRect(text, rect, UDrawDevice::kAlignLeft, 5);
}

void UScheme::drawHeaderCell(UDrawDevice& device, const platform::Rect& rect, bool pressed)
{
    device.setFill(getBrush(0));
    device.fillRect(rect);
    drawBevel(device, {rect.x, rect.y, rect.width - 1, rect.height - 1}, pressed);
}

void UScheme::drawHeaderText(UDrawDevice& device, const platform::Rect& rect, std::string_view text)
{
    device.drawStringInRect(text, rect, UDrawDevice::kAlignLeft, 4);
}

void UScheme::drawSortIndicator(UDrawDevice& device, const platform::Rect& rect, bool descending)
{
    const int32_t top = rect.y;
    const int32_t bottom = rect.y + rect.height - 1;
    const int32_t middle = rect.x + rect.width / 2;
    const std::vector<platform::Point> arrow =
        descending ? std::vector<platform::Point>{{rect.x, top}, {rect.x + rect.width - 1, top}, {middle, bottom}}
                   : std::vector<platform::Point>{{middle, top}, {rect.x + rect.width - 1, bottom}, {rect.x, bottom}};
    device.setPen(getPen(3));
    device.setFill(getBrush(3));
    device.fillPolygon(arrow);
}

void UScheme::drawSmallGlyph(UDrawDevice& device, const platform::Rect& rect, bool pointingDown)
{
    const int32_t x = rect.x + 1;
    const int32_t y = rect.y + 1;
    auto stroke = [&device](platform::Point from, platform::Point to) {
        device.moveTo(from);
        device.lineTo(to);
    };
    if (pointingDown) {
        device.setPen(getPen(8));
        stroke({x, y}, {x + 4, y + 7});
        stroke({x, y + 1}, {x + 3, y + 6});
        device.setPen(getPen(7));
        stroke({x + 7, y}, {x + 4, y + 6});
        stroke({x + 8, y - 1}, {x + 5, y + 5});
        device.setPen(getPen(8));
        stroke({x, y}, {x + 7, y});
    } else {
        device.setPen(getPen(8));
        stroke({x, y + 6}, {x + 4, y - 1});
        stroke({x, y + 5}, {x + 3, y});
        device.setPen(getPen(7));
        stroke({x + 7, y + 6}, {x + 4, y});
        stroke({x + 8, y + 7}, {x + 5, y + 1});
        stroke({x, y + 6}, {x + 7, y + 6});
    }
}

namespace uscheme_menu {

const UBitmap* iconOf(const platform::MenuEntry& item)
{
    return static_cast<const UBitmap*>(item.icon);
}

// Sizes do not depend on where an item is drawn: every measurement is taken on one small surface.
platform::Surface& measuringSurface()
{
    static platform::Surface s_surface(1, 1);
    return s_surface;
}

} // namespace uscheme_menu

void UScheme::measureMenuItem(const platform::MenuEntry& item, platform::Size& size)
{
    if (item.separator) {
        size = {1, 5};
        return;
    }
    UDrawPort device(uscheme_menu::measuringSurface());
    device.setFont(getFont(kMenuFont));
    const platform::Rect extent = titleExtent(device, platform::menuShownText(item.text).c_str());
    size = {extent.width, extent.height};
    if (!item.submenu && !item.keyText.empty())
        size.width += device.getStringWidth(item.keyText) + 10;
    size.width += 4;
    size.height += 4;
    if (const UBitmap* icon = uscheme_menu::iconOf(item)) {
        size.width += icon->getWidth() + 4;
        size.height = std::max(size.height, icon->getHeight() + 4);
    } else {
        size.width += 14;
    }
}

void UScheme::drawMenuItem(const platform::MenuEntry& item, UDrawDevice& device, const platform::Rect& rect,
                           uint32_t state)
{
    const bool highlighted = (state & platform::kMenuStateHighlighted) && !(state & platform::kMenuStateNoHighlight);
    device.setFill(getBrush(highlighted ? 25 : kMenuBarBrush));
    device.fillRect(rect);
    if (item.separator) {
        device.setPen(UPen(7));
        const int32_t y = rect.y + rect.height / 2;
        device.moveTo({rect.x, y});
        device.lineTo({rect.right() - 1, y});
        return;
    }
    UFont font(getFont(kMenuFont));
    if (highlighted)
        font.setColor(UColor::UColorFromTable(1));
    else if (state & platform::kMenuStateDisabled)
        font.setColor(UColor::UColorFromTable(7));
    if (state & platform::kMenuStateDefault)
        font.addStyle(UFont::kBold);
    int32_t offset = 14;
    if (const UBitmap* icon = uscheme_menu::iconOf(item)) {
        const platform::Rect area{rect.x, rect.y, icon->getWidth() + 4, rect.height};
        if (highlighted) {
            device.setFill(getBrush(kMenuBarBrush));
            device.fillRect(area);
            device.setPen(getPen(7));
            device.moveTo({area.x, area.bottom() - 1});
            device.lineTo({area.x, area.y});
            device.lineTo({area.right() - 1, area.y});
            device.setPen(getPen(8));
            device.lineTo({area.right() - 1, area.bottom() - 1});
            device.lineTo({area.x, area.bottom() - 1});
        }
        device.drawBitmapAt(const_cast<UBitmap*>(icon), {rect.x + 2 + 2, rect.y + 2 + 2}, 4);
        offset = std::max(icon->getWidth(), 14) + 2;
    } else if (state & platform::kMenuStateChecked) {
        const platform::Rect box{rect.x, rect.y + 2, 14, std::max(rect.height - 4, 0)};
        drawCheckMark(device, box, udraw::toPlatform(font.getColor()));
    }
    device.setFont(font);
    const platform::Rect text{rect.x + 2 + offset, rect.y + 2, rect.width - 4 - offset, rect.height - 4};
    device.drawStringInRect(platform::menuShownText(item.text), text, UDrawDevice::kAlignLeft, 0);
    if (!item.submenu && !item.keyText.empty())
        device.drawStringInRect(item.keyText, text, UDrawDevice::kAlignRight, 0);
}

void UScheme::drawThinFrame(UDrawDevice& device, const platform::Rect& rect, bool raised)
{
    const int32_t left = rect.x;
    const int32_t top = rect.y;
    const int32_t r = rect.right() - 1;
    const int32_t b = rect.bottom() - 1;
    device.setPen(getPen(raised ? 7 : 8));
    path(device, {{left, b}, {left, top}, {r - 1, top}});
    device.setPen(getPen(raised ? 8 : 7));
    path(device, {{left + 1, b}, {r, b}, {r, top}});
}

void UScheme::drawCross(UDrawDevice& device, const platform::Rect& rect, platform::Color color)
{
    int32_t side = std::min(rect.width, rect.height);
    side -= side % 2;
    if (side <= 0)
        return;
    device.setPen(udraw::makePen(color, 2));
    const int32_t r = rect.x + side - 1;
    const int32_t b = rect.y + side - 1;
    path(device, {{rect.x, rect.y}, {r, b}});
    path(device, {{r, rect.y}, {rect.x, b}});
}

void UScheme::drawCheckBox(UDrawDevice& device, const platform::Rect& rect, bool checked, platform::Color color,
                           int32_t size)
{
    if (size <= 0)
        return;
    const platform::Rect box{rect.x + (rect.width - size) / 2, rect.y + (rect.height - size) / 2, size, size};
    device.setPenColorIndex(11);
    device.setFill(getBrush(28));
    device.fillRect(box);
    device.frameRect(box);
    if (checked)
        drawCross(device, {box.x + 3, box.y + 3, box.width - 6, box.height - 6}, color);
}

void UScheme::drawCheckMark(UDrawDevice& device, const platform::Rect& rect, platform::Color color)
{
    const int32_t x0 = rect.x + (rect.width - 7) / 2;
    const int32_t y0 = rect.y + (rect.height - 7) / 2 - 1;
    device.setPen(udraw::makePen(color));
    for (int32_t down = 0; down < 3; ++down)
        path(device, {{x0, y0 + 3 + down}, {x0 + 2, y0 + 5 + down}, {x0 + 7, y0 + down}});
}

void UScheme::fillDefaultColors()
{
    for (int32_t item = 0; item < kColorCount; ++item) {
        const int32_t source = kDefaultColorSource[item];
        setColor(item, source >= 0 ? kSystemColors[source] : udraw::toPlatform(UColor::UColorFromTable(-1 - source)));
    }
}

void UScheme::fillDefaultFonts()
{
    // Double-byte scripts need the smaller label and data sizes to fit the same controls.
    const bool doubleByte = ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getSystemLanguage());
    m_fonts.assign(kFontCount, UFont{});
    for (int32_t item = 0; item < kFontCount; ++item) {
        UFont& font = m_fonts[static_cast<size_t>(item)];
        const DefaultFont& entry = kDefaultFonts[item];
        font.setColor(UColor::UColorFromTable(0));
        if (entry.face)
            font.setFace(font.getFaceCode(), entry.face);
        int32_t size = entry.size;
        if (doubleByte && (item == 2 || item == 4))
            --size;
        font.setSize(size);
        font.setStyle(entry.style);
    }
    m_metrics[6] = kDefaultMetrics[6];
}

bool UScheme::initColors()
{
    fillDefaultColors();
    return true;
}

bool UScheme::initFonts()
{
    fillDefaultFonts();
    return true;
}

void UScheme::setColor(int32_t item, platform::Color color)
{
    if (!inRange(item, m_brushes.size()) || !inRange(item, m_pens.size()))
        return;
    const UColor value = udraw::fromPlatform(color);
    m_pens[static_cast<size_t>(item)].color = value;
    m_brushes[static_cast<size_t>(item)].color = value;
}

void UScheme::setFont(int32_t item, const UFont& font)
{
    if (inRange(item, m_fonts.size()))
        m_fonts[static_cast<size_t>(item)] = font;
}

UColor UScheme::getNamedColorOrItem(const char* name, int32_t item) const
{
    UColor color;
    if (findSkinColor(name, color))
        return color;
    return udraw::fromPlatform(getColor(item));
}

UColor UScheme::getNamedColorOrStandard(const char* name, int32_t index) const
{
    UColor color;
    if (findSkinColor(name, color))
        return color;
    return UColor::UColorFromTable(index);
}

UColor UScheme::getNamedColorOrRGB(const char* name, uint32_t rgb) const
{
    UColor color;
    if (findSkinColor(name, color))
        return color;
    return UColor::UColorWithRGB(rgb & 0x00ffffffu);
}

void UScheme::setSkinColor(const char* name, const UColor& color)
{
    if (!name)
        return;
    for (const auto& entry : m_skinColors) {
        if (entry->name == name) {
            entry->color = color;
            return;
        }
    }
    m_skinColors.push_back(Orvantide::IPtr<USkinColorEntry>::adopt(new USkinColorEntry(name, color)));
}

bool UScheme::reset()
{
    m_skinColors.clear();
    m_loadedFromDescription = false;
    initColors();
    initFonts();
    return true;
}

void UScheme::applyColorTheme(const std::vector<std::pair<std::string, UColor>>& entries)
{
    m_loadedFromDescription = true;
    constexpr std::string_view kPrefix = "scheme.";
    for (const auto& [name, color] : entries) {
        if (name.compare(0, kPrefix.size(), kPrefix) != 0)
            continue;
        const int32_t item = findColorItem(std::string_view(name).substr(kPrefix.size()));
        if (item >= 0)
            setColor(item, udraw::toPlatform(color));
    }
}

// --- UGrayScheme

UGrayScheme::UGrayScheme()
{
    UGrayScheme::initColors();
}

bool UGrayScheme::initColors()
{
    for (int32_t item = 0; item < kColorCount; ++item)
        setColor(item, udraw::toPlatform(UColor::UColorFromTable(kGrayEntries[item])));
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

bool UDelegatingScheme::findSkinColor(const char* name, UColor& color) const
{
    return m_wrapped ? m_wrapped->findSkinColor(name, color) : false;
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

bool UDelegatingScheme::drawElement(UDrawDevice& device, const platform::Rect& rect, int32_t kind, const char* extra)
{
    return m_wrapped ? m_wrapped->drawElement(device, rect, kind, extra) : true;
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

// The remaining drawings are the wrapped scheme's own.
#define UDELEGATE(call)   \
    if (m_wrapped)        \
        m_wrapped->call;

void UDelegatingScheme::drawSunkenFrame(UDrawDevice& device, const platform::Rect& rect, bool cornerNotch)
{
    UDELEGATE(drawSunkenFrame(device, rect, cornerNotch))
}

void UDelegatingScheme::drawGroupFrame(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    UDELEGATE(drawGroupFrame(device, rect, title))
}

void UDelegatingScheme::drawTitledBox(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    UDELEGATE(drawTitledBox(device, rect, title))
}

void UDelegatingScheme::drawButton(UDrawDevice& device, const platform::Rect& rect, const char* title)
{
    UDELEGATE(drawButton(device, rect, title))
}

void UDelegatingScheme::drawPressedButton(UDrawDevice& device, const platform::Rect& rect, const char* title,
                                          bool highlighted)
{
    UDELEGATE(drawPressedButton(device, rect, title, highlighted))
}

void UDelegatingScheme::drawDataField(UDrawDevice& device, const platform::Rect& rect)
{
    UDELEGATE(drawDataField(device, rect))
}

void UDelegatingScheme::drawDialogField(UDrawDevice& device, const platform::Rect& rect)
{
    UDELEGATE(drawDialogField(device, rect))
}

void UDelegatingScheme::drawRaisedPanel(UDrawDevice& device, const platform::Rect& rect)
{
    UDELEGATE(drawRaisedPanel(device, rect))
}

void UDelegatingScheme::drawFlatButton(UDrawDevice& device, const platform::Rect& rect)
{
    UDELEGATE(drawFlatButton(device, rect))
}

void UDelegatingScheme::drawPlainGroupFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored)
{
    UDELEGATE(drawPlainGroupFrame(device, rect, ignored))
}

void UDelegatingScheme::drawTopTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored)
{
    UDELEGATE(drawTopTab(device, rect, selected, ignored))
}

void UDelegatingScheme::drawBottomTab(UDrawDevice& device, const platform::Rect& rect, bool selected, int32_t ignored)
{
    UDELEGATE(drawBottomTab(device, rect, selected, ignored))
}

void UDelegatingScheme::drawSeparator(UDrawDevice& device, const platform::Rect& rect)
{
    UDELEGATE(drawSeparator(device, rect))
}

void UDelegatingScheme::drawInsetField(UDrawDevice& device, const platform::Rect& rect, bool sidesOnly)
{
    UDELEGATE(drawInsetField(device, rect, sidesOnly))
}

void UDelegatingScheme::drawProgress(UDrawDevice& device, const platform::Rect& rect, float fraction, const char* text)
{
    UDELEGATE(drawProgress(device, rect, fraction, text))
}

void UDelegatingScheme::drawProgressWith(UDrawDevice& device, const platform::Rect& rect, float fraction,
                                         const char* text, const UBrush& bar, const UFont& font)
{
    UDELEGATE(drawProgressWith(device, rect, fraction, text, bar, font))
}

void UDelegatingScheme::drawRaisedThinFrame(UDrawDevice& device, const platform::Rect& rect, int32_t ignored)
{
    UDELEGATE(drawRaisedThinFrame(device, rect, ignored))
}

void UDelegatingScheme::drawSmallGlyph(UDrawDevice& device, const platform::Rect& rect, bool pointingDown)
{
    UDELEGATE(drawSmallGlyph(device, rect, pointingDown))
}

void UDelegatingScheme::measureMenuItem(const platform::MenuEntry& item, platform::Size& size)
{
    size = {};
    UDELEGATE(measureMenuItem(item, size))
}

void UDelegatingScheme::drawMenuItem(const platform::MenuEntry& item, UDrawDevice& device, const platform::Rect& rect,
                                     uint32_t state)
{
    UDELEGATE(drawMenuItem(item, device, rect, state))
}

#undef UDELEGATE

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

void USystemScheme::drawBevel(UDrawDevice& device, const platform::Rect& rect, bool sunken)
{
    m_bevelActive = true;
    UScheme::drawBevel(device, rect, sunken);
    m_bevelActive = false;
}
