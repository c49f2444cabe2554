#include "ui/composite/utoolbox.h"

#include <algorithm>
#include <cstdlib>

#include "files/image/ufilmstrip.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udragpack.h"

CM_CLASS_WITHOUT_RECORD(UToolBox)
CM_REGISTER_CLASS(UToolBar, 0)

namespace utoolbox_detail {

constexpr int32_t kTooltipDrop = 24;

platform::Rect toolboxPortRect(const URect& r) { return {r.left, r.top, r.getWidth(), r.getHeight()}; }

// The tooltip lies above the grid, so it is the box's last subview; it is shown only while the
// box's tooltip is on and never takes the mouse from the grid for long, since any move hides it.
class UToolBoxTip : public UView {
public:
    UToolBoxTip() : UView(URect(0, 0, 0, 0), nullptr) {}
    void setText(const std::string& text) { m_text = text; }
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        (void)update;
        const UScheme& scheme = UScheme::currentScheme();
        UFont font = scheme.getFont(2);
        font.setColor(udraw::fromPlatform(scheme.getColor(33)));
        const platform::Rect rect{0, 0, getWidth(), getHeight()};
        port.setFill(UBrush(udraw::fromPlatform(scheme.getColor(32))));
        port.fillRect(rect);
        port.setPen(UPen(UColor::UColorFromTable(0)));
        port.frameRect(rect);
        port.setFont(font);
        port.drawStringInRect(m_text, rect, 0, 0);
    }

private:
    std::string m_text;
};

UToolBoxTip* tipOf(const UView& box)
{
    const int32_t count = box.countSubviews();
    return count > 0 ? dynamic_cast<UToolBoxTip*>(box.subviews().back()) : nullptr;
}

} // namespace utoolbox_detail


// --- the grid's cells

bool UToolBoxDef::onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard)
{
    (void)cell;
    (void)byKeyboard;
    UValue* value = m_box.getValueObject();
    const int32_t index = m_box.toolIndex(column, row);
    if (row < 0 || column < 0 || index > value->getMax() || index == value->getValue())
        return false;
    value->setValueAndSend(index);
    return true;
}

bool UToolBoxDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    UValue* value = m_box.getValueObject();
    const int32_t index = m_box.toolIndex(column, row);
    if (index > value->getMax())
        return false;
    const UScheme& scheme = UScheme::currentScheme();
    const platform::Rect rect = utoolbox_detail::toolboxPortRect(cell);
    UFilmStrip* strip = m_box.getFilmStrip();
    const std::string text = strip ? std::string() : m_box.toolText(index);
    if (index == value->getValue()) {
        UScheme::currentScheme().drawPressedButton(port, rect, text.c_str(), false);
    } else if (column == m_box.getHoveredColumn() && row == m_box.getHoveredRow()) {
        UScheme::currentScheme().drawButton(port, rect, text.c_str());
    } else if (!text.empty()) {
        port.setFont(scheme.getFont(5));
        port.drawStringInRect(text, rect, 0, 0);
    }
    if (strip) {
        const int32_t frame = index - value->getMin();
        if (frame >= 0 && frame < strip->getFrameCount()) {
            const URect icon = strip->getFrameRect(frame);
            const URect& size = m_box.getCellSize();
            int32_t x = cell.left;
            int32_t y = cell.top;
            if (icon.getWidth() < size.getWidth())
                x += (size.getWidth() - icon.getWidth()) / 2;
            if (icon.getHeight() < size.getHeight())
                y += (size.getHeight() - icon.getHeight()) / 2;
            port.drawBitmap(strip->getSource(), utoolbox_detail::toolboxPortRect(icon), {x, y, icon.getWidth(), icon.getHeight()},
                            UBitmap::kModeNormal);
        }
    }
    return true;
}

// --- the box

UToolBox::UToolBox(const URect& frame, const char* title, UValue* value, int32_t columns, UFilmStrip* strip)
    : UControl(frame, title, value), m_strip(strip), m_columns(std::max(columns, 1))
{
    if (m_strip)
        m_strip->addReference();
    cellSize = URect(0, 0, kMinCellSize, kMinCellSize);
    if (m_strip && m_strip->getFrameCount() > 0) {
        const URect icon = m_strip->getFrameRect(0);
        cellSize = URect(0, 0, std::max(icon.getWidth(), kMinCellSize), std::max(icon.getHeight(), kMinCellSize));
    }
    const int32_t tools = std::max(getMax() - getMin() + 1, 0);
    m_rows = tools / m_columns + (tools % m_columns != 0 ? 1 : 0);

    auto columnList = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(0));
    for (int32_t c = 0; c < m_columns; ++c)
        (void)columnList->addColumn(cellSize.getWidth(), nullptr);
    m_grid = new UMatrixView(URect(0, 0, m_columns * cellSize.getWidth(), m_rows * cellSize.getHeight()), 0x80,
                             new UToolBoxDef(*this), columnList.get(), 0, 0);
    m_grid->setRowMetric(cellSize.getHeight());
    (void)m_grid->setRowCount(m_rows);
    (void)addView(m_grid);
    sizeToFit(0, 0);
    m_grid->setAutosizeFlags(0xF00);

    auto* tip = new utoolbox_detail::UToolBoxTip();
    tip->hide();
    (void)addView(tip);

    if (UController* controller = UController::instance()) {
        controller->addIdleHandler(this);
        m_idleRegistered = true;
    }
}

UToolBox::~UToolBox()
{
    if (m_idleRegistered)
        if (UController* controller = UController::instance())
            controller->removeIdleHandler(this);
    if (m_strip)
        m_strip->releaseReference();
}

int32_t UToolBox::toolIndex(int32_t column, int32_t row) const
{
    return column * m_rows + row + getMin();
}

