#include "ui/lists/umatrixview.h"

#include <algorithm>
#include <limits>

#include "files/image/udibitmap.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/control/ucontrol.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uoffscreen.h"
#include "ui/view/uscale.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/lists/umatrixdef.h"
#include "ui/view/uscheme.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_CLASS(UMatrixView, 0)

namespace umatrixview_detail {

constexpr int32_t kMetricRowHeight = 7;
constexpr int32_t kMetricScrollBarWidth = 6;
// The scroll view's own bits of the flag word: bars, header and frames.
constexpr uint64_t kScrollViewFlags = 0x1 | 0x2 | 0x8 | 0x10 | 0x20;

} // namespace umatrixview_detail


UMatrixView::UMatrixView() = default;

UMatrixView::UMatrixView(const URect& frame, uint64_t flags, UMatrixDef* definition, UColumnList* columns,
                         int32_t scrollBarWidth, uint32_t options)
    : UScrollView(frame, (flags & umatrixview_detail::kScrollViewFlags) | ((flags & kHeader) ? uint64_t(kHeaderScrolls) : uint64_t(0)), nullptr),
      m_matrixOptions(options), m_flags(flags)
{
    (void)scrollBarWidth;
    if (m_flags & kGridToBottom)
        m_flags |= kVerticalGrid;
    if (m_flags & kHeader)
        m_flags |= kHeaderScrolls;
    build(columns, definition);
}

UMatrixView::UMatrixView(const UMatrixView& other)
    : UScrollView(other), m_selectionColumn(other.m_selectionColumn), m_matrixOptions(other.m_matrixOptions),
      m_flags(other.m_flags)
{
    build(other.m_columns, nullptr);
    if (other.m_rowScale)
        m_rowScale->setStepSize(other.m_rowScale->getStepSize());
}

