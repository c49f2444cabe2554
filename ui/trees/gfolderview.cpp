#include "ui/trees/gfolderview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdlinkedlist.h"
#include "foundation/text/ftranslationtable.h"
#include "project/gaction.h"
#include "ui/control/ucontrol.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/view/uscheme.h"
#include "ui/view/useparatorview.h"

CM_REGISTER_ABSTRACT_CLASS(GFolderViewer, 0)
CM_REGISTER_ABSTRACT_CLASS(GFolderTitleView, 0)
CM_REGISTER_ABSTRACT_CLASS(GFolderView, 0)
CM_REGISTER_ABSTRACT_CLASS(GExplorerView, 0)

using Orvantide::IPtr;
using Orvantide::Point;

namespace gfolderview_detail {

platform::Rect deviceRect(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

// What a folder viewer keeps of its selection while the shown folder's children are rebuilt: the
// informer's saved selection and the focus by key (or by row when the informer has no keys). One
// rebuild runs at a time in the whole program.
struct RebuildMemory {
    GTreeEntry* folder = nullptr;
    int32_t key = 0;
    int32_t row = -1;
    IPtr<CmDLinkedList> saved;

    void forget()
    {
        folder = nullptr;
        key = 0;
        row = -1;
        saved = nullptr;
    }
};

RebuildMemory& rebuildMemory()
{
    static RebuildMemory memory;
    return memory;
}

} // namespace gfolderview_detail

using gfolderview_detail::deviceRect;

// ---------------------------------------------------------------- GFolderViewer

GFolderViewer::GFolderViewer(const URect& frame, GTreeViewer* treeViewer)
    : GTreeViewerBase(frame, treeViewer ? treeViewer->getInformer() : nullptr, true),
      m_treeViewer(IPtr<GTreeViewer>::share(treeViewer))
{
    m_options |= kMultiSelect;
    setOptions(getOptions() | kFullRowSelection);
    m_editColumn = -1;
    if (m_treeViewer) {
        m_treeViewer->addDependent(this);
        if (m_treeViewer->getCurrentFolder())
            followTreeViewer();
    }
}

GFolderViewer::~GFolderViewer()
{
    if (gfolderview_detail::rebuildMemory().folder == m_shownFolder)
        gfolderview_detail::rebuildMemory().forget();
    if (m_treeViewer)
        m_treeViewer->removeDependent(this);
}

GTreeIterator GFolderViewer::makeRowWalker() const
{
    // The shown folder's own children only, leaves and folders alike.
    return GTreeIterator(getTree(), m_shownFolder, GTreeIterator::kVisibleOnly | 0x1);
}

int32_t GFolderViewer::countRows()
{
    int32_t rows = 0;
    for (GTreeIterator walker = makeRowWalker(); !walker.isDone(); walker.next())
        ++rows;
    return rows;
}

bool GFolderViewer::cellRect(int32_t row, int32_t column, URect& rect)
{
    const int32_t top = rowToY(row);
    int32_t left = 0, right = 0;
    if (m_columnList && m_columnList->getVisibleCount() >= 2 && m_columnList->getColumnExtentById(column, left, right)) {
        rect.set(left, top, right, top + kRowHeight);
        return true;
    }
    rect.set(0, top, getFrame().getWidth(), top + kRowHeight);
    return true;
}

bool GFolderViewer::getRowRect(GTreeRowLocator& locator, URect& rect)
{
    GTree* tree = getTree();
    if (!tree || !locator.entry || !m_informer)
        return false;
    const int32_t top = rowToY(locator.row);
    int32_t left = 0, right = 0;
    if (m_columnList && m_columnList->getVisibleCount() >= 2 &&
        m_columnList->getColumnExtentById(m_informer->getNameColumnId(), left, right)) {
        rect.set(left + m_leftMargin, top, right, top + kRowHeight);
        return true;
    }
    int32_t width = getIconWidth(locator.entry);
    Orvantide::String title;
    if (tree->findEntryTitle(locator.entry, title))
        width += measureTextWidth(*m_informer->getEntryFont(), title.getText() ? title.getText() : "") + 4;
    rect.set(m_leftMargin, top, m_leftMargin + width, top + kRowHeight);
    return true;
}

void GFolderViewer::getContentSize(URect& size)
{
    size = URect();
    GTree* tree = getTree();
    if (!m_shownFolder || !tree || !m_informer)
        return;
    const int32_t rows = countRows();
    if (m_columnList && m_columnList->getVisibleCount() >= 2) {
        size.set(0, 0, m_columnList->getTotalWidth(), rows * kRowHeight + 2 * m_topMargin);
        return;
    }
    const UFont font = *m_informer->getEntryFont();
    int32_t widest = 0;
    for (GTreeIterator walker = makeRowWalker(); !walker.isDone();) {
        GTreeEntry* entry = walker.next();
        int32_t width = m_leftMargin + getIconWidth(entry);
        Orvantide::String title;
        if (tree->findEntryTitle(entry, title))
            width += measureTextWidth(font, title.getText() ? title.getText() : "") + 4;
        widest = std::max(widest, width);
    }
    size.set(0, 0, widest, rows * kRowHeight + 2 * m_topMargin);
}

bool GFolderViewer::getSelectionFrame(URect& frame) const
{
    frame = URect();
    auto* self = const_cast<GFolderViewer*>(this);
    GTreeSelection* selection = self->getTreeSelection();
    if (!selection)
        return false;
    bool any = false;
    int32_t row = 0;
    for (GTreeIterator walker = makeRowWalker(); !walker.isDone(); ++row) {
        if (!selection->contains(walker.next()))
            continue;
        const URect band(0, rowToY(row), getFrame().getWidth(), rowToY(row) + kRowHeight);
        if (any)
            (void)frame.unite(band);
        else
            frame = band;
        any = true;
    }
    return any;
}

GTreeEntry* GFolderViewer::getDropTarget() const
{
    GTreeEntry* target = m_informer ? m_informer->getDropTarget() : nullptr;
    GTree* tree = getTree();
    // A drop on empty space goes into the shown folder.
    if (!target || (tree && target == tree->getRoot()))
        return m_shownFolder ? m_shownFolder : target;
    return target;
}

void GFolderViewer::redrawRow(GTreeRowLocator locator, bool erase, bool noWindowUpdate)
{
    (void)erase, (void)noWindowUpdate;
    if (locator.row < 0 && !locateRow(locator))
        return;
    const int32_t top = rowToY(locator.row);
    // Rows are full width.
    (void)invalidRect(URect(0, top, getFrame().getWidth(), top + kRowHeight));
}

void GFolderViewer::goToParent()
{
    if (m_treeViewer)
        m_treeViewer->goToParent();
}

// ---- selection

void GFolderViewer::selectRowAt(GTreeRowLocator locator, const URect& rect, int32_t mode)
{
    (void)rect;
    GTreeSelection* selection = getTreeSelection();
    GTreeEntry* entry = locator.entry;
    if (!selection || !entry)
        return;
    if ((mode & 0xff) != 0) {
        if (m_focusEntry && !selection->contains(m_focusEntry)) {
            GTreeEntry* old = m_focusEntry;
            clearFocus();
            redrawEntry(old, -1, true, false);
        }
        if (selection->count() == 1 && selection->contains(entry)) {
            setFocus(entry);
            redrawRow(locator, true, false);
            return;
        }
        selection->setNotifying(false);
        selection->removeAll();
        setFocus(entry);
        (void)selection->add(entry);
        selection->setNotifying(true);
        redraw();
        return;
    }
    const bool was = selection->contains(entry);
    (void)selection->add(entry);
    if (!was)
        redrawRow(locator, true, false);
}

void GFolderViewer::deselectRowAt(GTreeRowLocator locator, const URect& rect)
{
    (void)rect;
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !locator.entry)
        return;
    const bool was = selection->contains(locator.entry);
    (void)selection->remove(locator.entry);
    if (was)
        redrawRow(locator, true, false);
}

