#include "ui/lists/ucolumnview.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_CLASS(UColumnView, 0)

namespace ucolumnview_detail {

// The scheme's header text font.
constexpr int32_t kHeaderFont = 11;
// What a header cell's title keeps clear of the cell's right edge.
constexpr int32_t kTitleInset = 5;

platform::Rect cellRect(int32_t left, int32_t right, int32_t height)
{
    return {left, 0, right - left, height};
}

} // namespace ucolumnview_detail

UColumnView::UColumnView() : m_font(UScheme::currentScheme().getFont(ucolumnview_detail::kHeaderFont)) {}

UColumnView::UColumnView(const URect& frame, UColumnList* columns, UView* contentView)
    : UView(frame, nullptr), m_font(UScheme::currentScheme().getFont(ucolumnview_detail::kHeaderFont))
{
    attach(columns, contentView);
}

UColumnView::UColumnView(const UColumnView& other) : UView(other), m_font(other.m_font)
{
    attach(other.m_columns, other.m_contentView);
}

void UColumnView::attach(UColumnList* columns, UView* contentView)
{
    if (columns) {
        columns->addReference();
        columns->addDependent(this);
        m_columns = columns;
    }
    if (contentView) {
        contentView->addReference();
        contentView->addDependent(this);
        m_contentView = contentView;
    }
}

UColumnView::~UColumnView()
{
    if (m_columns && !m_setupName.empty())
        (void)FDefaultPool::global().setObject(UColumnList::kSetupSetName, m_setupName.c_str(), m_columns->makeSetup(), 0);
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
        m_columns = nullptr;
    }
    if (m_contentView) {
        m_contentView->removeDependent(this);
        m_contentView->releaseReference();
        m_contentView = nullptr;
    }
}

void UColumnView::setColumnList(UColumnList* columns)
{
    if (columns == m_columns)
        return;
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
        m_columns = nullptr;
    }
    m_resizeColumn = nullptr;
    m_pressColumn = nullptr;
    attach(columns, nullptr);
    if (getParent())
        refresh();
}

void UColumnView::setSetupName(const char* name)
{
    m_setupName = name ? name : "";
    if (m_setupName.empty() || !m_columns)
        return;
    CmObject* stored = FDefaultPool::global().getObject(UColumnList::kSetupSetName, m_setupName.c_str(),
                                                         FAttributes::kClassName, 0);
    (void)m_columns->applySetup(stored);
}

void UColumnView::refresh()
{
    invalidate();
    if (!drawsDeferred() && isShown())
        (void)updateRect(getSizeRect());
}

void UColumnView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_columns) {
        refresh();
        return;
    }
    if (sender && sender == m_contentView && message == 11)
        followContentWidth();
}

void UColumnView::followContentWidth()
{
    int32_t width = m_contentView->getFrame().getWidth();
    if (!m_columns || m_columns->getVisibleCount() < 2)
        width += 30;
    const URect& frame = getFrame();
    if (frame.getWidth() != width)
        (void)setFrame(URect(frame.left, frame.top, frame.left + width, frame.bottom), true);
}

int32_t UColumnView::notify(FMessage& message)
{
    (void)message;
    return 0;
}

