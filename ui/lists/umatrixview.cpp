#include "ui/lists/umatrixview.h"

#include <algorithm>

#include "foundation/graphics/ufont.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/udrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixdef.h"
#include "ui/view/uscheme.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_CLASS(UMatrixClient, 0)
CM_REGISTER_CLASS(UMatrixView, 0)

namespace umatrixview_detail {

constexpr int32_t kMetricRowHeight = 7;
constexpr int32_t kMetricScrollBarWidth = 6;
constexpr int32_t kFontList = 9;
constexpr int32_t kBrushList = 28;
constexpr int32_t kBrushSelection = 30;
constexpr int32_t kColorSelectedText = 31;
constexpr int32_t kBrushStripe = 29;
// The scroll view's own bits of the flag word: bars and frames.
constexpr uint64_t kScrollViewFlags = 0x1 | 0x2 | 0x10 | 0x20;

platform::Rect toPlatform(const URect& rect) { return {rect.left, rect.top, rect.getWidth(), rect.getHeight()}; }

} // namespace umatrixview_detail

using namespace umatrixview_detail;

// --- the content view

UMatrixClient::UMatrixClient(const URect& frame, UMatrixView* matrix) : UView(frame, nullptr), m_matrix(matrix) {}

void UMatrixClient::draw(UDrawPort& port, const platform::Rect& update)
{
    const UScheme& scheme = getScheme();
    port.setFill(scheme.getBrush(kBrushList));
    port.fillRect(update);
    if (!m_matrix)
        return;
    const int32_t height = m_matrix->getRowHeight();
    const int32_t rows = m_matrix->getRowCount();
    if (height <= 0 || rows <= 0)
        return;
    const int32_t first = std::max(0, update.y / height);
    const int32_t last = std::min(rows - 1, (update.y + update.height - 1) / height);
    UMatrixDef* definition = m_matrix->getMatrixDef();
    const UColumnList* columns = m_matrix->getColumnList();
    const int32_t visibleColumns = columns ? columns->getVisibleCount() : 0;
    platform::Rect saved;
    port.getClip(saved);
    for (int32_t row = first; row <= last; ++row) {
        const URect rowRect(0, row * height, getWidth(), (row + 1) * height);
        const bool selected = m_matrix->isRowSelected(row);
        if (selected) {
            if (!definition || !definition->drawRowSelection(port, rowRect, row)) {
                port.setFill(scheme.getBrush(kBrushSelection));
                port.fillRect(toPlatform(rowRect));
            }
        } else if ((m_matrix->getMatrixOptions() & UMatrixView::kStripedRows) && (row & 1)) {
            port.setFill(scheme.getBrush(kBrushStripe));
            port.fillRect(toPlatform(rowRect));
        }
        if (!definition)
            continue;
        for (int32_t n = 0; n < visibleColumns; ++n) {
            URect cell;
            if (!m_matrix->cellRect(n, row, cell))
                continue;
            const platform::Rect clip = toPlatform(cell).intersected(saved);
            if (clip.width <= 0 || clip.height <= 0)
                continue;
            UFont font = scheme.getFont(kFontList);
            if (selected)
                font.setColor(udraw::fromPlatform(scheme.getColor(kColorSelectedText)));
            font.setTextMode(0);
            port.setFont(font);
            (void)port.clipRect(clip);
            (void)definition->drawCell(port, cell, columns->getVisibleColumnId(n), row);
        }
        (void)port.clipRect(saved);
    }
}

bool UMatrixClient::onMouseDown(platform::Point point)
{
    if (!m_matrix)
        return false;
    UMatrixDef* definition = m_matrix->getMatrixDef();
    int32_t column = -1;
    int32_t row = -1;
    if (!m_matrix->cellAt({point.x, point.y}, column, row)) {
        if (definition)
            (void)definition->cellEntered(-1, -1, false);
        return true;
    }
    if (m_matrix->getFlags() & UMatrixView::kMouseSelects)
        m_matrix->selectRow(row);
    if (definition) {
        (void)definition->cellEntered(row, column, true);
        URect cell;
        (void)m_matrix->cellRect(m_matrix->getColumnList()->getVisibleIndex(column), row, cell);
        (void)definition->onCellClick(cell, column, row, false);
    }
    return true;
}

