#include "ui/colour/ucolorsetpopup.h"

#include <algorithm>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/upen.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/colour/ucolorset.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/upopupwindow.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowshape.h"

CM_CLASS_WITHOUT_RECORD(UOptionPopup)
CM_CLASS_WITHOUT_RECORD(UColorSetPopup)
CM_CLASS_WITHOUT_RECORD(UColorSetPopupView)
CM_CLASS_WITHOUT_RECORD(USubRectView)
CM_CLASS_WITHOUT_RECORD(USubRectOptionMenu)

namespace ucolorsetpopup_detail {

platform::Rect toPlatformRect(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

// The pop-up runner's view of the cell strip: one row of cells.
class ColorSetPopupSelector : public UPopupSelector {
public:
    explicit ColorSetPopupSelector(UColorSetPopupView* view) : UPopupSelector(view), m_strip(view) {}
    bool hitTest(const Orvantide::Point& point, int32_t& row, int32_t& column) override
    {
        row = m_strip->itemAtPoint(point);
        column = 0;
        return row >= 0;
    }
    void setHighlight(int32_t row, int32_t column, bool on) override
    {
        (void)column;
        m_strip->setHighlight(on ? row : -1, true);
    }
    bool getSelection(int32_t& row, int32_t& column) override
    {
        row = m_strip->getHighlight();
        column = 0;
        return row >= 0;
    }

private:
    UColorSetPopupView* m_strip;
};

constexpr uint32_t kPopupStyle = 0x10000000;

} // namespace ucolorsetpopup_detail


// ---- UOptionPopup

UOptionPopup::UOptionPopup(const URect& frame, uint32_t displayFlags, UValue* value, const char* title, int32_t fieldWidth)
    : UOptionMenu(frame, displayFlags, value, title, fieldWidth)
{
}

bool UOptionPopup::onMouseDown(platform::Point point)
{
    (void)point;
    if (getValueObject() && isEnabled())
        return showPopup();
    return true;
}

// ---- UColorSetPopup

UColorSetPopup::UColorSetPopup(UColorSet* colorSet, const URect& frame, uint32_t displayFlags, UValue* value)
    : UOptionPopup(frame, displayFlags | 0x8200, value, nullptr, -1),
      m_colorSet(colorSet),
      m_defaultColor(UColor::UColorFromTable(7))
{
    if (m_colorSet)
        m_colorSet->addReference();
}

UColorSetPopup::UColorSetPopup(const UColorSetPopup& other)
    : UOptionPopup(other), m_colorSet(other.m_colorSet), m_defaultIndex(other.m_defaultIndex), m_defaultColor(other.m_defaultColor)
{
    if (m_colorSet)
        m_colorSet->addReference();
}

UColorSetPopup::~UColorSetPopup()
{
    if (m_colorSet)
        m_colorSet->releaseReference();
}

void UColorSetPopup::setDefaultIndex(int32_t index)
{
    m_defaultIndex = index;
    m_defaultColor = UColor::UColorFromTable(7);
}

void UColorSetPopup::setDefaultColor(const UColor& color)
{
    m_defaultColor = color;
    m_defaultIndex = -1;
}

UColor UColorSetPopup::getDefaultColor() const
{
    if (m_defaultIndex != -1 && m_colorSet)
        return m_colorSet->getColor(m_defaultIndex);
    return m_defaultColor;
}

bool UColorSetPopup::shownColor(UColor& color) const
{
    const uint32_t flags = getDisplayFlags();
    if ((flags & kHideDisabled) && !isEnabled())
        return false;
    const int32_t value = getValue();
    if (value == -1) {
        if (flags & kHideDefault)
            return false;
        color = getDefaultColor();
        return true;
    }
    color = m_colorSet ? m_colorSet->getColor(value) : UColor::UColorFromTable(1);
    return true;
}

bool UColorSetPopup::arrowIsWhite(const UColor& color)
{
    int32_t hue = 0, luminance = 0, saturation = 0;
    color.getHLS(hue, luminance, saturation);
    return luminance < 110;
}

void UColorSetPopup::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    UColor color;
    if (!shownColor(color))
        return;
    const URect r = getSizeRect();
    port.fillRect(ucolorsetpopup_detail::toPlatformRect(r), udraw::toPlatform(color));
    if (getDisplayFlags() & kArrow) {
        const int32_t dx = (r.getWidth() - 4) / 2;
        const int32_t dy = (r.getHeight() - 8) / 2;
        const UColor arrow = UColor::UColorFromTable(arrowIsWhite(color) ? 1 : 0);
        port.setFill(UBrush(arrow));
        port.setPen(UPen(arrow));
        port.fillPolygon({{dx, dy}, {dx + 4, dy + 4}, {dx, dy + 8}});
    }
}