// ---- following the tree viewer

void GFolderViewer::applySortKey(bool reverseOnly)
{
    GTree* tree = getTree();
    if (!m_shownFolder || !m_columnList || !tree)
        return;
    if (reverseOnly) {
        m_shownFolder->reverseSortOrder();
        return;
    }
    const int32_t column = m_columnList->getSortingColumn() + 1;
    const auto key = int16_t(m_columnList->isDescending() ? -column : column);
    if (m_shownFolder->getSortKey() != key) {
        m_shownFolder->setSortKey(key);
        m_shownFolder->sortSubEntries(tree);
    }
}

void GFolderViewer::followTreeViewer()
{
    GTreeSelection* selection = getTreeSelection();
    if (selection) {
        selection->setNotifying(false);
        selection->removeAll();
        selection->setNotifying(true);
    }
    clearFocus();
    setEditControl(nullptr);
    m_editColumn = 0;
    m_editRow = -1;
    m_shownFolder = m_treeViewer ? m_treeViewer->getCurrentFolder() : nullptr;
    bool columnsChanged = false;
    if (m_shownFolder) {
        GTreeIterator walker = makeRowWalker();
        if (!walker.isDone())
            setFocus(walker.current());
        if (m_columnList && m_informer) {
            // Whether the informer changed the columns: their numbers and widths before and after.
            auto shape = [this] {
                std::vector<int32_t> out;
                for (int32_t n = 0; n < m_columnList->getCount(); ++n)
                    if (UColumn* column = m_columnList->getColumn(n))
                        out.insert(out.end(), {column->number, column->width, int32_t(column->flags)});
                return out;
            };
            const std::vector<int32_t> before = shape();
            CmObject* about = m_shownFolder->getDataObject() ? m_shownFolder->getDataObject() : m_shownFolder;
            (void)m_informer->setupColumns(about, m_columnList.get(), true);
            if (m_columnList->getFlags() & UColumnList::kSortable)
                applySortKey(false);
            columnsChanged = shape() != before;
            if (columnsChanged)
                m_columnList->announce(0);
        }
    }
    if (isWindowOpen())
        updateContentSize(true, true);
    redraw();
    changed(1);
}

