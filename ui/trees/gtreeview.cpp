#include "ui/trees/gtreeview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/graphics/upoint.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdlinkedlist.h"
#include "ui/draw/udrawport.h"
#include "ui/control/ukeyselector.h"
#include "ui/draw/uoverlaydrawing.h"
#include "ui/lists/ucolumnview.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"

CM_REGISTER_ABSTRACT_CLASS(GTreeViewer, 0)
CM_REGISTER_ABSTRACT_CLASS(GTreeViewBase, 0)
CM_REGISTER_ABSTRACT_CLASS(GTreeView, 0)

using Orvantide::IPtr;
using Orvantide::Point;

namespace gtreeview_detail {

platform::Rect toDevice(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

void line(UDrawPort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    port.moveTo({x0, y0});
    port.lineTo({x1, y1});
}

UPen dottedPen(const UColor& color)
{
    UPen pen(color);
    pen.lineStyle = 10;
    return pen;
}

// The wait cursor while children are built.
class BusyCursor {
public:
    explicit BusyCursor(bool show) : m_host(show ? UView::host() : nullptr)
    {
        if (m_host)
            m_host->setBusy(true);
    }
    ~BusyCursor()
    {
        if (m_host)
            m_host->setBusy(false);
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    UViewHost* m_host;
};

// The rubber band of a selecting drag: a frame inverted straight into the window's back buffer and
// inverted again to go, so the window's pixels come back exactly as they were.
class TreeRubberBand : public UOverlayView {
public:
    TreeRubberBand(UViewHost& host, UView& window, Point origin, Point start)
        : m_host(host), m_window(window), m_origin(origin), m_start(start), m_end(start)
    {
        m_overlay.setType(3);
    }
    ~TreeRubberBand() override { hide(); }

    void invalidRect(const platform::Rect& rect) override
    {
        (void)m_window.invalidRect(URect(rect.x, rect.y, rect.right(), rect.bottom()));
    }
    void paintWindowNow() override { (void)m_host.paintWindow(&m_window); }
    void redrawNow(const platform::Rect& rect) override
    {
        invalidRect(rect);
        paintWindowNow();
    }
    IPtr<UDrawPort> newDrawPort() override
    {
        platform::Surface* buffer = m_host.windowBuffer(&m_window);
        if (!buffer || buffer->isEmpty())
            return nullptr;
        return IPtr<UDrawPort>::adopt(new UDrawPort(*buffer));
    }
    void trackTo(const Point& point) { m_end = point; }
    void show()
    {
        if (m_shown)
            return;
        const int32_t left = std::min(m_start.x, m_end.x), top = std::min(m_start.y, m_end.y);
        const platform::Rect rect{left + m_origin.x, top + m_origin.y, std::abs(m_end.x - m_start.x) + 1,
                                  std::abs(m_end.y - m_start.y) + 1};
        if (const IPtr<UDrawPort> port = newDrawPort()) {
            m_overlay.drawFrame(*port, rect);
            m_shown = true;
            m_host.presentWindow(&m_window, URect(rect.x, rect.y, rect.right(), rect.bottom()));
        }
    }
    void hide()
    {
        if (!m_shown)
            return;
        m_shown = false;
        const platform::Rect area = m_overlay.area();
        m_overlay.erase(this, true);
        if (!area.isEmpty())
            m_host.presentWindow(&m_window, URect(area.x, area.y, area.right(), area.bottom()));
    }

private:
    UViewHost& m_host;
    UView& m_window;
    Point m_origin, m_start, m_end;
    UOverlayDrawing m_overlay;
    bool m_shown = false;
};

} // namespace gtreeview_detail

using gtreeview_detail::line;
using gtreeview_detail::toDevice;

// ---------------------------------------------------------------- GTreeViewer

GTreeViewer::GTreeViewer(const URect& frame, GTreeInformer* informer, uint32_t style)
    : GTreeViewerBase(URect(0, 0, frame.getWidth(), frame.getHeight()), informer, false)
{
    m_options = (style & ~uint32_t(kShowLeaves | kNameSearch)) | ((style & kShowLeaves) ? 0u : uint32_t(kShowLeaves));
    if (style & kNameSearch)
        setNameSearch(true);
    if ((style & kColumnSeparators) && (style & kGridLines))
        setMargins(0, 0);
    if (GTree* tree = getTree()) {
        if (hasTreeOption(kAllExpanded))
            tree->setAllExpanded(true);
        else if (tree->getRoot())
            (void)tree->setExpanded(tree->getRoot(), true);
    }
}

int32_t GTreeViewer::yToRow(int32_t y) const
{
    const int32_t offset = y - m_topMargin;
    return offset < 0 ? -1 : offset / kRowHeight;
}

int32_t GTreeViewer::countRows()
{
    int32_t rows = 0;
    for (GTreeIterator walker = makeRowWalker(); !walker.isDone(); (void)walker.next())
        ++rows;
    return rows;
}

bool GTreeViewer::getRowRect(GTreeRowLocator& locator, URect& rect)
{
    GTree* tree = getTree();
    Orvantide::String title;
    if (!tree || !locator.entry || !tree->findEntryTitle(locator.entry, title))
        return false;
    const int32_t left = m_leftMargin + locator.depth * kIndent + getNameColumnOffset();
    const int32_t top = rowToY(locator.row);
    const int32_t textWidth = measureTextWidth(*m_informer->getEntryFont(), title.getText() ? title.getText() : "");
    rect.set(left, top, left + getIconWidth(locator.entry) + textWidth + 4, top + kRowHeight);
    return true;
}

void GTreeViewer::getContentSize(URect& size)
{
    int32_t widest = 0, rows = 0;
    GTree* tree = getTree();
    const UFont font = m_informer ? *m_informer->getEntryFont() : UFont();
    for (GTreeIterator walker = makeRowWalker(); tree && !walker.isDone(); ++rows) {
        const int32_t depth = walker.getDepth();
        GTreeEntry* entry = walker.next();
        int32_t width = m_leftMargin + depth * kIndent + getIconWidth(entry);
        Orvantide::String title;
        if (tree->findEntryTitle(entry, title))
            width += measureTextWidth(font, title.getText() ? title.getText() : "") + 4;
        widest = std::max(widest, width);
    }
    int32_t width = widest;
    if (m_columnList && m_columnList->getVisibleCount() >= 2 && m_informer) {
        const int32_t nameId = m_informer->getNameColumnId();
        if (UColumn* column = m_columnList->findColumn(nameId); column && column->minWidth < widest + m_leftMargin)
            (void)m_columnList->setMinimumWidth(nameId, widest + m_leftMargin);
        width = m_columnList->getTotalWidth();
    }
    size.set(0, 0, width, rows * kRowHeight + 2 * m_topMargin);
}

// ---- drawing

void GTreeViewer::draw(UDrawPort& port, const platform::Rect& update)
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
    const int32_t viewWidth = getFrame().getWidth();
    if (m_columnList && m_columnList->getVisibleCount() >= 2) {
        for (int32_t n = 0; n < m_columnList->getVisibleCount(); ++n) {
            int32_t left = 0, right = 0;
            if (!m_columnList->getVisibleExtent(n, left, right))
                break;
            if (left >= viewWidth || left >= updateRect.right)
                break;
            URect strip(left, 0, right - (hasTreeOption(kColumnSeparators) ? 1 : 0), getFrame().getHeight());
            if (strip.right > updateRect.left)
                drawTreeRows(port, strip, updateRect, m_columnList->getVisibleColumnId(n));
        }
    } else {
        drawTreeRows(port, URect(0, 0, viewWidth, getFrame().getHeight()), updateRect, -1);
    }
}

void GTreeViewerBase::drawColumnSeparators(UDrawPort& port, const URect& rect)
{
    if (!hasTreeOption(kColumnSeparators) || !m_columnList || m_columnList->getVisibleCount() < 2)
        return;
    port.setPen(UPen(m_informer->getDisplayStyle().colors[7]));
    const int32_t count = m_columnList->getVisibleCount();
    for (int32_t n = 0; n < count; ++n) {
        if (n == count - 1 && !hasTreeOption(kLastColumnOpen))
            break;
        int32_t left = 0, right = 0;
        if (!m_columnList->getVisibleExtent(n, left, right) || right - 1 > rect.right)
            break;
        line(port, right - 1, rect.top, right - 1, rect.bottom - 1);
    }
}

void GTreeViewerBase::drawGridLines(UDrawPort& port, const URect& rect)
{
    if (!hasTreeOption(kGridLines))
        return;
    port.setPen(UPen(m_informer->getDisplayStyle().colors[7]));
    for (int32_t row = 1;; ++row) {
        const int32_t y = rowToY(row);
        if (y >= rect.bottom)
            break;
        if (y >= rect.top)
            line(port, rect.left, y, rect.right - 1, y);
    }
}

bool GTreeViewer::hasVisibleNextSibling(GTreeEntry* entry, bool foldersOnly)
{
    for (GTreeEntry* next = entry ? entry->getNextSibling() : nullptr; next; next = next->getNextSibling())
        if (m_informer->isVisible(next) && (!foldersOnly || next->hasFlag(GTreeEntry::kFolder)))
            return true;
    return false;
}

int32_t GTreeViewer::countVisibleDescendants(GTreeEntry* entry, bool lastChildOnly)
{
    if (!entry || !entry->hasFlag(GTreeEntry::kExpanded))
        return 0;
    const bool foldersOnly = !hasTreeOption(kShowLeaves);
    int32_t count = 0;
    for (GTreeEntry* child = entry->getFirstSubEntry(); child; child = child->getNextSibling()) {
        if (!m_informer->isVisible(child) || (foldersOnly && !child->hasFlag(GTreeEntry::kFolder)))
            continue;
        ++count;
        if (child->hasSubEntries() && (!lastChildOnly || hasVisibleNextSibling(child, foldersOnly)))
            count += countVisibleDescendants(child, false);
    }
    return count;
}

namespace gtreeview_detail {

// Rows an entry's vertical line spans, from its cache or counted and cached.
int32_t lineRows(GTreeViewer& viewer, GTreeEntry* entry)
{
    int32_t rows = entry->getRowCount();
    if (rows < 0) {
        rows = viewer.countVisibleDescendants(entry, true);
        entry->setRowCount(rows);
    }
    return rows;
}

// Every row below an entry that belongs to its subtree: the line's span, then the last visible
// child's own rows, down the chain of last children.
int32_t rowsBelow(GTreeViewer& viewer, GTreeInformer& informer, GTreeEntry* entry, bool foldersOnly)
{
    int32_t total = 0;
    while (entry && entry->hasChildren() && entry->hasFlag(GTreeEntry::kExpanded)) {
        const int32_t span = lineRows(viewer, entry);
        if (span <= 0)
            break;
        total += span;
        GTreeEntry* last = nullptr;
        for (GTreeEntry* child = entry->getLastSubEntry(); child; child = child->getPreviousSibling())
            if (informer.isVisible(child) && (!foldersOnly || child->hasFlag(GTreeEntry::kFolder))) {
                last = child;
                break;
            }
        entry = last;
    }
    return total;
}

} // namespace gtreeview_detail

void GTreeViewer::drawTreeRows(UDrawPort& port, const URect& strip, const URect& updateRect, int32_t column)
{
    GTree* tree = getTree();
    GTreeEntry* root = tree ? tree->getRoot() : nullptr;
    if (!root)
        return;
    GTreeInformer& informer = *m_informer;
    const bool foldersOnly = !hasTreeOption(kShowLeaves);
    const bool hideRoot = hasTreeOption(kHideRoot);
    const int32_t nameId = informer.getNameColumnId();
    const bool nameColumn = column < 0 || column == nameId;
    const UPen linePen = gtreeview_detail::dottedPen(informer.getDisplayStyle().colors[5]);
    auto accepted = [&](GTreeEntry* e) { return informer.isVisible(e) && (!foldersOnly || e->hasFlag(GTreeEntry::kFolder)); };
    auto descends = [&](GTreeEntry* e) { return e->hasChildren() && e->hasFlag(GTreeEntry::kExpanded) && informer.isVisible(e); };

    int32_t rowTop = hideRoot ? m_topMargin - kRowHeight : m_topMargin;
    int32_t rowCount = 0;
    std::vector<GTreeEntry*> open;
    GTreeEntry* e = root;
    while (e) {
        const int32_t depth = static_cast<int32_t>(open.size());
        bool skipChildren = false;
        if (e == root || accepted(e)) {
            const int32_t rowBottom = rowTop + kRowHeight;
            if (updateRect.bottom < rowBottom - 2 * kRowHeight)
                break;
            // A subtree wholly above the update area is stepped over by its row count.
            int32_t below = 0;
            if (rowBottom <= updateRect.top && descends(e)) {
                below = gtreeview_detail::rowsBelow(*this, informer, e, foldersOnly);
                if (rowBottom + below * kRowHeight <= updateRect.top)
                    skipChildren = true;
            }
            int32_t x = strip.left;
            if (nameColumn) {
                x = m_leftMargin + depth * kIndent + strip.left;
                const int32_t y = rowTop + 8;
                port.setPen(linePen);
                if (rowBottom > updateRect.top && depth > 0)
                    line(port, (y % 2 == 0) ? x - 15 : x - 14, y, x - 1, y);
                const bool expandable = tree->hasChildren(e, foldersOnly);
                if (expandable) {
                    const int32_t n = gtreeview_detail::lineRows(*this, e);
                    if (n > 0) {
                        int32_t y0 = rowBottom - ((e == root && hideRoot) ? kRowHeight : 0);
                        y0 = std::max(y0, int32_t(updateRect.top));
                        int32_t y1 = rowTop + n * kRowHeight + 8 - 1;
                        if (y0 < y1) {
                            port.setPen(linePen);
                            line(port, x + 10, y0 & ~1, x + 10, y1 & ~1);
                        }
                    }
                    if (rowBottom > updateRect.top && depth > 0 && !hasTreeOption(kAllExpanded))
                        drawExpandBox(port, {x, rowTop}, e->hasFlag(GTreeEntry::kExpanded));
                }
            }
            if (rowBottom > updateRect.top && (depth > 0 || !hideRoot)) {
                URect cell(x, rowTop, strip.right, rowBottom);
                platform::Rect saved = port.clip();
                platform::Rect viewClip;
                port.getClip(viewClip);
                (void)port.clipRect(toDevice(cell).intersected(viewClip));
                if (!nameColumn)
                    (void)informer.drawCell(e, port, cell, column, rowCount);
                else
                    (void)drawRowContent(port, cell, e, false, true);
                port.setClip(saved);
            }
            ++rowCount;
            rowTop += kRowHeight;
            if (skipChildren) {
                rowTop += below * kRowHeight;
                rowCount += below;
            }
        }
        if (!skipChildren && descends(e)) {
            open.push_back(e);
            e = e->getFirstSubEntry();
            continue;
        }
        GTreeEntry* next = e == root ? nullptr : e->getNextSibling();
        while (!next && !open.empty()) {
            GTreeEntry* parent = open.back();
            open.pop_back();
            next = parent == root ? nullptr : parent->getNextSibling();
        }
        e = next;
    }
}

int32_t GTreeViewerBase::drawRowContent(UDrawPort& port, const URect& rect, GTreeEntry* entry, bool plain, bool focusFrame)
{
    GTree* tree = getTree();
    if (!tree || !entry)
        return 0;
    GTreeInformer::DisplayStyle& style = m_informer->getDisplayStyle();
    Orvantide::String title;
    const bool hasTitle = tree->findEntryTitle(entry, title);
    const int32_t w = getIconWidth(entry);
    int32_t t = 0;
    bool highlighted = false;
    if (hasTitle) {
        port.setFont(*m_informer->getEntryFont());
        t = port.getStringWidth(title.getText() ? title.getText() : "");
        const bool target = entry == m_informer->getDropTarget();
        if (!plain && (target || isSelected(entry))) {
            port.setFill(UBrush(style.colors[target ? 3 : 1]));
            port.fillRect(toDevice(URect(rect.left + w, rect.top, rect.left + w + t + 5, rect.bottom)));
            highlighted = true;
        }
    }
    if (w > 0)
        drawEntryIcon(port, {rect.left, rect.top}, entry);
    if (!hasTitle)
        return w;
    GTreeInformer::setDrawingSelectedRow(highlighted);
    port.setFont(*m_informer->getEntryFont());
    GTreeInformer::setDrawingSelectedRow(false);
    port.drawStringInRect(title.getText() ? title.getText() : "",
                          toDevice(URect(rect.left + w, rect.top, rect.right, rect.bottom)), 0x01, 0);
    const int32_t drawn = w + t + 4;
    if (focusFrame && entry == m_focusEntry && drawn > 0 && host() && host()->focusView() == this) {
        port.setPen(UPen(style.colors[0]));
        port.frameRect(toDevice(URect(rect.left + w, rect.top, rect.left + w + t + 5, rect.bottom)));
    }
    return drawn;
}

void GTreeViewerBase::drawEntryIcon(UDrawPort& port, const Point& point, GTreeEntry* entry)
{
    if (hasTreeOption(kNoIcons) || !entry)
        return;
    const bool open = entry->hasFlag(GTreeEntry::kCurrentFolder) && !hasTreeOption(kAllExpanded);
    CmObject* picture = nullptr;
    int32_t answer = 0;
    if (CmObject* object = entry->getDataObject()) {
        answer = m_informer->getIcon(object, open, picture);
        if (answer == 0)
            answer = m_informer->getEntryIcon(entry, open, picture) ? 1 : 0;
    } else if (m_informer->getEntryIcon(entry, open, picture)) {
        answer = 1;
    } else {
        GTreeInformer::DisplayStyle& style = m_informer->getDisplayStyle();
        if (style.closedFolder)
            picture = open && style.openFolder ? style.openFolder : style.closedFolder;
    }
    if (auto* bitmap = castTo<UBitmap>(picture); bitmap && bitmap->getWidth() > 0 && bitmap->getHeight() > 0) {
        int32_t width = bitmap->getWidth(), height = bitmap->getHeight();
        if (width > kIconWidth || height > kRowHeight) {
            // Shrunk keeping the aspect ratio.
            if (width * kRowHeight > height * kIconWidth) {
                height = std::max(1, height * kIconWidth / width);
                width = kIconWidth;
            } else {
                width = std::max(1, width * kRowHeight / height);
                height = kRowHeight;
            }
        }
        const int32_t x = point.x + (kIconWidth - width) / 2, y = point.y + (kRowHeight - height) / 2;
        port.drawBitmap(bitmap, platform::Rect{0, 0, bitmap->getWidth(), bitmap->getHeight()},
                        platform::Rect{x, y, width, height}, 0);
        return;
    }
    if (answer != -1 && (entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder)))
        drawFolderIcon(port, point, open);
}