// --- the table

UMatrixView::UMatrixView() = default;

UMatrixView::UMatrixView(const URect& frame, uint64_t flags, UMatrixDef* definition, UColumnList* columns,
                         int32_t scrollBarWidth, uint32_t options)
    : UScrollView(frame, flags & kScrollViewFlags, nullptr), m_flags(flags), m_matrixOptions(options)
{
    (void)scrollBarWidth;
    m_rowHeight = std::max(1, getScheme().getMetric(kMetricRowHeight));
    build(columns);
    setMatrixDef(definition);
}

UMatrixView::UMatrixView(const UMatrixView& other)
    : UScrollView(other), m_flags(other.m_flags), m_matrixOptions(other.m_matrixOptions), m_rowHeight(other.m_rowHeight)
{
    build(other.m_columns);
}

UMatrixView::~UMatrixView()
{
    if (m_definition) {
        m_definition->setMatrixView(nullptr);
        m_definition->releaseReference();
    }
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
    }
}

void UMatrixView::build(UColumnList* columns)
{
    if (columns) {
        columns->addReference();
    } else {
        columns = new UColumnList(3);
        (void)columns->addColumn(100, nullptr, -1, 0, nullptr);
    }
    m_columns = columns;
    m_columns->addDependent(this);
    m_client = new UMatrixClient(URect(0, 0, std::max(m_columns->getTotalWidth(), getDataWidth()), 100), this);
    setContentView(m_client);
    setScrollSteps(1, m_rowHeight);
    relayout();
}

int32_t UMatrixView::getColumnCount() const { return m_columns ? m_columns->getCount() : 0; }

void UMatrixView::setColumnList(UColumnList* columns)
{
    if (!columns || columns == m_columns)
        return;
    columns->addReference();
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
    }
    m_columns = columns;
    m_columns->addDependent(this);
    update(m_columns, 1);
}

void UMatrixView::setMatrixDef(UMatrixDef* definition)
{
    if (!definition || definition == m_definition)
        return;
    if (m_definition) {
        m_definition->setMatrixView(nullptr);
        m_definition->releaseReference();
    }
    m_definition = definition;
    m_definition->setMatrixView(this);
}

void UMatrixView::setRowCount(int32_t count)
{
    if (count < 0 || count == m_rowCount)
        return;
    const int32_t before = getFirstSelectedRow();
    m_rowCount = count;
    m_selection.resize(static_cast<size_t>(count), false);
    if ((m_flags & kKeepSelection) && count > 0 && getFirstSelectedRow() < 0)
        selectRow(before >= count ? count - 1 : 0);
    relayout();
}

void UMatrixView::setRowMetric(int32_t height)
{
    if (height <= 0)
        return;
    m_rowHeight = height;
    setScrollSteps(1, m_rowHeight);
    relayout();
}

bool UMatrixView::isRowSelected(int32_t row) const
{
    if (row < 0 || row >= m_rowCount)
        return false;
    if (m_flags & kDefinitionSelects)
        return m_definition && m_definition->isRowSelected(row);
    return static_cast<size_t>(row) < m_selection.size() && m_selection[static_cast<size_t>(row)];
}

void UMatrixView::setSelectedBit(int32_t row, bool selected)
{
    if (!(m_flags & kDefinitionSelects) && static_cast<size_t>(row) < m_selection.size())
        m_selection[static_cast<size_t>(row)] = selected;
    redrawRow(row);
}

void UMatrixView::selectRow(int32_t row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    if (m_flags & kSingleSelection)
        for (int32_t other = 0; other < m_rowCount; ++other)
            if (other != row && isRowSelected(other))
                deselectRow(other);
    if (m_definition && !m_definition->selectRow(row))
        return;
    setSelectedBit(row, true);
}