void GFolderViewer::rebuildStarts(GTreeEntry* entry)
{
    auto& memory = gfolderview_detail::rebuildMemory();
    if (entry != m_shownFolder) {
        // The shown folder itself goes with its ancestor's children; the tree viewer's next
        // notice tells which folder to show then.
        if (m_shownFolder && entry->isAncestorOf(m_shownFolder, true)) {
            if (memory.folder == m_shownFolder)
                memory.forget();
            setEditControl(nullptr);
            if (GTreeSelection* selection = getTreeSelection())
                selection->removeAll();
            clearFocus();
            m_shownFolder = nullptr;
        }
        return;
    }
    memory.forget();
    memory.saved = IPtr<CmDLinkedList>::adopt(new CmDLinkedList);
    (void)memory.saved->setOwnership(2);
    GTreeSelection* selection = getTreeSelection();
    if (selection && !selection->isEmpty()) {
        m_informer->saveSelection(selection, *memory.saved);
        selection->setNotifying(false);
        selection->removeAll();
        selection->setNotifying(true);
    }
    setEditControl(nullptr);
    memory.folder = m_shownFolder;
    memory.key = m_focusEntry ? m_informer->getEntryKey(m_focusEntry) : 0;
    if (memory.key == 0)
        memory.row = rowOfEntry(m_focusEntry);
    if (m_focusEntry && entry->isAncestorOf(m_focusEntry, true))
        clearFocus();
}

void GFolderViewer::rebuildEnded(GTreeEntry* entry, int32_t message)
{
    auto& memory = gfolderview_detail::rebuildMemory();
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return;
    selection->setNotifying(false);
    selection->removeAll();
    updateContentSize(true, true);
    GTreeEntry* focus = memory.key != 0 ? m_informer->findEntryByKey(entry, memory.key) : nullptr;
    if (!focus && memory.key == 0 && memory.row >= 0) {
        GTreeRowLocator locator{nullptr, std::min(memory.row, countRows() - 1), 0};
        if (locator.row >= 0 && locateRow(locator))
            focus = locator.entry;
    }
    setFocus(focus);
    if (memory.saved && !memory.saved->isEmpty())
        m_informer->restoreSelection(entry, *selection, *memory.saved);
    if (selection->isEmpty() && focus)
        (void)selection->add(focus);
    selection->setNotifying(true);
    memory.forget();
    if (focus)
        scrollToRow(rowOfEntry(focus));
    if (message & GTreeInformer::kRedraw)
        redraw();
}