void GTreeViewerBase::drawFolderIcon(UDrawPort& port, const Point& p, bool open)
{
    const int32_t x = p.x, y = p.y;
    const std::vector<platform::Point> body{{x + 3, y + 14}, {x + 17, y + 14}, {x + 17, y + 5}, {x + 8, y + 5},
                                            {x + 8, y + 2},  {x + 3, y + 2},   {x + 3, y + 14}};
    port.setFill(UBrush(m_informer->getDisplayStyle().colors[4]));
    port.fillPolygon(body);
    port.setPen(UPen(10));
    port.framePolygon(body);
    if (!open) {
        port.setPen(UPen(1));
        port.moveTo({x + 17, y + 6});
        port.lineTo({x + 4, y + 6});
        port.lineTo({x + 4, y + 12});
    }
    port.setPen(UPen(0));
    port.moveTo({x + 3, y + 13});
    port.lineTo({x + 16, y + 13});
    port.lineTo({x + 16, y + 6});
    if (open) {
        const std::vector<platform::Point> flap{{x + 3, y + 14}, {x, y + 8}, {x + 14, y + 8}, {x + 17, y + 14}, {x + 3, y + 14}};
        port.fillPolygon(flap);
        port.setPen(UPen(10));
        port.framePolygon(flap);
    }
}