bool UColorSetPopup::showPopup()
{
    if (getDisplayFlags() & kNeverOpen)
        return false;
    Orvantide::Point anchor{0, getSizeRect().getHeight()};
    localToScreen(anchor);
    int32_t cell = getValue() + 1;
    if (runColorSetPopup(m_colorSet, cell, platform::Point{anchor.x, anchor.y}, getDefaultColor(), kCellWidth,
                         getSizeRect().getHeight())) {
        getValueObject()->setValue(cell);
        getValueObject()->sendChange();
    }
    return true;
}

int32_t UColorSetPopup::notify(FMessage& message)
{
    if ((getDisplayFlags() & kNoWheel) && message.hasName("Wheel"))
        return 0;
    return UOptionPopup::notify(message);
}

// ---- UColorSetPopupView

UColorSetPopupView::UColorSetPopupView(int32_t cellWidth, int32_t height, UColorSet* colorSet, const UColor& defaultColor,
                                       bool withText)
    : m_colorSet(colorSet), m_defaultColor(defaultColor)
{
    const int32_t n = colorSet ? colorSet->getCount() : 0;
    m_cellsRect = URect(0, 0, (n + 1) * cellWidth, height);
    m_cellsRect.offset(2, 2);
    URect frame = m_cellsRect;
    if (withText) {
        const UScheme* temporary = UScheme::getTemporaryScheme();
        const UScheme& scheme = temporary ? *temporary : UScheme::defaultScheme();
        const UFont font = scheme.getFont(5);
        int32_t width = 0;
        const int32_t textHeight = font.getSize();
        auto measure = [&width, &font](const char* text) { width = std::max(width, measureTextWidth(font, text)); };
        measure(translateText("Default Color"));
        measure(translateText("No Change"));
        for (int32_t i = 0; i < n; ++i)
            measure(colorSet->getColorName(i).getText() ? colorSet->getColorName(i).getText() : "");
        m_textRect = URect(0, 0, width + 16, textHeight + 4);
        m_textRect.offset(m_cellsRect.left, m_cellsRect.bottom + 4);
        frame.unite(m_textRect);
    }
    frame.right += 4;
    frame.bottom += 4;
    setFrame(URect(0, 0, frame.right, frame.bottom), false);
}

int32_t UColorSetPopupView::cellCount() const { return (m_colorSet ? m_colorSet->getCount() : 0) + 1; }

int32_t UColorSetPopupView::itemAtPoint(const Orvantide::Point& point) const
{
    const URect& frame = getFrame();
    if (point.x < 0 || point.y < 0 || point.x >= frame.getWidth() || point.y >= frame.getHeight())
        return -1;
    const int32_t cellWidth = frame.getWidth() / cellCount();
    return cellWidth > 0 ? std::min(point.x / cellWidth, cellCount() - 1) : -1;
}

void UColorSetPopupView::setHighlight(int32_t cell, bool apply)
{
    if (!apply)
        return;
    m_highlighted = cell;
    if (isShown())
        invalidate();
}