void GFolderViewer::update(CmObject* sender, int32_t message)
{
    if (!sender) {
        GTreeViewerBase::update(sender, message);
        return;
    }
    if (sender == getSelection()) {
        if (m_informer)
            m_informer->selectionChanged(this);
        redraw();
        return;
    }
    if (m_treeViewer && sender == m_treeViewer.get()) {
        if (m_treeViewer->getCurrentFolder() != m_shownFolder)
            followTreeViewer();
        return;
    }
    if (auto* entry = castTo<GTreeEntry>(sender); entry && m_informer) {
        auto& memory = gfolderview_detail::rebuildMemory();
        if (entry->hasFlag(GTreeEntry::kRebuilding)) {
            rebuildStarts(entry);
            return;
        }
        if (memory.folder && memory.folder == entry) {
            if (entry == m_shownFolder) {
                rebuildEnded(entry, message);
            } else {
                memory.forget();
                if (m_treeViewer)
                    FDependencies::instance()->deferChanged(m_treeViewer.get(), 1);
            }
            return;
        }
        if (entry == m_shownFolder) {
            if (message & GTreeInformer::kRebuilt) {
                if (GTreeSelection* selection = getTreeSelection())
                    selection->removeAll();
                clearFocus();
            }
            updateContentSize(true, true);
            if (message & GTreeInformer::kRedraw)
                redraw();
            return;
        }
        if (m_shownFolder && entry->getParentEntry() == m_shownFolder) {
            if ((message & GTreeInformer::kRebuilt) || entry->hasFlag(GTreeEntry::kMoved))
                redraw();
            else if (message & GTreeInformer::kRedraw)
                redrawEntry(entry, -1, true, false);
        }
        return;
    }
    if (m_columnList && sender == m_columnList.get()) {
        if (message & UColumnList::kSortingChanged) {
            applySortKey((message & UColumnList::kDirectionToggled) != 0);
            if (m_treeViewer)
                m_treeViewer->invalidate();
        } else {
            updateContentSize(false, false);
        }
        redraw();
        return;
    }
    if (sender == getTree() && m_shownFolder && getTree()->indexOfEntry(m_shownFolder, 8) < 0) {
        // The shown folder left the tree.
        m_shownFolder = nullptr;
    }
    GTreeViewerBase::update(sender, message);
}

// ---- drawing

void GFolderViewer::draw(UDrawPort& port, const platform::Rect& update)
{
    if (!m_informer || !getTree())
        return;
    const URect updateRect(update.x, update.y, update.right(), update.bottom());
    if (!hasTreeOption(kTransparent)) {
        port.setFill(m_informer->getBackgroundBrush());
        port.fillRect(update);
    }
    drawColumnSeparators(port, updateRect);
    drawGridLines(port, updateRect);
    const int32_t right = std::min(updateRect.right, getFrame().getWidth());
    int32_t y = 0;
    for (GTreeIterator walker = makeRowWalker(); !walker.isDone(); y += kRowHeight) {
        GTreeEntry* entry = walker.next();
        if (y >= updateRect.bottom)
            break;
        if (y + kRowHeight > updateRect.top)
            drawFolderRow(port, entry, y, right, false);
    }
}