void UColumnView::draw(UDrawPort& port, const platform::Rect& update)
{
    UScheme& scheme = getScheme();
    const int32_t width = getFrame().getWidth();
    const int32_t height = getFrame().getHeight();
    port.setFill(getViewColor());
    port.fillRect(update);
    port.setFont(m_font);
    const int32_t visible = m_columns ? m_columns->getVisibleCount() : 0;
    if (visible <= 1) {
        const platform::Rect whole = ucolumnview_detail::cellRect(0, width, height);
        scheme.drawHeaderCell(port, whole, false);
        if (const UColumn* column = visible == 1 ? m_columns->getVisibleColumn(0) : nullptr)
            scheme.drawHeaderText(port, {0, 0, width - ucolumnview_detail::kTitleInset, height}, column->title);
        return;
    }
    const bool sortable = (m_columns->getFlags() & UColumnList::kSortable) != 0;
    int32_t x = 0;
    for (int32_t n = 0; n < visible; ++n) {
        const UColumn* column = m_columns->getVisibleColumn(n);
        const platform::Rect cell = ucolumnview_detail::cellRect(x, x + column->width, height);
        scheme.drawHeaderCell(port, cell, false);
        int32_t titleLeft = x;
        if (sortable && column->number == m_columns->getSortingColumn()) {
            const int32_t quarter = height / 4;
            const platform::Rect arrow{x + quarter, quarter, height - 2 * quarter, height - 2 * quarter};
            scheme.drawSortIndicator(port, arrow, m_columns->isDescending());
            titleLeft = x + height;
        }
        const int32_t titleRight = x + column->width - ucolumnview_detail::kTitleInset;
        if (titleRight > titleLeft)
            scheme.drawHeaderText(port, {titleLeft, 0, titleRight - titleLeft, height}, column->title);
        x += column->width;
        if (x > width)
            break;
    }
    if (x < width)
        scheme.drawHeaderCell(port, ucolumnview_detail::cellRect(x, width, height), false);
    if (m_dragColumn) {
        // The dragged header, framed, where the pointer took it.
        int32_t left = 0;
        int32_t right = 0;
        if (m_columns->getColumnExtentById(m_dragColumn->number, left, right)) {
            const platform::Rect image{left + m_dragOffset, 0, right - left, height};
            port.setFill(getViewColor());
            port.fillRect(image);
            scheme.drawHeaderText(port, {image.x, 0, image.width - ucolumnview_detail::kTitleInset, height},
                                  m_dragColumn->title);
            const platform::Color frameColor = platform::rgb(0, 0, 0);
            port.frameRect(image, frameColor);
            port.frameRect({image.x + 1, 1, image.width - 2, height - 2}, frameColor);
        }
    }
}

void UColumnView::showCursor(int32_t identifier)
{
    if (identifier == m_cursorShown)
        return;
    m_cursorShown = identifier;
    if (UViewHost* host = UView::host()) {
        UCursor* cursor = UCursor::get(identifier);
        host->setCursor(this, cursor);
        if (cursor)
            cursor->releaseReference();
    }
}

bool UColumnView::onMouseMove(platform::Point point)
{
    if (m_tracking & 0x1)
        return true;
    m_resizeColumn = nullptr;
    m_pressColumn = nullptr;
    UColumn* under = nullptr;
    const int32_t visible = m_columns ? m_columns->getVisibleCount() : 0;
    if (visible <= 1) {
        under = visible == 1 ? m_columns->getVisibleColumn(0) : nullptr;
    } else {
        const uint32_t listFlags = m_columns->getFlags();
        int32_t left = 0;
        for (int32_t n = 0; n < visible; ++n) {
            UColumn* column = m_columns->getVisibleColumn(n);
            const int32_t right = left + column->width;
            if (point.x >= left && point.x < right)
                under = column;
            if ((listFlags & UColumnList::kResizableColumns) && std::abs(point.x - right) <= kEdgeGrip &&
                !(column->flags & UColumn::kFixedWidth)) {
                m_resizeColumn = column;
            } else if ((((listFlags & UColumnList::kMovableColumns) && column->isMovable()) ||
                        ((listFlags & UColumnList::kSortable) && (column->flags & UColumn::kSortable))) &&
                       point.x > left && point.x < right) {
                m_pressColumn = column;
            }
            if (right + kEdgeGrip > point.x)
                break;
            left = right;
        }
    }
    if (m_resizeColumn)
        showCursor(kResizeCursor);
    else if (m_pressColumn && m_pressColumn->isMovable() && (m_columns->getFlags() & UColumnList::kMovableColumns))
        showCursor(kMoveCursor);
    else
        showCursor(0);
    m_tip.clear();
    if (under) {
        if (under->tip.empty()) {
            m_tip = under->title;
        } else {
            const char* tip = FTranslationTable::instance().translate(under->tip.c_str());
            m_tip = under->title + " (" + (tip ? tip : under->tip.c_str()) + ")";
        }
    }
    setTooltip(m_tip.c_str());
    return true;
}

bool UColumnView::updateCursor(platform::Point point)
{
    (void)onMouseMove(point);
    return true;
}

bool UColumnView::onMouseLeave(platform::Point point)
{
    (void)point;
    if (m_tracking & 0x1)
        return true;
    if (m_resizeColumn || m_pressColumn)
        showCursor(0);
    m_resizeColumn = nullptr;
    m_pressColumn = nullptr;
    return true;
}

void UColumnView::getTooltip(std::string& out, const Orvantide::Point& where)
{
    (void)onMouseMove({where.x, where.y});
    out = m_tip;
}