const std::vector<URect>& UColorSetPopupView::getRegion()
{
    if (m_region.empty()) {
        URect cells = m_cellsRect;
        cells.inset(-1);
        m_region.push_back(cells);
        if (!m_textRect.isEmpty())
            m_region.push_back(m_textRect);
    }
    return m_region;
}

void UColorSetPopupView::attached(UView* to)
{
    UView::attached(to);
    applyOutline();
}

void UColorSetPopupView::applyOutline()
{
    UView* root = getWindow();
    auto* window = root && root->isA("UWindow") ? static_cast<UWindow*>(root) : nullptr;
    if (!window || window->getShape() || !window->nativeWindow())
        return;
    Orvantide::Point origin{0, 0};
    (void)localToWindow(origin);
    Orvantide::IPtr<URegion> outline;
    for (URect part : getRegion()) {
        part.offset(origin.x, origin.y);
        if (!outline) {
            outline = Orvantide::IPtr<URegion>::adopt(new URegion(part));
            continue;
        }
        const auto piece = Orvantide::IPtr<URegion>::adopt(new URegion(part));
        outline->combine(*piece, URegion::kUnion);
    }
    window->setShape(outline.get());
}

const char* UColorSetPopupView::highlightedText() const
{
    const int32_t n = cellCount() - 1;
    if (m_highlighted < 0 || m_highlighted > n)
        return translateText("No Change");
    if (m_highlighted == 0)
        return translateText("Default Color");
    return m_colorSet->getColorName(m_highlighted - 1).getText();
}

void UColorSetPopupView::draw(UDrawPort& port, const platform::Rect& update)
{
    // A pop-up window shows its content before the view hears of it: the outline goes on now.
    applyOutline();
    (void)update;
    const UScheme& scheme = UScheme::defaultScheme();
    port.fillRect(ucolorsetpopup_detail::toPlatformRect(getSizeRect()), scheme.getColor(32));
    port.frameRect(ucolorsetpopup_detail::toPlatformRect(m_cellsRect), udraw::toPlatform(UColor::UColorFromTable(0)));
    const int32_t cells = cellCount();
    const int32_t width = m_cellsRect.getWidth() / cells;
    for (int32_t i = 0; i < cells; ++i) {
        URect cell(m_cellsRect.left + i * width, m_cellsRect.top, m_cellsRect.left + (i + 1) * width, m_cellsRect.bottom);
        const UColor color = i == 0 ? m_defaultColor : m_colorSet->getColor(i - 1);
        if (i == m_highlighted) {
            port.fillRect(ucolorsetpopup_detail::toPlatformRect(cell), udraw::toPlatform(UColor::UColorFromTable(0)));
            cell.inset(2);
        }
        port.fillRect(ucolorsetpopup_detail::toPlatformRect(cell), udraw::toPlatform(color));
    }
    if (!m_textRect.isEmpty()) {
        port.fillRect(ucolorsetpopup_detail::toPlatformRect(m_textRect), scheme.getColor(32));
        port.frameRect(ucolorsetpopup_detail::toPlatformRect(m_textRect), udraw::toPlatform(UColor::UColorFromTable(0)));
        port.setFont(scheme.getFont(5));
        port.drawStringInRect(highlightedText() ? highlightedText() : "", ucolorsetpopup_detail::toPlatformRect(m_textRect), 1, 0);
    }
}

bool runColorSetPopup(UColorSet* colorSet, int32_t& cell, platform::Point screen, const UColor& defaultColor,
                      int32_t cellWidth, int32_t height)
{
    auto view = Orvantide::IPtr<UColorSetPopupView>::adopt(new UColorSetPopupView(cellWidth, height, colorSet, defaultColor, true));
    view->setHighlight(cell, true);
    ucolorsetpopup_detail::ColorSetPopupSelector selector(view.get());
    int32_t row = -1;
    int32_t column = 0;
    if (!selector.runPopup(screen, row, column, ucolorsetpopup_detail::kPopupStyle))
        return false;
    cell = row - 1;
    return true;
}