void GFolderViewer::drawFolderRow(UDrawPort& port, GTreeEntry* entry, int32_t y, int32_t right, bool plain)
{
    const int32_t viewWidth = getFrame().getWidth();
    const int32_t row = y / kRowHeight;
    GTreeInformer::DisplayStyle& style = m_informer->getDisplayStyle();
    const platform::Rect saved = port.clip();
    platform::Rect viewClip;
    port.getClip(viewClip);
    (void)port.clipRect(platform::Rect{0, y, right, kRowHeight}.intersected(viewClip));
    const bool fullRow = (getOptions() & kFullRowSelection) != 0;
    if (!plain && fullRow && isSelected(entry)) {
        port.setFill(UBrush(style.colors[1]));
        port.fillRect(platform::Rect{0, y, viewWidth, kRowHeight});
    }
    const bool labelPlain = plain || !fullRow;
    const bool hasFocus = entry == m_focusEntry && host() && host()->focusView() == this;
    const int32_t nameId = m_informer->getNameColumnId();
    if (m_columnList && m_columnList->getVisibleCount() >= 2) {
        for (int32_t n = 0; n < m_columnList->getVisibleCount(); ++n) {
            int32_t left = 0, columnRight = 0;
            if (!m_columnList->getVisibleExtent(n, left, columnRight) || left >= right)
                break;
            const int32_t id = m_columnList->getVisibleColumnId(n);
            const URect cell(left, y, columnRight - 1, y + kRowHeight);
            (void)port.clipRect(deviceRect(cell).intersected(viewClip));
            const bool editorHere = m_editControl && id == m_editColumn && row == m_editRow;
            if (!editorHere) {
                if (id == nameId) {
                    const int32_t iconWidth = getIconWidth(entry);
                    if (entry->getDataObject() && iconWidth > 0) {
                        const URect label(cell.left + m_leftMargin + iconWidth + 3, y, cell.right, cell.bottom);
                        if (m_informer->drawCell(entry, port, label, nameId, row))
                            drawEntryIcon(port, {cell.left + m_leftMargin, y}, entry);
                        else
                            (void)drawRowContent(port, URect(cell.left + m_leftMargin, y, cell.right, cell.bottom), entry,
                                                 labelPlain, false);
                    } else {
                        (void)drawRowContent(port, URect(cell.left + m_leftMargin, y, cell.right, cell.bottom), entry,
                                             labelPlain, false);
                    }
                } else {
                    (void)m_informer->drawCell(entry, port, cell, id, row);
                }
            }
            if (hasFocus && id == m_editColumn) {
                port.setPen(UPen(style.colors[0]));
                port.frameRect(deviceRect(cell));
            }
            if (columnRight > right)
                break;
        }
    } else {
        const int32_t drawn =
            drawRowContent(port, URect(m_leftMargin, y, std::max(right, m_leftMargin), y + kRowHeight), entry, labelPlain, false);
        if (hasFocus) {
            port.setPen(UPen(style.colors[0]));
            port.frameRect(platform::Rect{0, y, viewWidth, kRowHeight});
        }
        (void)m_informer->drawCell(entry, port, URect(m_leftMargin + drawn + 11, y, right, y + kRowHeight), -1, row);
    }
    port.setClip(saved);
}

void GFolderViewer::resizeSubviews(const URect& oldBounds)
{
    // Rows are full width: a new width changes every row.
    if (oldBounds.getWidth() != getBounds().getWidth())
        invalidate();
    GTreeViewerBase::resizeSubviews(oldBounds);
}

// ---- mouse and keys

bool GFolderViewer::tryEditCell(GTreeEntry* entry, int32_t row, int32_t column, int32_t reason)
{
    URect cell;
    (void)cellRect(row, column, cell);
    if (column == m_informer->getNameColumnId())
        cell.left += getIconWidth(entry) + 3;
    setEditTarget(entry, column);
    return m_informer->editCell(entry, cell, column, this, reason);
}

bool GFolderViewer::onMouseDown(platform::Point point)
{
    auto keep = IPtr<GFolderViewer>::share(this);
    if (toolMouseDown(point))
        return true;
    setEditControl(nullptr);
    if (!m_informer || !getTree())
        return false;
    const Point where{point.x, point.y};
    const uint32_t modifiers = host() ? host()->modifiers() : 0;
    if (modifiers & (UKeyCode::kShift | UKeyCode::kCtrl)) {
        (void)trackSelection(where);
        return true;
    }
    GTreeRowLocator locator;
    URect rect;
    const bool hit = hitRow(where, locator) && getRowRect(locator, rect);
    GTreeSelection* selection = getTreeSelection();
    if (selection && selection->count() == 1 && m_editRow >= 0) {
        const bool otherRow = !hit || locator.row != m_editRow;
        m_editRow = -1;
        if (otherRow)
            return true;
    }
    if (!hit)
        return true;
    GTreeEntry* entry = locator.entry;
    const int32_t iconWidth = getIconWidth(entry);
    URect iconArea = rect;
    if (!m_informer->hasOption(GTreeInformer::kNoClickRename))
        iconArea.right = iconArea.left + iconWidth;
    const bool iconHit = (iconWidth > 0 && iconArea.pointInside(where)) || hasTreeOption(kWholeRowHit);
    const bool wasSelected = isSelected(entry);
    if (iconHit && entry->hasFlag(GTreeEntry::kMovable) && !m_informer->hasOption(GTreeInformer::kNoMoves)) {
        if (!wasSelected)
            selectRowAt(locator, rect, 1);
        if (passesDragThreshold(where)) {
            startDrag();
            return true;
        }
        // Released before the threshold: a click.
    }
    if (trackSelection(where))
        return true;
    const bool popup = hasTreeOption(kPopupMode);
    int32_t column = m_informer->getNameColumnId();
    if (m_columnList && m_columnList->getVisibleCount() >= 2)
        if (const int32_t index = m_columnList->getVisibleIndexAt(where.x); index >= 0)
            column = m_columnList->getVisibleColumnId(index);
    const bool waitsForDouble = popup || (column == m_informer->getNameColumnId() && iconHit) || hasTreeOption(kWholeRowHit);
    const bool doubleClick = waitsForDouble && host() && host()->isDoubleClick();
    if (popup && doubleClick) {
        confirmPopup(1);
        return true;
    }
    if (m_informer->hasOption(GTreeInformer::kNoInPlaceEdit))
        return true;
    if (entry->getParentEntry() && entry->getParentEntry()->hasFlag(GTreeEntry::kBuilt) && !locateRow(locator))
        return true; // rebuilt meanwhile
    const bool plainPress = !waitsForDouble && !(hasTreeOption(kWholeRowHit) && !wasSelected);
    if (entry->getDataObject() && (plainPress || doubleClick)) {
        if (tryEditCell(entry, locator.row, column, doubleClick ? 1 : 0))
            m_editRow = locator.row;
        return true;
    }
    if (plainPress && !iconHit && rect.pointInside(where) && !m_informer->hasOption(GTreeInformer::kNoClickRename) &&
        wasSelected && beginRename(entry, rect))
        return true;
    if (doubleClick && entry->hasFlag(GTreeEntry::kFolder))
        showInTree(entry);
    return true;
}