void GTreeViewer::expandBoxRect(const Point& point, URect& rect) { rect.set(point.x - 19, point.y + 3, point.x - 10, point.y + 12); }

void GTreeViewer::drawExpandBox(UDrawPort& port, const Point& point, bool expanded)
{
    URect box;
    expandBoxRect(point, box);
    GTreeInformer::DisplayStyle& style = m_informer->getDisplayStyle();
    port.setFill(UBrush(style.colors[2]));
    port.fillRect(toDevice(box));
    port.setPen(UPen(style.colors[5]));
    port.frameRect(toDevice(box));
    port.setPen(UPen(0));
    line(port, box.left + 2, box.top + 4, box.right - 3, box.top + 4);
    if (!expanded)
        line(port, box.left + 4, box.top + 2, box.left + 4, box.bottom - 3);
}

// ---- expansion, folder and focus

bool GTreeViewer::toggleExpandBox(const Point& point, GTreeRowLocator& locator)
{
    GTree* tree = getTree();
    GTreeEntry* entry = locator.entry;
    if (!tree || !entry || locator.depth < 1 || hasTreeOption(kAllExpanded) ||
        !tree->hasChildren(entry, !hasTreeOption(kShowLeaves)))
        return false;
    URect box;
    expandBoxRect({m_leftMargin + locator.depth * kIndent, rowToY(locator.row)}, box);
    box.inset(-2);
    box.offset(getNameColumnOffset(), 0);
    if (!box.pointInside(point))
        return false;
    if (m_informer->isExpansionLocked(entry))
        return true;
    const bool expanded = entry->hasFlag(GTreeEntry::kExpanded);
    if (expanded && m_focusEntry && entry->isAncestorOf(m_focusEntry, true)) {
        GTreeSelection* selection = getTreeSelection();
        selection->setNotifying(false);
        selection->removeAll();
        markCurrentFolder(entry);
        setFocus(entry);
        (void)selection->add(entry);
        selection->setNotifying(true);
    }
    const gtreeview_detail::BusyCursor busy(!expanded && entry->countSubEntries(false) == 0);
    (void)tree->setExpanded(entry, !expanded);
    updateContentSize(true, true);
    redraw();
    return true;
}