UMatrixView::~UMatrixView()
{
    if (m_client)
        m_client->setEditView(nullptr, false, false);
    if (m_definition) {
        m_definition->setMatrixView(nullptr);
        m_definition->releaseReference();
        m_definition = nullptr;
    }
    if (m_rowScale) {
        m_rowScale->removeDependent(this);
        m_rowScale->releaseReference();
        m_rowScale = nullptr;
    }
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
        m_columns = nullptr;
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

void UMatrixView::build(UColumnList* columns, UMatrixDef* definition)
{
    if (columns) {
        columns->addReference();
    } else {
        columns = new UColumnList(3);
        (void)columns->addColumn(100, nullptr, -1, 0, nullptr);
    }
    m_columns = columns;
    m_columns->addDependent(this);
    m_rowScale = new UScale(1.0, 0.0, 1.0);
    m_rowScale->setStepSize(std::max(1, getScheme().getMetric(umatrixview_detail::kMetricRowHeight)));
    m_rowScale->addDependent(this);
    const int32_t width = std::max(m_columns->getTotalWidth(), getDataWidth());
    m_client = new UMatrixClient(URect(0, 0, width, 100), this, (m_flags & kTypeAhead) != 0);
    setContentView(m_client);
    setScrollSteps(1, getRowHeight());
    if (!(m_flags & kCellFocus) && !(m_flags & kMouseSelects))
        m_client->setWantsFocus(false);
    if ((m_flags & kCellFocus) && (!definition || definition->canFocusCell(0, 0))) {
        m_client->focusColumn = 0;
        m_client->focusRow = 0;
    }
    if ((m_flags & kHeader) && !getHeaderView())
        (void)setHeaderView(new UColumnView(URect(0, 0, getWidth(), getHeaderHeight()), m_columns, m_client));
    relayout();
    setMatrixDef(definition);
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
    if (auto* header = castTo<UColumnView>(getHeaderView()))
        header->setColumnList(m_columns);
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

int32_t UMatrixView::getRowHeight() const { return m_rowScale ? m_rowScale->getStepSize() : 1; }

int32_t UMatrixView::rowTop(int32_t row) const
{
    int32_t y = 0;
    if (m_rowScale && m_rowScale->getPosition(row, y))
        return y;
    return row < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

int32_t UMatrixView::rowAt(int32_t y) const
{
    int32_t row = -1;
    if (!m_rowScale || !m_rowScale->indexAt(y, row) || row < 0 || row >= getRowCount())
        return -1;
    return row;
}

void UMatrixView::resizeSelection(int32_t count)
{
    // Dropped rows leave no bits behind for a later growth to find.
    for (int32_t row = count; row < m_rowCount && m_selectedCount > 0; ++row) {
        if (m_selection.test(row)) {
            (void)m_selection.set(row, false);
            --m_selectedCount;
        }
    }
    if (count > 0)
        (void)m_selection.set(count - 1, m_selection.test(count - 1));
}

bool UMatrixView::setRowCount(int32_t count)
{
    if (count < 0 || !m_rowScale)
        return false;
    if (count == m_rowCount)
        return true;
    int32_t bottom = 0;
    if (!m_rowScale->getPosition(count, bottom) || bottom < 0)
        return false;
    int32_t chosen = -1;
    if (count >= 1 && (m_flags & kKeepSelection)) {
        if (m_flags & kDefinitionSelects) {
            bool found = false;
            if (m_client && m_client->focusRow == -1 && m_definition) {
                for (int32_t row = 0; row < count; ++row) {
                    if (m_definition->isRowSelected(row)) {
                        m_client->focusRow = row;
                        found = true;
                        break;
                    }
                }
            }
            if (!found && m_rowCount == 0)
                chosen = 0;
        } else if (m_rowCount == 0) {
            chosen = 0;
        } else if (count < m_rowCount) {
            const int32_t first = getFirstSelectedRow();
            if (first >= count)
                chosen = count - 1;
        }
    }
    resizeSelection(count);
    m_rowCount = count;
    if (chosen >= 0) {
        if (m_client)
            m_client->focusRow = -1;
        selectRow(chosen);
    }
    if (m_client && m_client->focusRow >= count)
        m_client->focusRow = count - 1;
    if (m_client && m_client->anchorRow >= count)
        m_client->anchorRow = -1;
    relayoutIfChanged();
    updateScrollBars();
    invalidate();
    deferChanged(1);
    return true;
}

void UMatrixView::setRowMetric(int32_t height)
{
    if (height <= 0 || !m_rowScale)
        return;
    if (int64_t(height) * int64_t(m_rowCount) > std::numeric_limits<int32_t>::max())
        return;
    m_rowScale->setActive(false);
    m_rowScale->setStepSize(height);
    m_rowScale->setActive(true);
    setScrollSteps(1, getRowHeight());
    relayout();
}

void UMatrixView::setRowLayout(UScale* scale)
{
    if (!scale || scale == m_rowScale)
        return;
    scale->addReference();
    if (m_rowScale) {
        m_rowScale->removeDependent(this);
        m_rowScale->releaseReference();
    }
    m_rowScale = scale;
    m_rowScale->addDependent(this);
}

bool UMatrixView::isRowSelected(int32_t row) const
{
    if (row < 0)
        return false;
    if (m_flags & kDefinitionSelects)
        return row < m_rowCount && m_definition && m_definition->isRowSelected(row);
    return row < m_rowCount && m_selection.test(row);
}

void UMatrixView::selectRow(int32_t row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    if (m_flags & kSingleSelection)
        deselectAll();
    if (m_flags & kDefinitionSelects) {
        if (m_definition)
            (void)m_definition->selectRow(row);
        return;
    }
    if (m_definition && !m_definition->selectRow(row))
        return;
    if (!m_selection.test(row)) {
        if (m_selectedCount == 0 && m_client)
            m_client->anchorRow = row;
        ++m_selectedCount;
        (void)m_selection.set(row, true);
    }
    if (m_client && m_client->focusRow == -1)
        m_client->focusRow = row;
    if (m_client)
        m_client->drawRow(row);
    deferChanged(1);
}

void UMatrixView::deselectRow(int32_t row)
{
    if (row < 0)
        return;
    if (m_flags & kDefinitionSelects) {
        if (m_definition)
            (void)m_definition->deselectRow(row);
        return;
    }
    if (m_definition && !m_definition->deselectRow(row))
        return;
    if (m_selection.test(row)) {
        (void)m_selection.set(row, false);
        --m_selectedCount;
    }
    if (m_client && m_client->anchorRow == row)
        m_client->anchorRow = -1;
    if (m_client && row < m_rowCount)
        m_client->drawRow(row);
    deferChanged(1);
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
    if (m_client && m_client->focusRow >= 0) {
        const int32_t had = m_client->focusRow;
        m_client->focusRow = -1;
        if (had < m_rowCount)
            m_client->drawRow(had);
    }
}

int32_t UMatrixView::getFirstSelectedRow() const
{
    if (!(m_flags & kDefinitionSelects) && m_selectedCount == 0)
        return -1;
    for (int32_t row = 0; row < m_rowCount; ++row)
        if (isRowSelected(row))
            return row;
    return -1;
}

void UMatrixView::showCell(int32_t visibleIndex, int32_t row)
{
    if (m_client)
        m_client->scrollToCell(visibleIndex, row);
}

void UMatrixView::redrawRow(int32_t row)
{
    if (!m_client)
        return;
    if (row == -1) {
        if (UView* clip = getClipView())
            clip->redrawVisible();
        return;
    }
    if (row < 0 || row >= m_rowCount)
        return;
    m_client->drawRow(row);
}

Orvantide::IPtr<UDIBitmap> UMatrixView::createDragImage()
{
    if (!m_client || (m_flags & kDefinitionSelects))
        return {};
    int32_t selected = 0;
    for (int32_t row = 0; row < m_rowCount && selected < kDragImageRows; ++row)
        if (m_selection.test(row))
            ++selected;
    if (selected == 0)
        return {};
    const int32_t width = std::max(1, m_client->getWidth());
    const int32_t height = getRowHeight();
    auto bitmap = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, selected * height), 32, nullptr));
    if (!bitmap->createPixelBlock(32, nullptr))
        return {};
    UOffscreen offscreen(bitmap.get());
    if (!offscreen.isValid())
        return {};
    UDrawPort port(&offscreen, platform::Point{0, 0}, platform::Rect{0, 0, width, selected * height});
    int32_t y = 0;
    for (int32_t row = 0; row < m_rowCount && y + height <= selected * height; ++row) {
        if (!m_selection.test(row))
            continue;
        if (m_definition)
            (void)m_definition->drawCell(port, URect(0, y, width, y + height), 0, row);
        y += height;
    }
    return bitmap;
}