void GFolderViewer::showInTree(GTreeEntry* entry)
{
    GTreeViewer* treeViewer = m_treeViewer.get();
    GTree* tree = getTree();
    if (!treeViewer || !entry || !tree)
        return;
    auto keep = IPtr<GFolderViewer>::share(this);
    GTreeEntry* parent = entry->getParentEntry();
    if (parent && !parent->hasFlag(GTreeEntry::kExpanded) && treeViewer->rowOfEntry(parent) >= 0) {
        (void)tree->setExpanded(parent, true);
        treeViewer->updateContentSize(true, true);
        treeViewer->invalidate();
    }
    GTreeRowLocator locator{entry, -1, 0};
    if (!treeViewer->locateRow(locator))
        return;
    treeViewer->scrollToRow(locator.row);
    URect rect;
    (void)treeViewer->getRowRect(locator, rect);
    treeViewer->selectRowAt(locator, rect, 1);
    if (treeViewer->getCurrentFolder() != m_shownFolder)
        followTreeViewer();
}

void GFolderViewer::stepHorizontal(bool left)
{
    if (m_editControl || !m_focusEntry || !m_columnList || m_columnList->getVisibleCount() < 2)
        return;
    const int32_t count = m_columnList->getVisibleCount();
    int32_t index = m_columnList->getVisibleIndex(m_editColumn);
    if (index < 0)
        index = std::max(0, m_columnList->getVisibleIndex(m_informer->getNameColumnId()));
    const int32_t old = m_editColumn;
    if (left) {
        if (--index < 0) {
            index = count - 1;
            stepVertical(UKeyCode::kUp, false);
        }
    } else if (++index >= count) {
        index = 0;
        stepVertical(UKeyCode::kDown, false);
    }
    m_editColumn = m_columnList->getVisibleColumnId(index);
    if (m_editColumn != old) {
        redrawEntry(m_focusEntry, -1, false, false);
        int32_t l = 0, r = 0;
        URect visible;
        if (m_columnList->getVisibleExtent(index, l, r) && getVisibleRect(visible) && (l < visible.left || r > visible.right))
            (void)makeRectVisible(URect(l, visible.top, r, visible.top + 1), false);
    }
}

bool GFolderViewer::editFocus()
{
    if (!m_focusEntry || !m_informer)
        return false;
    if (!m_editControl && !m_informer->hasOption(GTreeInformer::kNoInPlaceEdit)) {
        const int32_t nameId = m_informer->getNameColumnId();
        const int32_t column = m_editColumn < 0 ? nameId : m_editColumn;
        const int32_t row = rowOfEntry(m_focusEntry);
        if (row >= 0) {
            if (tryEditCell(m_focusEntry, row, column, 0))
                return true;
            GTreeRowLocator locator{m_focusEntry, row, 0};
            URect rect;
            if (column == nameId && !m_informer->hasOption(GTreeInformer::kNoClickRename) && getRowRect(locator, rect) &&
                beginRename(m_focusEntry, rect))
                return true;
        }
    }
    if (m_focusEntry->hasFlag(GTreeEntry::kFolder))
        showInTree(m_focusEntry);
    return true;
}