bool GTreeViewer::hitExpandBoxAt(const Point& point)
{
    GTreeRowLocator locator;
    return hitRow(point, locator) && toggleExpandBox(point, locator);
}

void GTreeViewer::toggleFocusExpansion()
{
    GTree* tree = getTree();
    if (!tree || hasTreeOption(kAllExpanded) || !m_focusEntry || m_focusEntry == tree->getRoot())
        return;
    const bool expanded = m_focusEntry->hasFlag(GTreeEntry::kExpanded);
    (void)tree->setExpanded(m_focusEntry, !expanded);
    if (m_focusEntry->hasFlag(GTreeEntry::kExpanded) != expanded) {
        updateContentSize(true, true);
        redraw();
    }
}

void GTreeViewer::markCurrentFolder(GTreeEntry* folder)
{
    GTree* tree = getTree();
    if (m_currentFolder && m_currentFolder != folder)
        (void)tree->setCurrentFolder(m_currentFolder, false);
    m_currentFolder = folder;
    if (folder)
        (void)tree->setCurrentFolder(folder, true);
}

void GTreeViewer::expandAncestors(GTreeEntry* entry)
{
    std::vector<GTreeEntry*> path;
    for (GTreeEntry* p = entry ? entry->getParentEntry() : nullptr; p; p = p->getParentEntry())
        path.push_back(p);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (!(*it)->hasFlag(GTreeEntry::kExpanded))
            (void)getTree()->setExpanded(*it, true);
}

void GTreeViewer::collapseAncestors(GTreeEntry* entry)
{
    GTree* tree = getTree();
    for (GTreeEntry* p = entry ? entry->getParentEntry() : nullptr; p && p != tree->getRoot(); p = p->getParentEntry())
        (void)tree->setExpanded(p, false);
}

void GTreeViewer::openFolder(GTreeEntry* entry, bool force)
{
    if (!entry || (entry == m_currentFolder && !force))
        return;
    if (!force && m_currentFolder && !hasTreeOption(kAllExpanded))
        collapseAncestors(m_currentFolder);
    markCurrentFolder(entry);
    expandAncestors(entry);
    GTreeSelection* selection = getTreeSelection();
    selection->setNotifying(false);
    selection->removeAll();
    setFocus(entry);
    (void)selection->add(entry);
    selection->setNotifying(true);
    if (isWindowOpen()) {
        updateContentSize(true, true);
        scrollToRow(rowOfEntry(entry));
        redraw();
    }
}