int32_t chooseFromColorSet(UColorSet* colorSet, const UColor& defaultColor, platform::Point screen, int32_t initialCell,
                           int32_t cellWidth, int32_t height)
{
    int32_t cell = initialCell;
    return runColorSetPopup(colorSet, cell, screen, defaultColor, cellWidth, height) ? cell : initialCell;
}

// ---- USubRects and USubRectView

void USubRects::getSubRect(URect& out, int32_t index) const
{
    const int32_t n = perLine > 0 ? perLine : 1;
    int32_t left = 0;
    int32_t top = 0;
    if (orientation == 1) {
        left = (index / n) * cellWidth;
        top = (index % n) * cellHeight;
    } else {
        left = (index % n) * cellWidth;
        top = (index / n) * cellHeight;
    }
    out = URect(left, top, left + cellWidth, top + cellHeight);
}

void USubRects::getBounds(URect& out) const
{
    out = URect(0, 0, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        URect cell;
        getSubRect(cell, i);
        out.unite(cell);
    }
}

USubRectView::USubRectView(int16_t perLine, int16_t count, int16_t cellWidth, int16_t cellHeight, int16_t orientation)
    : USubRects(perLine, count, cellWidth, cellHeight, orientation)
{
    URect bounds;
    USubRects::getBounds(bounds);
    setFrame(bounds, false);
}

void USubRectView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    for (int32_t i = 0; i < count; ++i)
        drawItem(port, i, i == m_highlighted);
}

void USubRectView::setHighlighted(int32_t index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    if (isShown())
        invalidate();
}

int16_t pickSubRect(USubRectView* view, platform::Point screen)
{
    UViewHost* host = UView::host();
    if (!view || !host)
        return -1;
    const URect& size = view->getFrame();
    platform::Rect rect{screen.x, screen.y, size.getWidth(), size.getHeight()};
    if (UController* controller = UController::instance())
        rect = UPopupSelector::placeInside(screen, rect.width, rect.height, controller->desktop().getScreenRect());
    auto window = Orvantide::IPtr<UPopupWindow>::adopt(new UPopupWindow(rect, 0));
    view->setHighlighted(-1);
    window->addSubview(view);
    window->show();
    const uint32_t button = host->mouseButtons() ? host->mouseButtons() : 1;
    int32_t current = -1;
    while ((host->mouseButtons() & button) && host->trackingStep()) {
        Orvantide::Point p = host->mousePosition();
        view->screenToLocal(p);
        current = view->cellAt(p);
        view->setHighlighted(current);
    }
    window->removeSubview(view);
    window->closeWindow();
    return int16_t(current);
}

USubRectOptionMenu::USubRectOptionMenu(const URect& frame, const char* title, USubRectView* view, UValue* value)
    : UOptionMenu(frame, 16, value, title, -1), m_subRectView(view)
{
    if (m_subRectView) {
        m_subRectView->addReference();
        getValueObject()->setMin(0);
        getValueObject()->setMax(m_subRectView->count - 1);
    }
}

USubRectOptionMenu::USubRectOptionMenu(const USubRectOptionMenu& other) : UOptionMenu(other), m_subRectView(other.m_subRectView)
{
    if (m_subRectView)
        m_subRectView->addReference();
}

USubRectOptionMenu::~USubRectOptionMenu()
{
    if (m_subRectView)
        m_subRectView->releaseReference();
}

bool USubRectOptionMenu::onMouseDown(platform::Point point)
{
    (void)point;
    Orvantide::Point at{0, 18};
    localToScreen(at);
    const int16_t chosen = pickSubRect(m_subRectView, platform::Point{at.x, at.y});
    if (chosen >= 0) {
        getValueObject()->setValue(chosen);
        getValueObject()->sendChange();
    }
    return true;
}

int32_t USubRectView::cellAt(const Orvantide::Point& point) const
{
    for (int32_t i = 0; i < count; ++i) {
        URect cell;
        getSubRect(cell, i);
        if (cell.pointInside(point))
            return i;
    }
    return -1;
}