std::string UToolBox::toolText(int32_t index) const
{
    Orvantide::String text;
    getValueObject()->stringForValue(index, text);
    return text.getText() ? std::string(text.getText()) : std::string();
}

bool UToolBox::cellAtPoint(platform::Point point, int32_t& column, int32_t& row) const
{
    column = -1;
    row = -1;
    if (!m_grid || !m_grid->getClient())
        return false;
    const URect& gridFrame = m_grid->getFrame();
    Orvantide::Point local{point.x - gridFrame.left, point.y - gridFrame.top};
    const URect& clientFrame = m_grid->getClient()->getFrame();
    local.x -= clientFrame.left;
    local.y -= clientFrame.top;
    return m_grid->cellAt(local, column, row);
}

void UToolBox::invalidateCell(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || !m_grid)
        return;
    URect rect;
    if (!m_grid->cellRect(column, row, rect))
        return;
    if (UView* client = m_grid->getClient())
        (void)client->invalidRect(rect);
}

bool UToolBox::onMouseMove(platform::Point point)
{
    int32_t column = -1;
    int32_t row = -1;
    (void)cellAtPoint(point, column, row);
    if (column != hoveredColumn || row != hoveredRow) {
        invalidateCell(hoveredColumn, hoveredRow);
        invalidateCell(column, row);
        hoveredColumn = column;
        hoveredRow = row;
    }
    return true;
}

bool UToolBox::updateCursor(platform::Point point)
{
    (void)point;
    return true;
}

bool UToolBox::onMouseLeave(platform::Point point)
{
    (void)point;
    invalidateCell(hoveredColumn, hoveredRow);
    hoveredColumn = -1;
    hoveredRow = -1;
    return true;
}

bool UToolBox::updateRect(const URect& rect)
{
    const bool invalidated = invalidRect(rect);
    if (UViewHost* host = UView::host())
        if (UView* window = getWindow())
            (void)host->paintWindow(window);
    return invalidated;
}

URect UToolBox::tooltipRect(int32_t textWidth, int32_t textHeight) const
{
    const URect box = getSizeRect();
    URect tip(m_lastMouse.x, m_lastMouse.y + utoolbox_detail::kTooltipDrop, m_lastMouse.x + textWidth + 8,
              m_lastMouse.y + utoolbox_detail::kTooltipDrop + textHeight + 4);
    if (tip.left < 0)
        tip.offset(-tip.left, 0);
    if (tip.right > box.right)
        tip.offset(box.right - tip.right, 0);
    if (tip.bottom > box.bottom)
        tip.offset(0, box.bottom - utoolbox_detail::kTooltipDrop - tip.bottom);
    return tip;
}

int32_t UToolBox::notify(FMessage& message)
{
    if (!message.hasName("Idle"))
        return 0;
    const bool wasShown = tooltipShown;
    UViewHost* host = UView::host();
    if (host) {
        // The host gives the mouse on the screen.
        Orvantide::Point mouse = host->mousePosition();
        (void)screenToLocal(mouse);
        const platform::Point local{mouse.x, mouse.y};
        const URect box = getSizeRect();
        const int64_t now = host->ticks();
        if (local.x >= box.left && local.x < box.right && local.y >= box.top && local.y < box.bottom) {
            if (local.x != m_lastMouse.x || local.y != m_lastMouse.y) {
                m_lastMouse = local;
                m_lastMouseTime = now;
                tooltipShown = false;
            } else if (now - m_lastMouseTime > kTooltipDelay) {
                tooltipShown = true;
            }
        } else {
            tooltipShown = false;
        }
    }
    if (tooltipShown != wasShown) {
        if (utoolbox_detail::UToolBoxTip* tip = utoolbox_detail::tipOf(*this)) {
            std::string text;
            int32_t column = -1;
            int32_t row = -1;
            if (tooltipShown && cellAtPoint(m_lastMouse, column, row)) {
                const int32_t index = toolIndex(column, row);
                if (index >= getMin() && index <= getMax())
                    text = toolText(index);
            }
            if (tooltipShown && !text.empty()) {
                UFont font = UScheme::currentScheme().getFont(2);
                UPoint size;
                (void)measureTextBlock(text.c_str(), font, size);
                const URect inner(4, 2, getWidth() - 4, getHeight() - 2);
                if (size.x > inner.getWidth() && inner.getWidth() > 0) {
                    // Cut at the end until it fits; the tooltip never leaves the box.
                    while (text.size() > 1 && size.x > inner.getWidth()) {
                        text.pop_back();
                        (void)measureTextBlock((text + "...").c_str(), font, size);
                    }
                    text += "...";
                }
                tip->setText(text);
                (void)tip->setFrame(tooltipRect(size.x, size.y), false);
                tip->show();
            } else {
                tip->hide();
            }
        }
        updateRect(getSizeRect());
    }
    return 1;
}

bool UToolBox::pressBecomesDrag(platform::Point press)
{
    UViewHost* h = UView::host();
    if (!h)
        return false;
    for (;;) {
        if (h->mouseButtons() == 0)
            return false;
        Orvantide::Point mouse = h->mousePosition();
        (void)screenToLocal(mouse);
        if (std::abs(mouse.x - press.x) > 2 || std::abs(mouse.y - press.y) > 2)
            return true;
        if (!h->trackingStep())
            return false;
    }
}

bool UToolBox::onMouseDown(platform::Point point)
{
    auto keep = Orvantide::IPtr<UToolBox>::share(this);
    (void)UControl::onMouseDown(point);
    if (pressBecomesDrag(point)) {
        auto pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(getValueObject(), this, 0));
        (void)pack->doDragDrop();
    }
    return true;
}