bool UColumnView::isDoubleClick()
{
    UController* controller = UController::instance();
    return controller && controller->isDoubleClick();
}

void UColumnView::deliverNow()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges(m_columns);
}

bool UColumnView::onMouseDown(platform::Point point)
{
    if (!m_columns)
        return false;
    (void)onMouseMove(point);
    // The list may change under the press: hold it for the press's duration.
    Orvantide::IPtr<UColumnList> held = Orvantide::IPtr<UColumnList>::share(m_columns);
    m_tracking |= 0x1;
    if (m_resizeColumn) {
        if (isDoubleClick())
            autoSize(*m_resizeColumn);
        else
            resizeDrag(*m_resizeColumn, point);
    } else if ((m_columns->getFlags() & (UColumnList::kMovableColumns | UColumnList::kSortable)) &&
               m_columns->getCount() > 1 && m_pressColumn) {
        columnPress(*m_pressColumn, point);
    }
    m_tracking &= static_cast<uint8_t>(~0x1);
    return true;
}

void UColumnView::autoSize(UColumn& column)
{
    IColumnWidth* source = m_columns->getWidthSource();
    if (!source)
        return;
    const int32_t wanted = std::max(column.minWidth, source->getPreferredColumnWidth(column.number) +
                                                         2 * getScheme().getMetric(0));
    if (wanted == column.width)
        return;
    column.width = wanted;
    {
        WindowUpdateLock lock(this, true);
        m_columns->changed(1);
        deliverNow();
    }
    refresh();
}

void UColumnView::resizeDrag(UColumn& column, platform::Point start)
{
    UViewHost* host = UView::host();
    const int32_t startWidth = column.width;
    const int32_t id = column.number;
    do {
        Orvantide::Point mouse{start.x, start.y};
        if (host)
            (void)getMousePosition(mouse);
        const int32_t width = std::max(column.minWidth, startWidth + (mouse.x - start.x));
        if (width != column.width && m_columns->setColumnWidth(id, width))
            deliverNow();
    } while (host && host->mouseButtons() != 0 && host->trackingStep());
}

void UColumnView::columnPress(UColumn& column, platform::Point start)
{
    UViewHost* host = UView::host();
    const uint32_t listFlags = m_columns->getFlags();
    const bool movable = (listFlags & UColumnList::kMovableColumns) && column.isMovable();
    const bool sortable = (listFlags & UColumnList::kSortable) && (column.flags & UColumn::kSortable);
    bool dragged = false;
    int32_t offset = 0;
    do {
        Orvantide::Point mouse{start.x, start.y};
        if (host)
            (void)getMousePosition(mouse);
        if (std::abs(mouse.x - start.x) > kDragThreshold || std::abs(mouse.y - start.y) > kDragThreshold)
            dragged = true;
        if (dragged && movable && offset != mouse.x - start.x) {
            offset = mouse.x - start.x;
            m_dragColumn = &column;
            m_dragOffset = offset;
            refresh();
        }
    } while (host && host->mouseButtons() != 0 && host->trackingStep());
    m_dragColumn = nullptr;
    m_dragOffset = 0;

    if (sortable && !dragged) {
        uint32_t markers = UColumnList::kSortingChanged;
        if (column.number == m_columns->getSortingColumn()) {
            m_columns->setDescending(!m_columns->isDescending());
            markers |= UColumnList::kDirectionToggled;
        } else {
            m_columns->setSortingColumn(column.number);
            m_columns->setDescending(false);
        }
        m_columns->announce(markers);
        return;
    }
    if (!movable || !dragged) {
        refresh();
        return;
    }
    if (offset == 0) {
        refresh();
        return;
    }
    const int32_t from = m_columns->getPosition(&column);
    int32_t left = 0;
    int32_t right = 0;
    if (from < 0 || !m_columns->getColumnExtent(from, left, right))
        return;
    const int32_t edge = left + offset;
    int32_t target = 0;
    int32_t accumulated = 0;
    for (int32_t i = 0; i < m_columns->getCount(); ++i) {
        const UColumn* other = m_columns->getColumn(i);
        if (other->isVisible())
            accumulated += other->width;
        if (accumulated > edge)
            break;
        ++target;
    }
    if (from < target)
        --target;
    if (!m_columns->moveColumn(from, target))
        refresh();
}
