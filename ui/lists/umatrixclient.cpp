#include "ui/lists/umatrixclient.h"

#include <algorithm>
#include <limits>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uintvalue.h"
#include "project/gaction.h"
#include "ui/control/uscrollview.h"
#include "ui/control/utextedit.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/view/uscale.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixdef.h"
#include "ui/lists/umatrixview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/upopupwindow.h"

CM_REGISTER_CLASS(UMatrixClient, 0)

namespace umatrixclient_detail {

// The scheme colours of the colour table, in its order.
constexpr int32_t kSchemeColors[UMatrixClient::kColorCount] = {28, 29, 30, 31, 29, 8, 7, 24, 8};
// Standard colour table entries for the focus mark: with focus when the focus colour equals the
// selection's, and without focus.
constexpr int32_t kFocusEntryOnSelection = 12;
constexpr int32_t kFocusEntryInactive = 15;
constexpr uint32_t kRightButton = 4;
constexpr uint64_t kKeepEditorOnMove = 0x4000;
// Change code of a size notice: it leaves an editor in place.
constexpr int32_t kSizeChanged = 11;

int32_t g_savedFocusHeight = -1;

platform::Rect toPlatformRect(const URect& rect) { return {rect.left, rect.top, rect.getWidth(), rect.getHeight()}; }

bool isNavigationKey(uint8_t key)
{
    switch (key) {
    case UKeyCode::kTab:
    case UKeyCode::kEnd:
    case UKeyCode::kHome:
    case UKeyCode::kUp:
    case UKeyCode::kDown:
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown: return true;
    default: return false;
    }
}

} // namespace umatrixclient_detail


int32_t UMatrixClient::savedFocusHeight() { return umatrixclient_detail::g_savedFocusHeight; }
void UMatrixClient::setSavedFocusHeight(int32_t y) { umatrixclient_detail::g_savedFocusHeight = y; }

UMatrixClient::UMatrixClient(const URect& frame, UMatrixView* owner, bool typeAhead)
    : UView(frame, nullptr), m_owner(owner)
{
    setWantsFocus(true);
    initColors();
    if (typeAhead)
        m_typeAhead = Orvantide::IPtr<UKeySelector>::adopt(new UKeySelector(this));
    umatrixclient_detail::g_savedFocusHeight = -1;
}

UMatrixClient::UMatrixClient(const UMatrixClient& other)
    : UView(other), IKeySelectorSource(), focusRow(other.focusRow), focusColumn(other.focusColumn),
      anchorRow(other.anchorRow), m_owner(other.m_owner)
{
    for (int32_t i = 0; i < kColorCount; ++i)
        m_colors[i] = other.m_colors[i];
    if (other.m_typeAhead)
        m_typeAhead = Orvantide::IPtr<UKeySelector>::adopt(new UKeySelector(this));
}