void GTreeViewer::focusEntry(GTreeEntry* entry, bool collapseOld, bool scroll)
{
    if (entry == m_focusEntry)
        return;
    if (!entry) {
        if (m_currentFolder == m_focusEntry)
            markCurrentFolder(nullptr);
        clearFocus();
        return;
    }
    if (collapseOld && !hasTreeOption(kAllExpanded) && m_focusEntry)
        collapseAncestors(m_focusEntry);
    markCurrentFolder(entry->hasFlag(GTreeEntry::kFolder) ? entry : entry->getParentEntry());
    setFocus(entry);
    expandAncestors(entry);
    GTreeSelection* selection = getTreeSelection();
    selection->setNotifying(false);
    selection->removeAll();
    (void)selection->add(entry);
    selection->setNotifying(true);
    if (scroll && isWindowOpen()) {
        updateContentSize(true, true);
        scrollToRow(rowOfEntry(entry));
    }
    redraw();
}

void GTreeViewerBase::scrollToRow(int32_t row)
{
    if (row < 0)
        return;
    const int32_t top = rowToY(row);
    (void)makeRectVisible(URect(0, top, 1, top + kRowHeight), false);
}

// ---- selection

void GTreeViewer::selectRowAt(GTreeRowLocator locator, const URect& rect, int32_t mode)
{
    GTreeEntry* e = locator.entry;
    GTreeSelection* selection = getTreeSelection();
    if (!e || !selection)
        return;
    bool exclusive = (mode & 0xff) != 0;
    if (m_focusEntry && !exclusive) {
        if (!m_informer->hasOption(GTreeInformer::kSelectAcrossParents) &&
            e->getParentEntry() != m_focusEntry->getParentEntry()) {
            exclusive = true;
        } else {
            (void)selection->add(e);
            if (!rect.isEmpty())
                (void)invalidRect(rect);
            return;
        }
    }
    if (e == m_focusEntry && selection->contains(e)) {
        if (selection->count() < 2)
            return;
    }
    selection->setNotifying(false);
    selection->removeAll();
    clearFocus();
    if (e->hasFlag(GTreeEntry::kFolder)) {
        const gtreeview_detail::BusyCursor busy(true);
        markCurrentFolder(e);
    }
    setFocus(e);
    (void)selection->add(e);
    redraw();
    selection->setNotifying(true);
}

void GTreeViewer::deselectRowAt(GTreeRowLocator locator, const URect& rect)
{
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !locator.entry)
        return;
    const bool was = selection->contains(locator.entry);
    (void)selection->remove(locator.entry);
    if (was && !rect.isEmpty())
        (void)invalidRect(rect);
}

void GTreeViewer::selectAll(bool select)
{
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return;
    if (!select || m_informer->hasOption(GTreeInformer::kSelectAcrossParents)) {
        GTreeViewerBase::selectAll(select);
        return;
    }
    GTreeEntry* first = selection->firstEntry();
    if (!first)
        return;
    GTreeEntry* scope = nullptr;
    if (first->getDataObject()) {
        scope = first->getParentEntry();
        if (!scope)
            return;
    } else {
        if (!first->hasChildren())
            return;
        selection->removeAll();
        clearFocus();
        if (!first->hasFlag(GTreeEntry::kExpanded)) {
            (void)getTree()->setExpanded(first, true);
            updateContentSize(true, true);
        }
        scope = first;
    }
    const bool foldersOnly = !hasTreeOption(kShowLeaves);
    selection->setNotifying(false);
    for (GTreeEntry* child = scope->getFirstSubEntry(); child; child = child->getNextSibling()) {
        if (!m_informer->isVisible(child) || (foldersOnly && !child->hasFlag(GTreeEntry::kFolder)))
            continue;
        (void)selection->add(child);
        if (!m_focusEntry)
            setFocus(child);
    }
    selection->setNotifying(true);
    redraw();
}

void GTreeViewerBase::selectLocated(int32_t row) { selectRow(GTreeRowLocator{nullptr, row, 0}, true); }

bool GTreeViewerBase::trackSelection(const Point& point)
{
    GTreeRowLocator pressed;
    if (!hitRow(point, pressed))
        return true;
    GTreeSelection* selection = getTreeSelection();
    const uint32_t modifiers = host() ? host()->modifiers() : 0;
    URect rect;
    (void)getRowRect(pressed, rect);
    if (hasTreeOption(kMultiSelect) && (modifiers & (UKeyCode::kCtrl | UKeyCode::kMeta))) {
        if (selection->contains(pressed.entry)) {
            deselectRowAt(pressed, rect);
        } else {
            selectRowAt(pressed, rect, 0);
            if (getOptions() & kEntrySelectedMessage)
                sendEntrySelected(pressed.entry);
        }
        return true;
    }
    const bool crossLevel = m_informer->hasOption(GTreeInformer::kSelectAcrossParents);
    std::unique_ptr<gtreeview_detail::TreeRubberBand> band;
    if (hasTreeOption(kRubberSelect) && host() && getWindow()) {
        Point origin;
        addOffset(origin);
        band = std::make_unique<gtreeview_detail::TreeRubberBand>(*host(), *getWindow(), origin, point);
        band->show();
    }
    int32_t current = pressed.row;
    int32_t previous = -1;
    int32_t anchor = pressed.row;
    for (bool first = true;; first = false) {
        if (current != previous) {
            if (band)
                band->hide();
            if (hasTreeOption(kMultiSelect)) {
                if (first && (modifiers & UKeyCode::kShift)) {
                    GTreeEntry* anchorEntry = selection->firstEntry();
                    anchor = anchorEntry ? rowOfEntry(anchorEntry) : -1;
                    if (anchor < 0)
                        anchor = pressed.row;
                    const int32_t lo = std::min(anchor, current), hi = std::max(anchor, current);
                    selection->setNotifying(false);
                    GTreeIterator walker = makeRowWalker();
                    std::vector<GTreeEntry*> keep;
                    for (int32_t row = 0; !walker.isDone(); ++row) {
                        const int32_t depth = walker.getDepth();
                        GTreeEntry* entry = walker.next();
                        const bool inside = row >= lo && row <= hi && (crossLevel || depth == pressed.depth);
                        if (inside)
                            keep.push_back(entry);
                        else if (selection->contains(entry))
                            (void)selection->remove(entry);
                    }
                    // The anchor stays first, so Shift again measures from it.
                    GTreeEntry* anchorRowEntry = nullptr;
                    for (GTreeEntry* entry : keep)
                        if (rowOfEntry(entry) == anchor)
                            anchorRowEntry = entry;
                    if (anchorRowEntry && selection->firstEntry() != anchorRowEntry) {
                        (void)selection->remove(anchorRowEntry);
                        std::vector<GTreeEntry*> rest;
                        for (auto it = selection->newIterator(); !it->isDone();)
                            rest.push_back(castTo<GTreeEntry>(it->next()));
                        selection->removeAll();
                        (void)selection->add(anchorRowEntry);
                        for (GTreeEntry* entry : rest)
                            (void)selection->add(entry);
                    }
                    for (GTreeEntry* entry : keep)
                        (void)selection->add(entry);
                    if (!m_focusEntry)
                        setFocus(pressed.entry);
                    selection->setNotifying(true);
                    redraw();
                } else if (first) {
                    selectRowAt(pressed, rect, 1);
                    if (getOptions() & kEntrySelectedMessage)
                        sendEntrySelected(pressed.entry);
                } else {
                    GTreeRowLocator located{nullptr, current, 0};
                    if (locateRow(located) && (crossLevel || located.depth == pressed.depth))
                        (void)selection->add(located.entry);
                }
            } else {
                GTreeRowLocator located{nullptr, current, 0};
                if (locateRow(located)) {
                    URect r;
                    (void)getRowRect(located, r);
                    selectRowAt(located, r, 1);
                }
            }
            previous = current;
        }
        UViewHost* h = host();
        if (!h || hasTreeOption(kNoDragSelect) || h->mouseButtons() == 0 || !h->trackingStep())
            break;
        Point mouse = h->mousePosition();
        const platform::Point origin = rootOffset();
        mouse.x -= origin.x;
        mouse.y -= origin.y;
        GTreeRowLocator under;
        if (hitRow(mouse, under))
            current = under.row;
        if (band) {
            URect visible;
            band->hide();
            if (getVisibleRect(visible) && !visible.pointInside(mouse))
                (void)makeRectVisible(URect(mouse.x, mouse.y, mouse.x + 1, mouse.y + 1), false);
            band->trackTo(mouse);
            band->show();
        }
    }
    band.reset();
    return current != pressed.row;
}