void UMatrixView::deselectRow(int32_t row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    if (m_definition && !m_definition->deselectRow(row))
        return;
    setSelectedBit(row, false);
}

void UMatrixView::selectAll()
{
    WindowUpdateLock lock(this, false);
    for (int32_t row = 0; row < m_rowCount; ++row)
        if (!isRowSelected(row))
            selectRow(row);
}

void UMatrixView::deselectAll()
{
    WindowUpdateLock lock(this, false);
    for (int32_t row = 0; row < m_rowCount; ++row)
        if (isRowSelected(row))
            deselectRow(row);
}

int32_t UMatrixView::getFirstSelectedRow() const
{
    for (int32_t row = 0; row < m_rowCount; ++row)
        if (isRowSelected(row))
            return row;
    return -1;
}

void UMatrixView::redrawRow(int32_t row)
{
    if (!m_client)
        return;
    if (row == -1) {
        (void)m_client->updateRect(m_client->getSizeRect());
        return;
    }
    if (row < 0 || row >= m_rowCount)
        return;
    (void)m_client->updateRect(URect(0, row * m_rowHeight, m_client->getWidth(), (row + 1) * m_rowHeight));
}

int32_t UMatrixView::getDataWidth() const
{
    int32_t width = getWidth();
    if (m_flags & kVerticalBar)
        width -= getScheme().getMetric(kMetricScrollBarWidth);
    return std::max(width, 0);
}

bool UMatrixView::lastColumnFills() const
{
    return (m_flags & kLastColumnFills) || (m_columns && m_columns->getVisibleCount() == 1);
}

URect UMatrixView::getDataRect() const
{
    URect rect = m_client ? m_client->getFrame() : URect();
    const int32_t width = std::max(m_columns ? m_columns->getTotalWidth() : 0, getDataWidth());
    const int32_t height = std::max(m_rowCount * m_rowHeight, getClipRect().getHeight());
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

void UMatrixView::relayout()
{
    if (!m_client)
        return;
    const URect wanted = getDataRect();
    if (wanted != m_client->getFrame())
        (void)m_client->setFrame(wanted, false);
    updateScrollBars();
    m_client->invalidate();
}

bool UMatrixView::cellRect(int32_t visibleIndex, int32_t row, URect& rect) const
{
    rect = URect();
    if (!m_columns || !m_client)
        return false;
    const int32_t contentWidth = m_client->getWidth();
    int32_t left = 0;
    int32_t right = 0;
    if (!m_columns->getVisibleExtent(visibleIndex, left, right)) {
        const int32_t end = m_columns->getTotalWidth();
        rect = URect(end, row * m_rowHeight, end, (row + 1) * m_rowHeight);
        return false;
    }
    if (lastColumnFills() && visibleIndex == m_columns->getVisibleCount() - 1)
        right = std::max(right, contentWidth);
    right = std::min(right, contentWidth);
    if (right < left)
        return false;
    rect = URect(left, row * m_rowHeight, right, (row + 1) * m_rowHeight);
    return true;
}

bool UMatrixView::cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row) const
{
    column = -1;
    row = -1;
    if (!m_columns || point.y < 0 || m_rowHeight <= 0 || point.y / m_rowHeight >= m_rowCount)
        return false;
    int32_t index = m_columns->getVisibleIndexAt(point.x);
    if (index < 0 && lastColumnFills() && point.x >= 0 && m_client && point.x < m_client->getWidth())
        index = m_columns->getVisibleCount() - 1;
    if (index < 0)
        return false;
    column = m_columns->getVisibleColumnId(index);
    row = point.y / m_rowHeight;
    return true;
}

void UMatrixView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_columns) {
        WindowUpdateLock lock(this, false);
        relayout();
        return;
    }
    UScrollView::update(sender, message);
}

void UMatrixView::resizeSubviews(const URect& oldBounds)
{
    UScrollView::resizeSubviews(oldBounds);
    if (m_client && getDataRect() != m_client->getFrame())
        relayout();
}