void GFolderViewer::moveCellEditor(int32_t direction)
{
    if (direction < kPreviousCell || direction > kRowDown || !m_informer)
        return;
    const int32_t rows = countRows();
    if (rows == 0)
        return;
    const bool columns = m_columnList && m_columnList->getVisibleCount() >= 2;
    const int32_t count = columns ? m_columnList->getVisibleCount() : 1;
    const int32_t nameId = m_informer->getNameColumnId();
    int32_t row = std::max(0, rowOfEntry(m_focusEntry));
    int32_t index = columns ? std::max(0, m_columnList->getVisibleIndex(m_editColumn)) : 0;
    const int32_t startRow = row, startIndex = index, savedColumn = m_editColumn;
    for (int32_t steps = 0; steps <= rows * count; ++steps) {
        switch (direction) {
        case kPreviousCell:
            if (--index < 0) {
                index = count - 1;
                row = row == 0 ? rows - 1 : row - 1;
            }
            break;
        case kNextCell:
            if (++index >= count) {
                index = 0;
                row = row + 1 >= rows ? 0 : row + 1;
            }
            break;
        case kRowUp: row = row == 0 ? rows - 1 : row - 1; break;
        default: row = row + 1 >= rows ? 0 : row + 1; break;
        }
        if (row == startRow && index == startIndex)
            break;
        GTreeRowLocator locator{nullptr, row, 0};
        if (!locateRow(locator))
            break;
        if (locator.entry != m_focusEntry || !isSelected(locator.entry)) {
            URect rect;
            (void)getRowRect(locator, rect);
            selectRowAt(locator, rect, 1);
        }
        const int32_t column = columns ? m_columnList->getVisibleColumnId(index) : nameId;
        m_editColumn = column;
        scrollToRow(row);
        if (m_informer->hasOption(GTreeInformer::kNoInPlaceEdit))
            continue;
        if (tryEditCell(locator.entry, row, column, 2)) {
            m_editRow = row;
            return;
        }
        URect rect;
        if (column == nameId && !m_informer->hasOption(GTreeInformer::kNoClickRename) && getRowRect(locator, rect) &&
            beginRename(locator.entry, rect))
            return;
    }
    m_editColumn = savedColumn;
}

bool GFolderViewer::keyDown(const UKey& key)
{
    if (m_editControl) {
        int32_t move = -1;
        bool navigation = true;
        switch (key.keyIndex) {
        case UKeyCode::kTab: move = (key.modifiers & UKeyCode::kShift) ? kPreviousCell : kNextCell; break;
        case UKeyCode::kUp: move = kRowUp; break;
        case UKeyCode::kDown: move = kRowDown; break;
        case UKeyCode::kPageUp:
        case UKeyCode::kPageDown: break;
        default: navigation = false; break;
        }
        if (navigation) {
            auto keep = IPtr<GFolderViewer>::share(this);
            m_options |= kKeyNavigation;
            setEditControl(nullptr);
            FDependencies::instance()->deliverDeferredChanges();
            moveCellEditor(move);
            m_options &= ~uint32_t(kKeyNavigation);
            return true;
        }
    }
    if (key.keyIndex == UKeyCode::kTab)
        return false;
    return GTreeViewerBase::keyDown(key);
}

int32_t GFolderViewer::notify(FMessage& message)
{
    if (message.hasName("ResetEditControl")) {
        const int32_t result = GTreeViewerBase::notify(message);
        // A cell editor opened by a click keeps its row while the button is still down.
        if (!m_editControl && getMouseButtons() == 0)
            m_editRow = -1;
        return result;
    }
    if (message.hasName("Interpret")) {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (action && action->getCategory() == "Edit" && action->getName() == "Select All") {
            GTreeViewerBase::selectAll(true);
            return 1;
        }
    }
    if (message.hasName("CanInterpret")) {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (action && action->getCategory() == "Edit" && action->getName() == "Select All")
            return GViewer::notify(message);
    }
    return GTreeViewerBase::notify(message);
}

// ---------------------------------------------------------------- GFolderTitleView

GFolderTitleView::GFolderTitleView(const URect& frame, GFolderViewer* viewer)
    : UView(frame, nullptr), m_viewer(IPtr<GFolderViewer>::share(viewer))
{
    if (m_viewer)
        m_viewer->addDependent(this);
    refreshTitle();
}