UMatrixClient::~UMatrixClient()
{
    setEditView(nullptr, false, false);
    m_typeAhead = nullptr;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

void UMatrixClient::initColors()
{
    const UScheme& scheme = getScheme();
    for (int32_t i = 0; i < kColorCount; ++i)
        m_colors[i] = udraw::fromPlatform(scheme.getColor(umatrixclient_detail::kSchemeColors[i]));
}

void UMatrixClient::setColor(int32_t index, const UColor& color)
{
    if (index >= 0 && index < kColorCount)
        m_colors[index] = color;
}

UColor UMatrixClient::getColor(int32_t index) const
{
    return index >= 0 && index < kColorCount ? m_colors[index] : UColor();
}

platform::Color UMatrixClient::color(int32_t index) const { return udraw::toPlatform(getColor(index)); }

uint32_t UMatrixClient::modifiers() const { return UView::host() ? UView::host()->modifiers() : 0u; }

bool UMatrixClient::hasKeyFocus() const { return hasFocus(); }

int32_t UMatrixClient::visibleColumnCount() const
{
    const UColumnList* columns = m_owner ? m_owner->getColumnList() : nullptr;
    return columns ? columns->getVisibleCount() : 0;
}

int32_t UMatrixClient::visibleIndexOf(int32_t column) const
{
    const UColumnList* columns = m_owner ? m_owner->getColumnList() : nullptr;
    return columns ? columns->getVisibleIndex(column) : -1;
}

int32_t UMatrixClient::columnIdAt(int32_t visibleIndex) const
{
    const UColumnList* columns = m_owner ? m_owner->getColumnList() : nullptr;
    return columns ? columns->getVisibleColumnId(visibleIndex) : -1;
}

void UMatrixClient::clampFocusRow()
{
    if (!m_owner)
        return;
    const int32_t rows = m_owner->getRowCount();
    if (focusRow > rows - 1)
        focusRow = rows - 1;
    if ((m_owner->getMatrixOptions() & UMatrixView::kToggleMode) && focusRow == -1 && rows > 0)
        focusRow = 0;
}

// --- geometry

bool UMatrixClient::cellRect(int32_t visibleIndex, int32_t row, URect& rect) const
{
    rect = URect();
    const UColumnList* columns = m_owner ? m_owner->getColumnList() : nullptr;
    if (!columns)
        return false;
    const int32_t top = m_owner->rowTop(row);
    const int32_t bottom = m_owner->rowTop(row + 1);
    const int32_t count = columns->getVisibleCount();
    int32_t left = 0;
    for (int32_t n = 0; n < count && n < visibleIndex; ++n)
        left += columns->getVisibleColumn(n)->width;
    if (visibleIndex < 0 || visibleIndex >= count) {
        rect = URect(left, top, left, bottom);
        return false;
    }
    int32_t right = left + columns->getVisibleColumn(visibleIndex)->width;
    if (visibleIndex == count - 1 && m_owner->lastColumnFills())
        right = getWidth();
    right = std::min(right, std::max(getWidth(), left));
    if (right < left)
        return false;
    rect = URect(left, top, right, bottom);
    return true;
}

bool UMatrixClient::cellAt(const Orvantide::Point& point, int32_t& column, int32_t& row, URect& cell) const
{
    cell = URect();
    const UColumnList* columns = m_owner ? m_owner->getColumnList() : nullptr;
    if (!columns || m_owner->getRowCount() <= 0)
        return false;
    const int32_t hit = m_owner->rowAt(point.y);
    if (hit < 0)
        return false;
    const int32_t count = columns->getVisibleCount();
    for (int32_t n = 0; n < count; ++n) {
        URect rect;
        if (!cellRect(n, hit, rect))
            break;
        if (rect.right > point.x) {
            column = columns->getVisibleColumnId(n);
            row = hit;
            cell = rect;
            return true;
        }
    }
    column = 0;
    row = 0;
    return false;
}

void UMatrixClient::scrollToCell(int32_t visibleIndex, int32_t row)
{
    URect rect;
    if (visibleIndex < 0)
        rect = URect(0, m_owner->rowTop(row), 0, m_owner->rowTop(row + 1));
    else
        (void)cellRect(visibleIndex, row, rect);
    (void)makeRectVisible(rect, false);
}

bool UMatrixClient::visibleRowRect(int32_t row, URect& rect) const
{
    rect = URect(0, m_owner->rowTop(row), getWidth(), m_owner->rowTop(row + 1));
    const URect& frame = getFrame();
    const UView* clip = getParent();
    if (!clip)
        return true;
    const URect shown(-frame.left, -frame.top, -frame.left + clip->getWidth(), -frame.top + clip->getHeight());
    return rect.top < shown.bottom && rect.bottom > shown.top;
}

// --- drawing

void UMatrixClient::paintRowBody(UDrawPort& port, int32_t row, const URect& rowArea, const platform::Rect& area,
                                 bool cellGrid)
{
    UMatrixDef* definition = m_owner->getMatrixDef();
    const UColumnList* columns = m_owner->getColumnList();
    const uint64_t flags = m_owner->getFlags();
    const uint32_t options = m_owner->getMatrixOptions();
    const bool selected = m_owner->isRowSelected(row);
    if (!columns)
        return;
    const UScheme& scheme = getScheme();
    const int32_t count = columns->getVisibleCount();
    const bool fills = m_owner->lastColumnFills();
    const bool sortHighlight = (options & UMatrixView::kHighlightSortColumn) && (columns->getFlags() & UColumnList::kSortable);
    const int32_t sortColumn = std::max(0, columns->getSortingColumn());
    const bool focusShown = !m_editView && (flags & UMatrixView::kCellFocus) && row == focusRow &&
                            (hasKeyFocus() || (flags & UMatrixView::kFocusAlwaysMarked));
    platform::Rect saved;
    port.getClip(saved);
    int32_t x = 0;
    for (int32_t n = 0; n < count; ++n) {
        const UColumn* column = columns->getVisibleColumn(n);
        const int32_t left = x;
        x += column->width;
        if (left >= area.right())
            break;
        const bool last = n == count - 1;
        int32_t right = left + column->width - ((flags & UMatrixView::kHorizontalGrid) ? 1 : 0);
        if (last && fills)
            right = getWidth();
        if (right < area.x)
            continue;
        const URect cell(left, rowArea.top, right, rowArea.bottom);
        const platform::Rect clip = umatrixclient_detail::toPlatformRect(cell).intersected(saved);
        if (clip.isEmpty())
            continue;
        (void)port.clipRect(clip);
        UFont font = scheme.getFont(kFontList);
        if ((options & UMatrixView::kBoldFirstColumn) && column->number == 0)
            font.setStyle(static_cast<uint16_t>(font.getStyle() | 1));
        const bool sortMarked = !(sortHighlight && column->number != sortColumn);
        font.setColor(getColor(selected ? kColorSelectedText : sortMarked ? kColorSortText : kColorText));
        font.setTextMode(0);
        port.setFont(font);
        const bool focusCell = focusShown && column->number == focusColumn;
        URect mark = cell;
        if (!(last && fills))
            mark.right += 1;
        if (focusCell && (options & UMatrixView::kFillFocusCell)) {
            platform::Color markColor;
            if (hasKeyFocus()) {
                UColor standard;
                standard.setFromTable(umatrixclient_detail::kFocusEntryOnSelection);
                markColor = getColor(kColorFocus) == getColor(kColorSelection) ? udraw::toPlatform(standard)
                                                                                : color(kColorFocus);
            } else {
                UColor standard;
                standard.setFromTable(umatrixclient_detail::kFocusEntryInactive);
                markColor = udraw::toPlatform(standard);
            }
            port.fillRect(umatrixclient_detail::toPlatformRect(mark), markColor);
        }
        if (definition)
            (void)definition->drawCell(port, cell, column->number, row);
        if (focusCell && !(options & UMatrixView::kFillFocusCell))
            port.frameRect(umatrixclient_detail::toPlatformRect(mark), color(kColorFocus));
        (void)port.clipRect(saved);
        if (cellGrid && (flags & UMatrixView::kVerticalGrid) && !(last && fills)) {
            port.fillRect({right, rowArea.top, 1, rowArea.getHeight()}, color(kColorGrid));
            if (flags & UMatrixView::kRaisedGrid)
                port.fillRect({right + 1, rowArea.top, 1, rowArea.getHeight()}, color(kColorGridHighlight));
        }
    }
}

void UMatrixClient::draw(UDrawPort& port, const platform::Rect& update)
{
    port.fillRect(update, color(kColorBackground));
    if (!m_owner)
        return;
    clampFocusRow();
    UMatrixDef* definition = m_owner->getMatrixDef();
    const uint64_t flags = m_owner->getFlags();
    const int32_t rows = m_owner->getRowCount();
    const int32_t width = getWidth();
    if (definition)
        definition->beginRows();
    // Rows above the area cost one step each; the first row is found through the row scale.
    int32_t first = m_owner->rowAt(update.y);
    if (first < 0)
        first = update.y < 0 ? 0 : rows;
    if (definition)
        for (int32_t row = 0; row < first; ++row)
            definition->nextRow();
    platform::Rect saved;
    port.getClip(saved);
    for (int32_t row = first; row < rows; ++row) {
        const int32_t top = m_owner->rowTop(row);
        const int32_t bottom = m_owner->rowTop(row + 1);
        if (top >= update.bottom())
            break;
        URect rowArea(0, top, width, bottom);
        if (flags & UMatrixView::kHorizontalGrid) {
            const bool raised = (flags & UMatrixView::kRaisedGrid) != 0;
            if (raised)
                port.fillRect({0, top, width, 1}, color(kColorGrid));
            port.fillRect({0, bottom - 1, width, 1}, color(raised ? kColorGridHighlight : kColorGrid));
            rowArea.bottom -= 1;
        }
        if ((m_owner->getMatrixOptions() & UMatrixView::kStripedRows) && (row & 1))
            port.fillRect(umatrixclient_detail::toPlatformRect(rowArea), color(kColorStripe));
        if (m_owner->isRowSelected(row) && !(definition && definition->drawRowSelection(port, rowArea, row)))
            port.fillRect(umatrixclient_detail::toPlatformRect(rowArea), color(kColorSelection));
        paintRowBody(port, row, rowArea, update, false);
        (void)port.clipRect(saved);
        if (definition)
            definition->nextRow();
    }
    if (definition)
        definition->endRows();
    if (flags & UMatrixView::kVerticalGrid) {
        const int32_t bottom = (flags & UMatrixView::kGridToBottom) ? getHeight() : m_owner->rowTop(rows);
        const int32_t top = update.y;
        const int32_t height = std::min(bottom, update.bottom()) - top;
        const UColumnList* columns = m_owner->getColumnList();
        if (height > 0 && columns) {
            const bool raised = (flags & UMatrixView::kRaisedGrid) != 0;
            if (raised && update.x <= 0)
                port.fillRect({0, top, 1, height}, color(kColorGridHighlight));
            const int32_t count = columns->getVisibleCount();
            int32_t x = 0;
            for (int32_t n = 0; n < count; ++n) {
                x += columns->getVisibleColumn(n)->width;
                if (n == count - 1 && m_owner->lastColumnFills())
                    break;
                if (x <= update.x)
                    continue;
                if (x - 1 >= update.right())
                    break;
                port.fillRect({x - 1, top, 1, height}, color(kColorGrid));
                if (raised)
                    port.fillRect({x, top, 1, height}, color(kColorGridHighlight));
            }
        }
    }
}

void UMatrixClient::drawRow(int32_t row)
{
    if (!m_owner || m_owner->getRowCount() <= 0)
        return;
    clampFocusRow();
    row = std::clamp(row, 0, m_owner->getRowCount() - 1);
    URect rowArea;
    // A row out of sight has nothing to paint.
    if (!visibleRowRect(row, rowArea) || !isShown())
        return;
    if (drawsDeferred() || (m_editView && row == focusRow)) {
        (void)invalidRect(rowArea);
        return;
    }
    if (m_owner->getFlags() & UMatrixView::kRepaintThroughWindow) {
        (void)invalidRect(rowArea);
        if (UView::host() && getWindow())
            (void)UView::host()->paintWindow(getWindow());
        return;
    }
    if (!UScrollView::paintViewNow(*this, rowArea, true))
        (void)invalidRect(rowArea);
}

bool UMatrixClient::updateRect(const URect& rect)
{
    if (!isShown())
        return false;
    return UView::updateRect(rect);
}

// --- mouse

bool UMatrixClient::onMouseDown(platform::Point point)
{
    if (!m_owner)
        return false;
    if (m_editView && m_editView->getFrame().pointInside({point.x, point.y}))
        return UView::onMouseDown(point);
    if (!m_owner->isEnabled())
        return true;
    UMatrixDef* definition = m_owner->getMatrixDef();
    const uint64_t flags = m_owner->getFlags();
    const uint32_t options = m_owner->getMatrixOptions();
    int32_t column = -1;
    int32_t row = -1;
    URect cell;
    UViewHost* host = UView::host();
    if (!cellAt({point.x, point.y}, column, row, cell)) {
        if (host)
            host->setFocusView(this);
        bool handled = false;
        if (definition) {
            (void)definition->cellEntered(-1, -1, false);
            handled = definition->onCellClick(URect(), column, -1, false);
        }
        if (!handled && (flags & UMatrixView::kClickOutsideDeselects) && !(flags & UMatrixView::kKeepSelection))
            m_owner->deselectAll();
        return false;
    }
    if (definition)
        (void)definition->cellEntered(row, column, true);
    if (host)
        host->setFocusView(this);
    const uint32_t mods = modifiers();
    const bool shiftOrCtrl = (mods & (UKeyCode::kShift | UKeyCode::kCtrl)) != 0;
    const bool single = (flags & UMatrixView::kSingleSelection) != 0;
    bool reduce = false;
    const int32_t selectionColumn = m_owner->getSelectionColumn();
    if ((flags & UMatrixView::kMouseSelects) && (selectionColumn == -1 || selectionColumn == column)) {
        const bool rightClick = host && (host->lastButtons() & umatrixclient_detail::kRightButton);
        const bool kept = m_owner->isRowSelected(row) && ((flags & UMatrixView::kClickOutsideDeselects) || rightClick);
        int32_t endRow = row;
        if ((flags & UMatrixView::kKeepOnClick) && !shiftOrCtrl) {
            if (kept) {
                int32_t selected = 0;
                for (int32_t r = 0; r < m_owner->getRowCount() && selected < 2; ++r)
                    selected += m_owner->isRowSelected(r) ? 1 : 0;
                reduce = selected > 1;
            } else {
                m_owner->deselectAll();
                m_owner->selectRow(row);
            }
        } else if (options & UMatrixView::kToggleMode) {
            if (m_owner->isRowSelected(row)) {
                m_owner->deselectRow(row);
            } else {
                if (single || (!(mods & UKeyCode::kCtrl) && (options & UMatrixView::kToggleAlone)))
                    m_owner->deselectAll();
                m_owner->selectRow(row);
            }
        } else if (mods & UKeyCode::kCtrl) {
            if (m_owner->isRowSelected(row)) {
                if (!(single && (flags & UMatrixView::kKeepSelection)))
                    m_owner->deselectRow(row);
            } else {
                if (single)
                    m_owner->deselectAll();
                m_owner->selectRow(row);
            }
        } else {
            selectionDrag(row, cell, mods, kept, endRow);
        }
        if (endRow != row || shiftOrCtrl)
            return true;
    }
    if ((flags & UMatrixView::kCellFocus) && !(column == focusColumn && row == focusRow)) {
        if (definition && !definition->canFocusCell(column, row))
            return true;
        const int32_t old = focusRow;
        focusColumn = column;
        focusRow = row;
        if (old >= 0 && old != row)
            drawRow(old);
        drawRow(row);
    }
    if (flags & UMatrixView::kDialogList) {
        UController* controller = UController::instance();
        if (controller && controller->isDoubleClick() && closeWindowWith(1))
            return true;
    }
    const bool columnChanged = focusColumn != column;
    focusColumn = column;
    focusRow = row;
    if (columnChanged)
        drawRow(row);
    if (definition && definition->onCellClick(cell, column, row, false)) {
        (void)UView::onMouseDown(point);
        return true;
    }
    if (reduce) {
        m_owner->deselectAll();
        m_owner->selectRow(row);
    }
    return false;
}

void UMatrixClient::selectionDrag(int32_t row, const URect& cell, uint32_t mods, bool kept, int32_t& endRow)
{
    UViewHost* host = UView::host();
    const bool single = (m_owner->getFlags() & UMatrixView::kSingleSelection) != 0;
    const int32_t rows = m_owner->getRowCount();
    m_owner->setTracking(true);
    CmBitSet before;
    int32_t previous = -1;
    int32_t current = row;
    bool firstPass = true;
    for (;;) {
        if (current != previous) {
            if (!firstPass && host) {
                const bool down = current > previous;
                const Orvantide::Point target{cell.left, down ? m_owner->rowTop(current + 1) + 2 : m_owner->rowTop(current)};
                const int64_t start = host->ticks();
                if (makePointVisible(target)) {
                    // Each scrolled step lasts its time, however fast the events come.
                    while (host->ticks() < start + kAutoScrollStepMs)
                        if (!host->trackingStep())
                            break;
                }
            }
            if (single) {
                if (!m_owner->isRowSelected(current)) {
                    if (firstPass)
                        m_owner->deselectAll();
                    else
                        m_owner->deselectRow(previous);
                    m_owner->selectRow(current);
                }
            } else if (!firstPass) {
                const int32_t anchor = anchorRow >= 0 ? anchorRow : row;
                const int32_t low = std::min(previous, current);
                const int32_t high = std::max(previous, current);
                const int32_t rangeLow = std::min(anchor, current);
                const int32_t rangeHigh = std::max(anchor, current);
                for (int32_t r = std::max(low, 0); r <= high && r < rows; ++r) {
                    const bool inside = r >= rangeLow && r <= rangeHigh;
                    if (inside && !m_owner->isRowSelected(r))
                        m_owner->selectRow(r);
                    else if (!inside && m_owner->isRowSelected(r) && !before.test(r))
                        m_owner->deselectRow(r);
                }
            } else if ((mods & UKeyCode::kShift) && anchorRow >= 0) {
                const int32_t anchor = anchorRow;
                const int32_t rangeLow = std::min(anchor, row);
                const int32_t rangeHigh = std::max(anchor, row);
                before = CmBitSet(rows);
                for (int32_t r = 0; r < rows; ++r) {
                    const bool inside = r >= rangeLow && r <= rangeHigh;
                    if (inside && m_owner->isRowSelected(r))
                        (void)before.set(r);
                    if (!inside && m_owner->isRowSelected(r))
                        m_owner->deselectRow(r);
                    else if (inside && !m_owner->isRowSelected(r))
                        m_owner->selectRow(r);
                }
                anchorRow = anchor;
            } else if (!kept) {
                m_owner->deselectAll();
                m_owner->selectRow(row);
            }
            previous = current;
            firstPass = false;
            if (host && !drawsDeferred() && getWindow())
                (void)host->paintWindow(getWindow());
        }
        if (!host || host->mouseButtons() == 0 || !host->trackingStep())
            break;
        Orvantide::Point mouse;
        getMousePosition(mouse);
        int32_t column = -1;
        int32_t hit = -1;
        URect ignored;
        if (cellAt(mouse, column, hit, ignored))
            current = hit;
    }
    m_owner->setTracking(false);
    endRow = current;
}

bool UMatrixClient::onMouseMove(platform::Point point)
{
    UMatrixDef* definition = m_owner ? m_owner->getMatrixDef() : nullptr;
    int32_t column = -1;
    int32_t row = -1;
    URect cell;
    if (!definition || !cellAt({point.x, point.y}, column, row, cell))
        return false;
    return definition->mouseOverCell(column, row);
}

// --- keys

bool UMatrixClient::closeWindowWith(int32_t tag)
{
    UView* window = getWindow();
    if (!window)
        return false;
    if (window->isA("UModalDialog")) {
        UIntValue value(-1, 1);
        value.setTarget(window, tag, false);
        value.sendChange();
        return true;
    }
    if (tag == 1 && window->isA("UPopupWindow")) {
        static_cast<UPopupWindow*>(window)->closeWindow();
        return true;
    }
    if (tag == -1) {
        UIntValue value(-1, 1);
        value.setTarget(window, tag, false);
        value.sendChange();
        return true;
    }
    return false;
}

int32_t UMatrixClient::pageRow(bool down) const
{
    const int32_t rows = m_owner->getRowCount();
    const int32_t height = std::max(1, m_owner->getRowHeight());
    const UView* clip = getParent();
    const int32_t visibleRows = std::max(1, (clip ? clip->getHeight() : getHeight()) / height);
    int32_t top = m_owner->rowAt(-getFrame().top);
    if (top < 0)
        top = 0;
    if (down)
        return std::min(rows - 1, top + visibleRows);
    return std::max(0, top - visibleRows + 1);
}

bool UMatrixClient::leaveView()
{
    Orvantide::Point at{0, m_owner->rowTop(std::max(focusRow, 0))};
    (void)localToScreen(at);
    umatrixclient_detail::g_savedFocusHeight = at.y;
    return false;
}

bool UMatrixClient::navigateEditing(const UKey& key)
{
    UMatrixDef* definition = m_owner->getMatrixDef();
    setEditView(nullptr, false);
    if (UView::host())
        UView::host()->setFocusView(this);
    const int32_t rows = m_owner->getRowCount();
    const int32_t columns = visibleColumnCount();
    if (columns <= 0)
        return true;
    const int32_t startIndex = std::max(0, visibleIndexOf(focusColumn));
    const int32_t startRow = std::clamp(focusRow, 0, rows - 1);
    const int32_t startColumn = focusColumn;
    int32_t index = startIndex;
    int32_t row = startRow;
    int32_t lastIndex = -2;
    int32_t lastRow = -2;
    const bool backwards = (key.modifiers & UKeyCode::kShift) != 0;
    for (;;) {
        switch (key.keyIndex) {
        case UKeyCode::kUp: row = std::max(0, row - 1); break;
        case UKeyCode::kDown: row = std::min(rows - 1, row + 1); break;
        case UKeyCode::kPageUp: row = pageRow(false); break;
        case UKeyCode::kPageDown: row = pageRow(true); break;
        default:
            if (backwards) {
                if (index > 0)
                    --index;
                else if (row > 0)
                    index = columns - 1, --row;
            } else {
                if (index < columns - 1)
                    ++index;
                else if (row < rows - 1)
                    index = 0, ++row;
            }
            break;
        }
        if (index == lastIndex && row == lastRow) {
            const int32_t left = focusRow;
            focusColumn = startColumn;
            focusRow = startRow;
            drawRow(left);
            drawRow(startRow);
            return true;
        }
        if (index == visibleIndexOf(focusColumn) && row == focusRow)
            return true;
        lastIndex = index;
        lastRow = row;
        const int32_t oldRow = focusRow;
        focusColumn = columnIdAt(index);
        focusRow = row;
        if (oldRow != row) {
            if (m_owner->getFlags() & UMatrixView::kMouseSelects) {
                m_owner->deselectRow(oldRow);
                m_owner->selectRow(row);
            }
            if (m_owner->getFlags() & UMatrixView::kCellFocus) {
                drawRow(oldRow);
                drawRow(row);
            }
        }
        scrollToCell(index, row);
        URect cell;
        (void)cellRect(index, row, cell);
        if (definition && definition->onCellClick(cell, focusColumn, row, true))
            return true;
    }
}

bool UMatrixClient::navigateCells(const UKey& key, bool& handled)
{
    UMatrixDef* definition = m_owner->getMatrixDef();
    const uint32_t options = m_owner->getMatrixOptions();
    const int32_t rows = m_owner->getRowCount();
    const int32_t columns = visibleColumnCount();
    handled = false;
    if (key.keyIndex == UKeyCode::kTab || columns <= 0)
        return false;
    const int32_t startIndex = std::max(0, visibleIndexOf(focusColumn));
    const int32_t startRow = std::clamp(focusRow, 0, rows - 1);
    const int32_t startColumn = focusColumn;
    int32_t index = startIndex;
    int32_t row = startRow;
    int32_t lastIndex = -2;
    int32_t lastRow = -2;
    for (;;) {
        switch (key.keyIndex) {
        case UKeyCode::kEnd: row = rows - 1; break;
        case UKeyCode::kHome: row = 0; break;
        case UKeyCode::kUp: --row; break;
        case UKeyCode::kDown: ++row; break;
        case UKeyCode::kPageUp: row = pageRow(false); break;
        case UKeyCode::kPageDown: row = pageRow(true); break;
        case UKeyCode::kLeft:
            if (index == 0) {
                if (options & UMatrixView::kLeaveLeft) {
                    focusColumn = startColumn;
                    focusRow = startRow;
                    return leaveView();
                }
                if (row > 0 && columns > 1)
                    index = columns - 1, --row;
            } else {
                --index;
            }
            break;
        case UKeyCode::kRight:
            if (index == columns - 1) {
                if (options & UMatrixView::kLeaveRight) {
                    focusColumn = startColumn;
                    focusRow = startRow;
                    return leaveView();
                }
                if (row < rows - 1 && columns > 1)
                    index = 0, ++row;
            } else {
                ++index;
            }
            break;
        default: return false;
        }
        index = std::clamp(index, 0, columns - 1);
        row = std::clamp(row, 0, rows - 1);
        handled = true;
        if (index == lastIndex && row == lastRow) {
            focusColumn = startColumn;
            focusRow = startRow;
            return true;
        }
        if (index == startIndex && row == startRow)
            return true;
        lastIndex = index;
        lastRow = row;
        const int32_t oldRow = focusRow;
        focusColumn = columnIdAt(index);
        focusRow = row;
        if (!definition || definition->canFocusCell(focusColumn, row)) {
            scrollToCell(index, row);
            if (oldRow >= 0 && oldRow != row)
                drawRow(oldRow);
            drawRow(row);
            return true;
        }
    }
}

bool UMatrixClient::navigateRows(const UKey& key)
{
    UMatrixDef* definition = m_owner->getMatrixDef();
    const int32_t rows = m_owner->getRowCount();
    const int32_t columns = visibleColumnCount();
    const uint64_t flags = m_owner->getFlags();
    int32_t low = -1;
    int32_t high = -1;
    for (int32_t r = 0; r < rows; ++r) {
        if (m_owner->isRowSelected(r)) {
            if (low < 0)
                low = r;
            high = r;
        }
    }
    int32_t target = -1;
    switch (key.keyIndex) {
    case UKeyCode::kEnd: target = m_owner->isRowSelected(rows - 1) ? -1 : rows - 1; break;
    case UKeyCode::kHome: target = m_owner->isRowSelected(0) ? -1 : 0; break;
    case UKeyCode::kUp:
        if (low < 0)
            target = 0;
        else if (low == anchorRow)
            target = high > 0 ? high - 1 : -1;
        else
            target = low > 0 ? low - 1 : -1;
        break;
    case UKeyCode::kDown:
        if (low < 0)
            target = 0;
        else if (low == anchorRow)
            target = high < rows - 1 ? high + 1 : -1;
        else
            target = low < rows - 1 ? low + 1 : -1;
        break;
    case UKeyCode::kPageUp: target = pageRow(false); break;
    case UKeyCode::kPageDown: target = pageRow(true); break;
    case UKeyCode::kLeft:
    case UKeyCode::kRight: {
        if (columns <= 0)
            return true;
        const int32_t index = std::clamp(std::max(0, visibleIndexOf(focusColumn)) +
                                             (key.keyIndex == UKeyCode::kLeft ? -1 : 1), 0, columns - 1);
        focusColumn = columnIdAt(index);
        if (definition)
            (void)definition->canFocusCell(focusColumn, std::max(focusRow, 0));
        if (focusRow >= 0)
            drawRow(focusRow);
        return true;
    }
    default: return m_owner->keyDown(key);
    }
    if (target >= 0 && target != focusRow && definition)
        (void)definition->cellEntered(target, -1, false);
    if (target < 0)
        return true;
    const bool shift = (key.modifiers & UKeyCode::kShift) != 0;
    const bool single = (flags & UMatrixView::kSingleSelection) != 0;
    if (!m_owner->isRowSelected(target) && definition)
        definition->previewRow(target);
    const int32_t anchor = anchorRow;
    if (single || !shift)
        m_owner->deselectAll();
    focusRow = target;
    scrollToCell(-1, target);
    if (shift && !single && anchor >= 0) {
        const int32_t rangeLow = std::min(anchor, target);
        const int32_t rangeHigh = std::max(anchor, target);
        for (int32_t r = 0; r < rows; ++r) {
            const bool inside = r >= rangeLow && r <= rangeHigh;
            if (inside != m_owner->isRowSelected(r)) {
                if (inside)
                    m_owner->selectRow(r);
                else
                    m_owner->deselectRow(r);
            }
        }
        anchorRow = anchor;
    } else {
        m_owner->selectRow(target);
    }
    focusRow = target;
    return true;
}

bool UMatrixClient::keyDown(const UKey& key)
{
    if (!m_owner)
        return false;
    UMatrixDef* definition = m_owner->getMatrixDef();
    const uint64_t flags = m_owner->getFlags();
    const uint32_t options = m_owner->getMatrixOptions();
    if (definition && definition->filterKey(key.pack()))
        return true;
    if (m_typeAhead && m_typeAhead->keyDown(key, UView::host() ? UView::host()->ticks() : 0))
        return true;
    const uint8_t virtualKey = key.keyIndex;
    const int32_t rows = m_owner->getRowCount();
    if (virtualKey == UKeyCode::kReturn || virtualKey == UKeyCode::kEnter) {
        if (flags & UMatrixView::kDialogList)
            return closeWindowWith(1) || true;
        const int32_t index = visibleIndexOf(focusColumn);
        if ((flags & UMatrixView::kCellFocus) && focusRow >= 0 && focusRow < rows && index >= 0) {
            URect cell;
            (void)cellRect(index, focusRow, cell);
            return definition && definition->onCellClick(cell, focusColumn, focusRow, true);
        }
        return false;
    }
    if (virtualKey == UKeyCode::kSpace && key.modifiers == UKeyCode::kCtrl && (options & UMatrixView::kToggleMode)) {
        if (focusRow < 0 || focusRow >= rows)
            return true;
        const int32_t row = focusRow;
        if (m_owner->isRowSelected(row)) {
            m_owner->deselectRow(row);
        } else {
            if ((flags & UMatrixView::kSingleSelection) || (options & UMatrixView::kToggleAlone))
                for (int32_t r = 0; r < rows; ++r)
                    if (r != row && m_owner->isRowSelected(r))
                        m_owner->deselectRow(r);
            m_owner->selectRow(row);
        }
        focusRow = row;
        scrollToCell(-1, row);
        return true;
    }
    if (virtualKey == UKeyCode::kEscape && (flags & UMatrixView::kDialogList))
        return closeWindowWith(-1) || true;
    const bool plain = key.modifiers == 0 || key.modifiers == UKeyCode::kShift;
    const bool sideways = (virtualKey == UKeyCode::kLeft || virtualKey == UKeyCode::kRight) && !m_editView;
    if (plain && (umatrixclient_detail::isNavigationKey(virtualKey) || sideways)) {
        if (rows <= 0) {
            if (virtualKey == UKeyCode::kLeft)
                return !(options & UMatrixView::kLeaveLeft);
            if (virtualKey == UKeyCode::kRight)
                return !(options & UMatrixView::kLeaveRight);
            return true;
        }
        if (m_editView)
            return navigateEditing(key);
        if (!(flags & UMatrixView::kMouseSelects) || (options & UMatrixView::kToggleMode)) {
            if (flags & UMatrixView::kCellFocus) {
                bool handled = false;
                (void)navigateCells(key, handled);
                return handled;
            }
        } else {
            return navigateRows(key);
        }
    }
    return m_owner->keyDown(key);
}

bool UMatrixClient::keyUp(const UKey& key) { return m_owner && m_owner->keyUp(key); }

void UMatrixClient::focusGained()
{
    setEditView(nullptr, false);
    if (!m_owner || umatrixclient_detail::g_savedFocusHeight < 0 || (m_owner->getMatrixOptions() & ~uint32_t(0x3f)) == 0)
        return;
    Orvantide::Point at{0, umatrixclient_detail::g_savedFocusHeight};
    umatrixclient_detail::g_savedFocusHeight = -1;
    (void)screenToLocal(at);
    const int32_t rows = m_owner->getRowCount();
    int32_t row = m_owner->rowAt(at.y);
    if (row < 0 && rows > 0 && at.y >= m_owner->rowTop(rows))
        row = rows - 1;
    else if (row < 0 && rows > 0 && (m_owner->getMatrixOptions() & UMatrixView::kToggleMode))
        row = 0;
    if (row < 0)
        return;
    focusRow = row;
    drawRow(row);
}

// --- messages

int32_t UMatrixClient::notify(FMessage& message)
{
    if (message.hasName("ResetEditControl")) {
        setEditView(nullptr, false);
        return 1;
    }
    if (message.hasName("RequestFocus")) {
        if (UView::host())
            UView::host()->setFocusView(this);
        return 1;
    }
    if (message.hasName("Wheel")) {
        // The wheel can reach a table whose window is not active; its focus mark is redrawn to
        // match. The scroll view above still scrolls, so the message is not taken.
        if (m_owner && (m_owner->getFlags() & UMatrixView::kCellFocus) && focusRow >= 0)
            drawRow(focusRow);
        return 0;
    }
    UMatrixDef* definition = m_owner ? m_owner->getMatrixDef() : nullptr;
    if (message.hasName("ContextMenu")) {
        auto* where = castTo<UPoint>(message.getObjectArg("Where"));
        int32_t column = -1;
        int32_t row = -1;
        URect cell;
        if (!where || !definition || !cellAt(*where, column, row, cell))
            return 0;
        message.setInt64Arg("Column", column);
        message.setInt64Arg("Row", row);
        message.setOwnedObjectArg("CellPoint",
                                  Orvantide::IPtr<CmObject>::adopt(new UPoint(where->x - cell.left, where->y - cell.top)));
        message.setOwnedObjectArg("CellRect", Orvantide::IPtr<CmObject>::adopt(new URect(cell)));
        return definition->notify(message);
    }
    if (message.hasName("MenuSelect"))
        return definition ? definition->notify(message) : 0;
    if (message.hasName("Interpret")) {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (!action || action->getCategory() != "Navigate")
            return 0;
        UKey key;
        const FString& name = action->getName();
        if (name == "Left")
            key.keyIndex = UKeyCode::kLeft;
        else if (name == "Right")
            key.keyIndex = UKeyCode::kRight;
        else if (name == "Up")
            key.keyIndex = UKeyCode::kUp;
        else if (name == "Down")
            key.keyIndex = UKeyCode::kDown;
        else if (name == "Toggle Selection")
            key.keyIndex = UKeyCode::kSpace, key.modifiers = UKeyCode::kCtrl;
        else
            return 0;
        if (key.keyIndex == UKeyCode::kSpace && !(m_owner->getMatrixOptions() & UMatrixView::kToggleMode))
            return 0;
        return keyDown(key) ? 1 : 0;
    }
    return 0;
}

void UMatrixClient::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_editView) {
        if (message != umatrixclient_detail::kSizeChanged) {
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(this, new FMessage("ResetEditControl"), true);
        }
        return;
    }
    if (m_owner && sender && (sender == m_owner->getColumnList() || sender == static_cast<CmObject*>(m_owner->getRowLayout()))) {
        if (getWindow())
            setEditView(nullptr, false);
        if (UView* clip = getParent())
            clip->redrawVisible();
        return;
    }
    UView::update(sender, message);
}