// ---- mouse and keys

bool GTreeViewer::onMouseDown(platform::Point point)
{
    auto keep = IPtr<GTreeViewer>::share(this);
    if (toolMouseDown(point))
        return true;
    const Point where{point.x, point.y};
    const uint32_t modifiers = host() ? host()->modifiers() : 0;
    if (hasTreeOption(kMultiSelect) && (modifiers & (UKeyCode::kShift | UKeyCode::kCtrl))) {
        (void)trackSelection(where);
        return true;
    }
    setEditControl(nullptr);
    GTreeRowLocator locator;
    URect rect;
    if (!hitRow(where, locator) || !getRowRect(locator, rect)) {
        focusEntry(nullptr, false, false);
        selectAll(false);
        return false;
    }
    if (toggleExpandBox(where, locator))
        return true;
    const bool doubleClick = host() && host()->isDoubleClick();
    if (m_informer->supportsFeature(0)) {
        const bool wasSelected = isSelected(locator.entry);
        if (locator.entry->hasFlag(GTreeEntry::kMovable) && !m_informer->hasOption(GTreeInformer::kNoMoves) &&
            (rect.pointInside(where) || hasTreeOption(kWholeRowHit))) {
            if (!wasSelected)
                selectRowAt(locator, rect, 1);
            if (passesDragThreshold(where)) {
                startDrag();
                return true;
            }
        }
        if (!wasSelected && trackSelection(where))
            return true;
        if (hasTreeOption(kPopupMode) && doubleClick) {
            confirmPopup(1);
            return true;
        }
        if (locator.entry->getParentEntry() && locator.entry->getParentEntry()->hasFlag(GTreeEntry::kBuilt) &&
            !locateRow(locator))
            return true; // rebuilt meanwhile
        URect label = rect;
        label.left += getIconWidth(locator.entry);
        if (wasSelected && !doubleClick && !m_informer->hasOption(GTreeInformer::kNoClickRename) &&
            !m_informer->hasOption(GTreeInformer::kNoInPlaceEdit) && label.pointInside(where) &&
            beginRename(locator.entry, rect))
            return true;
        if (!wasSelected)
            return true;
    }
    if (doubleClick && locator.entry == m_focusEntry &&
        !m_informer->editCell(locator.entry, rect, 0, this, 1))
        toggleFocusExpansion();
    return true;
}

bool GTreeViewer::onMouseUp(platform::Point point)
{
    (void)point;
    return true;
}

bool GTreeViewer::onMouseMove(platform::Point point)
{
    if (hasTreeOption(kHoverReports) && m_informer) {
        GTreeRowLocator locator;
        if (hitRow({point.x, point.y}, locator)) {
            const int32_t column = m_columnList ? m_columnList->getColumnIdAt(point.x) : -1;
            m_informer->hoverEntry(locator.entry, locator.row, column);
        } else {
            m_informer->hoverEntry(nullptr, -1, -1);
        }
    }
    return true;
}

bool GTreeViewer::onMouseLeave(platform::Point point)
{
    (void)point;
    if (hasTreeOption(kHoverReports) && m_informer)
        m_informer->hoverEntry(nullptr, -1, -1);
    return true;
}