GFolderTitleView::~GFolderTitleView()
{
    if (m_viewer)
        m_viewer->removeDependent(this);
}

void GFolderTitleView::refreshTitle()
{
    GTreeViewer* treeViewer = m_viewer ? m_viewer->getTreeViewer() : nullptr;
    GTreeEntry* folder = treeViewer ? treeViewer->getCurrentFolder() : nullptr;
    GTree* tree = m_viewer ? m_viewer->getTree() : nullptr;
    if (!folder || !tree)
        return;
    Orvantide::String path;
    if (tree->getPath(folder, path, '\\', nullptr))
        m_title = path;
    invalidate();
}

void GFolderTitleView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_viewer.get()) {
        refreshTitle();
        return;
    }
    UView::update(sender, message);
}

void GFolderTitleView::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    (void)getScheme().drawElement(port, platform::Rect{0, 0, getFrame().getWidth(), getFrame().getHeight()},
                                  UScheme::kElementTitledBox, nullptr);
}

void GFolderTitleView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const platform::Rect inner{2, 2, getFrame().getWidth() - 3, getFrame().getHeight() - 4};
    port.setFill(getViewColor());
    port.fillRect(inner);
    std::string text = FTranslationTable::instance().translate("Viewing: ");
    if (m_title.getText())
        text += m_title.getText();
    UFont font = getScheme().getFont(1);
    font.setColor(UColor::UColorFromTable(0));
    port.setFont(font);
    constexpr int32_t kInset = 4;
    port.drawStringInRect(text.c_str(), platform::Rect{inner.x + kInset, inner.y, inner.width - kInset, inner.height}, 0x01, 0);
}

// ---------------------------------------------------------------- GFolderView

GFolderView::GFolderView(const URect& frame, GTreeView* treeView, uint64_t scrollOptions)
    : GFolderView(frame, treeView ? castTo<GTreeViewer>(treeView->getViewer()) : nullptr, scrollOptions)
{
}

GFolderView::GFolderView(const URect& frame, GTreeViewer* treeViewer, uint64_t scrollOptions)
    : GTreeViewBase(frame, scrollOptions | 0x80)
{
    auto* viewer = new GFolderViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), treeViewer);
    setContentView(viewer);
    if (scrollOptions & kHeader)
        showColumnHeader(true);
    viewer->updateContentSize(true, true);
}

// ---------------------------------------------------------------- GExplorerView

GExplorerView::GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle, bool titleBar,
                             int32_t split)
    : UView(frame, nullptr)
{
    const int32_t width = frame.getWidth(), height = frame.getHeight();
    const int32_t leftWidth = split > 0 ? std::min(split, width) : width / 2;
    const int32_t rightWidth = width - leftWidth;
    const bool header = columnTitle != nullptr;
    // Style bit 1 hides the leaves: the tree shows folders only.
    m_treeView = new GTreeView(URect(0, 0, leftWidth, height), informer,
                               GTreeViewerBase::kShowLeaves | (header ? uint32_t(GTreeViewerBase::kColumnHeader) : 0u),
                               header ? 0x1b : 0x13);
    if (header) {
        auto list = IPtr<UColumnList>::adopt(new UColumnList(3));
        if (UColumn* column = list->addColumn(50, columnTitle))
            column->number = -1;
        m_treeView->setColumnList(list.get());
    }
    (void)addView(m_treeView);

    auto* container = new UView(URect(leftWidth, 0, width, height), nullptr);
    constexpr int32_t kTitleHeight = 20;
    if (titleBar) {
        m_folderView = new GFolderView(URect(0, kTitleHeight, rightWidth, height), m_treeView, header ? 0x1b : 0x13);
        m_titleView = new GFolderTitleView(URect(0, 0, rightWidth, kTitleHeight), m_folderView->getFolderViewer());
        m_titleView->setAutosizeFlags(int16_t(kAttachLeft | kAttachTop | kAttachRight));
        (void)container->addView(m_titleView);
    } else {
        m_folderView = new GFolderView(URect(0, 0, rightWidth, height), m_treeView, header ? 0x19 : 0x11);
    }
    m_folderView->setAutosizeFlags(int16_t(kAutosizeMask));
    (void)container->addView(m_folderView);
    (void)addView(container);

    m_separator = new USeparatorView(m_treeView, container, USeparatorView::kThin);
    (void)addView(m_separator);
}