int32_t UMatrixView::getFocusRow() const { return m_client ? m_client->focusRow : -1; }
int32_t UMatrixView::getFocusColumn() const { return m_client ? m_client->focusColumn : -1; }

void UMatrixView::setFocusAndAnchorRow(int32_t row)
{
    if (m_client)
        m_client->focusRow = m_client->anchorRow = row;
}

void UMatrixView::setFocusColumn(int32_t column)
{
    if (m_client)
        m_client->focusColumn = column;
}

void UMatrixView::setEditView(UControl* editor, bool focus)
{
    if (m_client)
        m_client->setEditView(editor, focus);
    else if (editor)
        editor->releaseReference();
}

UView* UMatrixView::getEditView() const { return m_client ? m_client->getEditView() : nullptr; }

void UMatrixView::editCellText(const URect& cell, const char* text, CmObject* target, int32_t tag, uint32_t options)
{
    if (m_client)
        m_client->editCellText(cell, text, target, tag, options);
}

int32_t UMatrixView::getDataWidth() const
{
    int32_t width = getWidth();
    if (m_flags & kVerticalBar)
        width -= getScheme().getMetric(umatrixview_detail::kMetricScrollBarWidth);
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
    const int32_t rowsBottom = rowTop(m_rowCount);
    const int32_t inner = getClipRect().getHeight() - getRowHeight();
    const int32_t height = std::max(rowsBottom, inner);
    rect.right = rect.left + width;
    // The content may sit scrolled far up: its bottom is kept inside the coordinates.
    rect.bottom = static_cast<int32_t>(
        std::min<int64_t>(int64_t(rect.top) + height, std::numeric_limits<int32_t>::max()));
    return rect;
}

bool UMatrixView::relayoutIfChanged()
{
    if (!m_client)
        return false;
    const URect wanted = getDataRect();
    if (wanted == m_client->getFrame())
        return false;
    (void)m_client->setFrame(wanted, false);
    updateScrollBars();
    return true;
}

void UMatrixView::relayout()
{
    if (!m_client)
        return;
    (void)relayoutIfChanged();
    updateScrollBars();
    m_client->invalidate();
}

bool UMatrixView::cellRect(int32_t visibleIndex, int32_t row, URect& rect) const
{
    return m_client ? m_client->cellRect(visibleIndex, row, rect) : (rect = URect(), false);
}

bool UMatrixView::cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row) const
{
    URect cell;
    if (m_client && m_client->cellAt(point, column, row, cell))
        return true;
    column = -1;
    row = -1;
    return false;
}

bool UMatrixView::cellAtWindowPoint(const Orvantide::Point& point, int32_t& column, int32_t& row) const
{
    column = -1;
    row = -1;
    if (!m_client)
        return false;
    Orvantide::Point origin;
    m_client->addOffset(origin);
    const Orvantide::Point local{point.x - origin.x, point.y - origin.y};
    if (!m_client->getSizeRect().pointInside(local))
        return false;
    return cellAt(local, column, row);
}

void UMatrixView::update(CmObject* sender, int32_t message)
{
    const bool fromColumns = sender && sender == m_columns;
    if (fromColumns || (sender && sender == m_rowScale)) {
        if (fromColumns && (m_columns->getFlags() & UColumnList::kSortingChanged) && m_definition)
            m_definition->update(sender, message);
        if (m_rowScale && sender == m_rowScale)
            setScrollSteps(1, getRowHeight());
        WindowUpdateLock lock(isShown() ? this : nullptr, false);
        (void)relayoutIfChanged();
        if (!m_client)
            return;
        if (m_flags & kRepaintThroughWindow)
            m_client->invalidate();
        else
            m_client->update(sender, message);
        return;
    }
    UScrollView::update(sender, message);
    if (m_definition)
        m_definition->update(sender, message);
}

void UMatrixView::setTitle(const char* title)
{
    if (getHeaderView() && m_columns && m_columns->getCount() == 1) {
        if (UColumn* column = m_columns->getColumn(0)) {
            column->title = title ? title : "";
            getHeaderView()->invalidate();
        }
    }
    UScrollView::setTitle(title);
}

void UMatrixView::resizeSubviews(const URect& oldBounds)
{
    UScrollView::resizeSubviews(oldBounds);
    if (relayoutIfChanged() && getClipView())
        getClipView()->invalidate();
}