void GTreeViewerBase::stepVertical(uint8_t key, bool extend)
{
    setEditControl(nullptr);
    const int32_t rows = countRows();
    if (rows == 0)
        return;
    if (!m_focusEntry) {
        selectLocated(0);
        return;
    }
    GTreeSelection* selection = getTreeSelection();
    if (extend) {
        GTreeEntry* anchorEntry = selection->firstEntry();
        GTreeEntry* activeEntry = selection->lastEntry();
        if (!anchorEntry || !activeEntry)
            return;
        const int32_t anchor = rowOfEntry(anchorEntry), active = rowOfEntry(activeEntry);
        if (key == UKeyCode::kPageUp || key == UKeyCode::kPageDown) {
            (void)selection->add(activeEntry);
            return;
        }
        if (key == UKeyCode::kUp) {
            if (anchor < active) {
                (void)selection->remove(activeEntry);
                scrollToRow(active);
            } else if (active > 0) {
                GTreeRowLocator located{nullptr, active - 1, 0};
                if (locateRow(located)) {
                    (void)selection->remove(located.entry);
                    (void)selection->add(located.entry);
                    scrollToRow(located.row);
                }
            }
        } else if (key == UKeyCode::kDown) {
            if (anchor > active) {
                (void)selection->remove(activeEntry);
                scrollToRow(active);
            } else if (active + 1 < rows) {
                GTreeRowLocator located{nullptr, active + 1, 0};
                if (locateRow(located)) {
                    (void)selection->remove(located.entry);
                    (void)selection->add(located.entry);
                    scrollToRow(located.row);
                }
            }
        }
        redraw();
        return;
    }
    const int32_t focusRow = rowOfEntry(m_focusEntry);
    int32_t page = 1;
    if (auto* scroll = castTo<UScrollView>(getParent() ? getParent()->getParent() : nullptr))
        page = std::max(1, scroll->getVisibleHeight() / kRowHeight);
    else
        page = std::max(1, getFrame().getHeight() / kRowHeight);
    int32_t target = focusRow;
    switch (key) {
    case UKeyCode::kUp: target = focusRow - 1; break;
    case UKeyCode::kDown: target = focusRow + 1; break;
    case UKeyCode::kPageUp: target = std::max(0, focusRow - page); break;
    case UKeyCode::kPageDown: target = std::min(rows - 1, focusRow + page); break;
    default: break;
    }
    if (focusRow < 0)
        target = 0;
    if (target < 0 || target >= rows)
        return;
    selectLocated(target);
}

void GTreeViewer::stepHorizontal(bool left)
{
    if (!m_focusEntry)
        return;
    if (left) {
        if (m_focusEntry->hasFlag(GTreeEntry::kExpanded) && !hasTreeOption(kAllExpanded))
            toggleFocusExpansion();
        else
            goToParent();
        return;
    }
    if (!m_focusEntry->hasFlag(GTreeEntry::kExpanded) && getTree()->hasChildren(m_focusEntry, !hasTreeOption(kShowLeaves)))
        toggleFocusExpansion();
    else
        stepVertical(UKeyCode::kDown, false);
}

void GTreeViewer::goToParent()
{
    GTreeEntry* parent = m_focusEntry ? m_focusEntry->getParentEntry() : nullptr;
    if (!parent)
        return;
    GTreeRowLocator locator{parent, -1, 0};
    if (!locateRow(locator))
        return;
    scrollToRow(locator.row);
    URect rect;
    (void)getRowRect(locator, rect);
    selectRowAt(locator, rect, 1);
}

bool GTreeViewer::editFocus()
{
    if (!m_focusEntry)
        return false;
    if (!m_informer->hasOption(GTreeInformer::kNoInPlaceEdit)) {
        GTreeRowLocator locator{m_focusEntry, -1, 0};
        URect rect;
        if (getEntryRowRect(locator, rect)) {
            setEditTarget(m_focusEntry, 0);
            if (m_informer->editCell(m_focusEntry, rect, 0, this, 0))
                return true;
            if (!m_informer->hasOption(GTreeInformer::kNoClickRename) && beginRename(m_focusEntry, rect))
                return true;
        }
    }
    toggleFocusExpansion();
    return true;
}

bool GTreeViewerBase::keyDown(const UKey& key)
{
    if (m_nameSearch && m_nameSearch->keyDown(key, host() ? host()->ticks() : 0))
        return true;
    const uint8_t mods = key.modifiers;
    switch (key.keyIndex) {
    case UKeyCode::kEscape: return dismissPopup();
    case UKeyCode::kLeft:
    case UKeyCode::kRight:
        if (mods)
            return false;
        if (m_focusEntry)
            stepHorizontal(key.keyIndex == UKeyCode::kLeft);
        else
            selectLocated(0);
        return true;
    case UKeyCode::kHome:
    case UKeyCode::kEnd: {
        if (mods)
            return false;
        const int32_t rows = countRows();
        if (rows == 0)
            return true;
        const int32_t target = key.keyIndex == UKeyCode::kHome ? 0 : rows - 1;
        if (rowOfEntry(m_focusEntry) != target)
            selectLocated(target);
        return true;
    }
    case UKeyCode::kReturn:
        if (hasTreeOption(kPopupMode)) {
            confirmPopup(1);
            return false;
        }
        return m_focusEntry ? editFocus() : false;
    case UKeyCode::kUp:
    case UKeyCode::kDown:
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown: {
        const bool extend = mods == UKeyCode::kShift && hasTreeOption(kMultiSelect);
        if (mods && !extend)
            return false;
        stepVertical(key.keyIndex, extend);
        return true;
    }
    default: return false;
    }
}

void GTreeViewer::update(CmObject* sender, int32_t message)
{
    GTree* tree = getTree();
    if (sender && sender == getSelection()) {
        m_informer->selectionChanged(this);
        changed(1);
        invalidate();
        return;
    }
    if (sender && sender == tree) {
        if (m_currentFolder && tree->indexOfEntry(m_currentFolder, 8) < 0)
            m_currentFolder = nullptr;
        GTreeViewerBase::update(sender, message);
        if (m_focusEntry) {
            // A focus hidden in a collapsed branch moves up to the outermost collapsed ancestor.
            GTreeEntry* outer = nullptr;
            for (GTreeEntry* p = m_focusEntry->getParentEntry(); p; p = p->getParentEntry())
                if (!p->hasFlag(GTreeEntry::kExpanded))
                    outer = p;
            if (outer)
                selectRow(GTreeRowLocator{outer, -1, 0}, true);
        }
        return;
    }
    if (auto* entry = castTo<GTreeEntry>(sender)) {
        if (entry->hasFlag(GTreeEntry::kRebuilding)) {
            if (m_focusEntry && entry->isAncestorOf(m_focusEntry, true))
                clearFocus();
            GTreeSelection* selection = getTreeSelection();
            std::vector<GTreeEntry*> inside;
            for (auto it = selection->newIterator(); !it->isDone();)
                if (auto* selected = castTo<GTreeEntry>(it->next()); selected && entry->isAncestorOf(selected, true))
                    inside.push_back(selected);
            for (GTreeEntry* selected : inside)
                (void)selection->remove(selected);
            return;
        }
        if (message & (GTreeInformer::kRebuilt | GTreeInformer::kRedraw)) {
            if (message & GTreeInformer::kRebuilt)
                updateContentSize(true, true);
            redraw();
        }
        return;
    }
    GTreeViewerBase::update(sender, message);
}