// --- editors

void UMatrixClient::setEditView(UControl* editor, bool focus, bool processPending)
{
    (void)processPending;
    if (m_editView) {
        UView* old = m_editView;
        m_editView = nullptr;
        old->removeDependent(this);
        if (removeView(old))
            old->releaseReference();
        old->releaseReference();
    }
    if (!editor)
        return;
    UView* view = editor;
    m_editView = view;
    view->addReference();
    view->addDependent(this);
    if (!addView(view))
        view->releaseReference();
    if (focus && UView::host())
        UView::host()->setFocusView(view);
}

void UMatrixClient::editCellText(const URect& cell, const char* text, CmObject* target, int32_t tag, uint32_t options)
{
    auto* edit = new UTextEdit(cell, options, nullptr, -1, text ? text : "");
    edit->setFont(getScheme().getFont(kFontList));
    edit->setBrush(UBrush(getColor(kColorBackground)));
    edit->setTarget(target, tag);
    setEditView(edit, true);
}

// --- drag and drop

bool UMatrixClient::dragEnter(const Orvantide::Point& point, UDragPack* pack)
{
    m_dragAnswer = 0;
    UMatrixDef* definition = m_owner ? m_owner->getMatrixDef() : nullptr;
    if (!definition || !(m_owner->getFlags() & UMatrixView::kDragAndDrop))
        return false;
    int32_t column = -1;
    int32_t row = -1;
    URect cell;
    if (!cellAt(point, column, row, cell))
        column = row = -1;
    m_dragAnswer = definition->dragRows(pack, column, row);
    return m_dragAnswer != 0;
}