int32_t GTreeViewer::notify(FMessage& message)
{
    if (message.hasName("ContextMenu")) {
        auto* where = castTo<UPoint>(message.getObjectArg("Where"));
        if (where && host() && (host()->lastButtons() & 4)) {
            host()->setFocusView(this);
            GTreeRowLocator locator;
            if (hitRow(*where, locator) && !isSelected(locator.entry)) {
                (void)trackSelection(*where);
                return 0;
            }
        }
    }
    return GTreeViewerBase::notify(message);
}

// ---------------------------------------------------------------- views

GTreeViewBase::GTreeViewBase(const URect& frame, uint64_t scrollOptions) : UScrollView(frame, scrollOptions, nullptr) {}

GTreeViewerBase* GTreeViewBase::getViewer() const { return castTo<GTreeViewerBase>(getContentView()); }

bool GTreeViewBase::hitTest(const Point& point, GTreeRowLocator& locator)
{
    GTreeViewerBase* viewer = getViewer();
    if (!viewer)
        return false;
    Point local = point;
    URect clip = getClipRect();
    local.x += getHorizontalPosition() * std::max(1, getHorizontalStep()) - clip.left - viewer->getFrame().left;
    local.y += getVerticalPosition() * std::max(1, getVerticalStep()) - clip.top - viewer->getFrame().top;
    (void)clip;
    return viewer->hitRow(local, locator);
}

void GTreeViewBase::resizeSubviews(const URect& oldBounds)
{
    UScrollView::resizeSubviews(oldBounds);
    if (GTreeViewerBase* viewer = getViewer(); viewer && isWindowOpen())
        viewer->updateContentSize(false, oldBounds.getHeight() != getBounds().getHeight());
}

GTreeView::GTreeView(const URect& frame, GTreeInformer* informer, uint32_t style, uint64_t scrollOptions)
    : GTreeViewBase(frame, scrollOptions | ((style & GTreeViewerBase::kColumnHeader) ? 0x88u : 0x80u))
{
    auto* viewer = new GTreeViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), informer, style);
    setContentView(viewer);
    if (style & GTreeViewerBase::kColumnHeader)
        showColumnHeader(true);
    viewer->updateContentSize(true, true);
}

uint32_t parseTreeViewStyle(const char* text, uint32_t defaults)
{
    if (!text)
        return defaults;
    static const struct {
        const char* word;
        uint32_t bit;
    } words[] = {{"transparent", 0x4000}, {"hideLeaves", 1}, {"hideRoot", 2}, {"multiSelect", 0x10}, {"rubberSelect", 0x200}};
    for (const auto& w : words)
        if (std::strstr(text, w.word))
            defaults |= w.bit;
    return defaults;
}

bool GTreeViewBase::hitExpandBox(const Point& point)
{
    auto* viewer = castTo<GTreeViewer>(getViewer());
    if (!viewer)
        return false;
    Point local = point;
    const URect clip = getClipRect();
    local.x += getHorizontalPosition() * std::max(1, getHorizontalStep()) - clip.left - viewer->getFrame().left;
    local.y += getVerticalPosition() * std::max(1, getVerticalStep()) - clip.top - viewer->getFrame().top;
    return viewer->hitExpandBoxAt(local);
}

void GTreeViewBase::setColumnList(UColumnList* list)
{
    if (auto* header = castTo<UColumnView>(getHeaderView()))
        header->setColumnList(list);
    if (GTreeViewerBase* viewer = getViewer())
        viewer->setColumnList(list);
}

void GTreeViewBase::showColumnHeader(bool show)
{
    GTreeViewerBase* viewer = getViewer();
    if (!show) {
        if (getHeaderView())
            (void)setHeaderView(nullptr);
        (void)removeOptions(kHeader | kHeaderScrolls);
        setHeaderHeight(getHeaderHeight());
        return;
    }
    if (!viewer)
        return;
    if (!viewer->getColumnList()) {
        auto list = IPtr<UColumnList>::adopt(new UColumnList(3));
        viewer->setColumnList(list.get());
    }
    (void)addOptions(kHeader | kHeaderScrolls);
    const int32_t height = getHeaderHeight() > 0 ? getHeaderHeight() : GTreeViewerBase::kRowHeight;
    auto* header = new UColumnView(URect(0, 0, getFrame().getWidth(), height), viewer->getColumnList(), viewer);
    (void)setHeaderView(header);
    setHeaderHeight(height);
}

// ---- selecting found entries

void GTreeViewer::selectEntries(CmContainer& entries, bool scroll)
{
    std::vector<GTreeEntry*> list;
    for (auto it = entries.newIterator(); !it->isDone();)
        if (auto* entry = castTo<GTreeEntry>(it->next()))
            list.push_back(entry);
    if (list.empty())
        return;
    if (list.size() == 1) {
        focusEntry(list.front(), false, scroll);
        return;
    }
    GTreeSelection* selection = getTreeSelection();
    setFocus(list.front());
    selection->setNotifying(false);
    selection->removeAll();
    for (GTreeEntry* entry : list)
        (void)selection->add(entry);
    selection->setNotifying(true);
    URect frame, visible;
    if (scroll && getSelectionFrame(frame) && getVisibleRect(visible))
        (void)makeRectVisible(URect(visible.left, frame.top, visible.right, frame.bottom), false);
    redraw();
}

bool GTreeViewer::selectMatching(GTreeFilter& filter)
{
    GTree* tree = getTree();
    CmDLinkedList found;
    if (!tree || !tree->collectEntries(filter, found) || found.isEmpty())
        return false;
    std::vector<GTreeEntry*> list;
    for (auto it = found.newIterator(); !it->isDone();)
        if (auto* entry = castTo<GTreeEntry>(it->next()))
            list.push_back(entry);
    if (list.empty())
        return false;
    tree->setAllExpanded(false);
    GTreeSelection* selection = getTreeSelection();
    selection->setNotifying(false);
    selection->removeAll();
    for (GTreeEntry* entry : list) {
        (void)selection->add(entry);
        expandAncestors(entry);
    }
    selection->setNotifying(true);
    updateContentSize(true, true);
    setFocus(list.front());
    redraw();
    scrollToRow(rowOfEntry(list.front()));
    return true;
}