bool UMatrixClient::dragOver(const Orvantide::Point& point, UDragPack* pack)
{
    (void)point, (void)pack;
    return m_dragAnswer != 0;
}

void UMatrixClient::dragLeave(const Orvantide::Point& point, UDragPack* pack) { (void)point, (void)pack; }

int32_t UMatrixClient::drop(const Orvantide::Point& point, UDragPack* pack)
{
    UMatrixDef* definition = m_owner ? m_owner->getMatrixDef() : nullptr;
    if (!definition || !(m_owner->getFlags() & UMatrixView::kDragAndDrop))
        return 0;
    int32_t column = -1;
    int32_t row = -1;
    URect cell;
    if (!cellAt(point, column, row, cell))
        column = row = -1;
    (void)definition->dropRows(pack, column, row);
    return 2;
}

// --- the window

void UMatrixClient::windowMoved()
{
    if (m_editView && m_owner && !(m_owner->getFlags() & umatrixclient_detail::kKeepEditorOnMove))
        setEditView(nullptr, false);
    UView::windowMoved();
}

void UMatrixClient::attached(UView* to)
{
    UView::attached(to);
    if (!m_owner || !isShown() || !getWindow())
        return;
    if (UMatrixDef* definition = m_owner->getMatrixDef()) {
        (void)definition->onAttached();
        definition->initColors();
    }
    m_owner->setBackground(UBrush(getColor(kColorBackground)));
    UViewHost* host = UView::host();
    if (host && host->isWindow(getWindow()) && !host->focusView())
        host->setFocusView(this);
}

// --- type-ahead

const char* UMatrixClient::currentItemText(int32_t& index)
{
    if (!m_owner || m_owner->getRowCount() <= 0) {
        index = -1;
        return nullptr;
    }
    index = std::max(0, m_owner->getFirstSelectedRow());
    UMatrixDef* definition = m_owner->getMatrixDef();
    return definition ? definition->getRowItem(index) : nullptr;
}

const char* UMatrixClient::nextItemText(int32_t& index)
{
    const int32_t rows = m_owner ? m_owner->getRowCount() : 0;
    if (rows <= 0)
        return nullptr;
    index = index + 1 >= rows || index < 0 ? 0 : index + 1;
    UMatrixDef* definition = m_owner->getMatrixDef();
    return definition ? definition->getRowItem(index) : nullptr;
}

void UMatrixClient::selectItem(int32_t index)
{
    if (!m_owner || index < 0 || index >= m_owner->getRowCount())
        return;
    m_owner->deselectAll();
    scrollToCell(-1, index);
    m_owner->selectRow(index);
}
