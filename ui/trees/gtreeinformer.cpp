#include "ui/trees/gtreeinformer.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/value/gmodel.h"
#include "ui/draw/udrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(GTreeInformer, 0)
CM_REGISTER_CLASS(GTreeObjectInfo, 0)
CM_REGISTER_CLASS(GTreeObjectsInformer, 0)

using Orvantide::IPtr;

namespace gtreeinformer_detail {

GTreeInformer::SelectionAccess s_selectionAccess = nullptr;
bool s_drawingSelectedRow = false;

// The entry font handed out by every informer; one object, replaced in place.
UFont& sharedEntryFont()
{
    static UFont font;
    return font;
}

bool isFolderLike(const GTreeEntry* entry)
{
    return entry->hasChildren() || entry->hasFlag(GTreeEntry::kFolder);
}

UColor schemeColor(int32_t item)
{
    return udraw::fromPlatform(UScheme::currentScheme().getColor(item));
}

} // namespace gtreeinformer_detail

GTreeInformer::GTreeInformer()
{
    resetDisplayStyle();
}

GTreeInformer::GTreeInformer(GTree* tree, int32_t options) : m_tree(IPtr<GTree>::share(tree)), m_options(options)
{
    if (tree && !tree->getInformer())
        tree->setInformer(this);
    resetDisplayStyle();
}

// Only its own place is cleared: another informer set on the tree stays in charge.
GTreeInformer::~GTreeInformer()
{
    if (m_tree && m_tree->getInformer() == this)
        m_tree->setInformer(nullptr);
}

void GTreeInformer::attachViewer(CmObject* viewer)
{
    if (viewer && std::find(m_viewers.begin(), m_viewers.end(), viewer) == m_viewers.end())
        m_viewers.push_back(viewer);
}

void GTreeInformer::detachViewer(CmObject* viewer)
{
    m_viewers.erase(std::remove(m_viewers.begin(), m_viewers.end(), viewer), m_viewers.end());
}

CmObject* GTreeInformer::getViewer(int32_t index) const
{
    return index >= 0 && index < countViewers() ? m_viewers[static_cast<size_t>(index)] : nullptr;
}

void GTreeInformer::updateEntry(CmObject* target, bool redraw, bool rebuild)
{
    if (!target)
        return;
    GTree* tree = getTree();
    auto* entry = castTo<GTreeEntry>(target);
    if (!entry)
        entry = tree ? tree->findEntryOf(target) : nullptr;
    if (!entry)
        return;
    auto keep = IPtr<GTreeEntry>::share(entry);
    auto keepSelf = IPtr<GTreeInformer>::share(this);
    // Viewers may detach while they are told; walk a copy.
    const std::vector<CmObject*> viewers = m_viewers;
    if (rebuild && entry->hasFlag(GTreeEntry::kBuilt)) {
        entry->setFlag(GTreeEntry::kRebuilding, true);
        for (CmObject* viewer : viewers)
            viewer->update(entry, kAboutToRebuild);
        const bool isRoot = tree && tree->getRoot() == entry;
        entry->setFlag(GTreeEntry::kRebuilding, false);
        if (tree) {
            (void)tree->rebuildEntry(entry);
            if (isRoot && !viewers.empty() && !entry->hasFlag(GTreeEntry::kExpanded))
                (void)tree->setExpanded(entry, true);
        }
    } else if (tree && tree->hasFlag(GTree::kSortNew) && entry->getParentEntry() &&
               entry->getParentEntry()->hasFlag(GTreeEntry::kSorted)) {
        GTreeEntry* before = entry->getPreviousSibling();
        GTreeEntry* after = entry->getNextSibling();
        entry->getParentEntry()->resortSubEntry(tree, entry);
        if (before != entry->getPreviousSibling() || after != entry->getNextSibling())
            entry->setFlag(GTreeEntry::kMoved, true);
    }
    const int32_t code = (rebuild ? kRebuilt : 0) + (redraw ? kRedraw : 0);
    UWindow* window = nullptr;
    bool wasSuspended = false;
    for (CmObject* viewer : viewers) {
        if (redraw && !window) {
            if (auto* view = castTo<UView>(viewer))
                window = castTo<UWindow>(view->getWindow());
            if (window) {
                wasSuspended = window->isUpdateSuspended();
                window->setUpdateSuspended(true);
            }
        }
        viewer->update(entry, code);
    }
    if (window && !wasSuspended) {
        window->setUpdateSuspended(false);
        window->paint();
    }
    entry->setFlag(GTreeEntry::kMoved, false);
}

void GTreeInformer::setSelectionAccess(SelectionAccess access)
{
    gtreeinformer_detail::s_selectionAccess = access;
}

bool GTreeInformer::collectSelectedObjects(CmContainer& list, bool skipEntries, CmObject* viewer)
{
    const auto access = gtreeinformer_detail::s_selectionAccess;
    if (!access)
        return false;
    const int32_t before = list.count();
    std::vector<CmObject*> viewers = viewer ? std::vector<CmObject*>{viewer} : m_viewers;
    for (CmObject* v : viewers) {
        CmLinkedList items;
        if (!access(v, items))
            continue;
        for (auto it = items.newIterator(); !it->isDone();) {
            CmObject* item = it->next();
            auto* entry = castTo<GTreeEntry>(item);
            CmObject* object = nullptr;
            if (skipEntries)
                object = entry ? nullptr : item;
            else if (entry)
                object = entry->getDataObject() ? mapObject(entry->getDataObject()) : entry;
            else
                object = mapObject(item);
            if (object && !list.contains(object))
                (void)list.add(object);
        }
    }
    return list.count() > before;
}

CmObject* GTreeInformer::findObjectOfClass(GTreeEntry* entry, const char* className) const
{
    if (!className)
        return nullptr;
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (e->getDataObject() && e->getDataObject()->isA(className))
            return e->getDataObject();
    return nullptr;
}

void GTreeInformer::resetDisplayStyle()
{
    using gtreeinformer_detail::schemeColor;
    UColor* c = m_style.colors;
    c[0] = schemeColor(24);
    if (c[0].getRGB() == schemeColor(30).getRGB())
        c[0] = UColor::UColorFromTable(12);
    c[1] = schemeColor(30);
    c[2] = UColor::UColorFromTable(1);
    c[3] = UColor::UColorFromTable(9);
    c[4] = UColor::UColorFromTable(24);
    c[5] = UColor::UColorFromTable(9);
    c[6] = UColor::UColorFromTable(1);
    c[7] = UColor::UColorFromTable(7);
    c[8] = schemeColor(31);
}

UBrush GTreeInformer::getBackgroundBrush() const
{
    return m_style.background ? *m_style.background : UScheme::currentScheme().getBrush(28);
}

void GTreeInformer::setBackgroundBrush(const UBrush& brush)
{
    m_style.background = IPtr<UBrush>::adopt(new UBrush(brush));
}

void GTreeInformer::setBackgroundBrushIndex(int32_t tableEntry)
{
    m_style.background = IPtr<UBrush>::adopt(new UBrush(tableEntry));
}

void GTreeInformer::setEntryFont(const UFont& font)
{
    m_style.entryFont = IPtr<UFont>::adopt(new UFont(font));
}

UFont* GTreeInformer::getEntryFont() const
{
    UFont& shared = gtreeinformer_detail::sharedEntryFont();
    shared = m_style.entryFont ? *m_style.entryFont : UScheme::currentScheme().getFont(9);
    if (gtreeinformer_detail::s_drawingSelectedRow)
        shared.setColor(m_style.colors[8]);
    return &shared;
}

void GTreeInformer::setDrawingSelectedRow(bool selected)
{
    gtreeinformer_detail::s_drawingSelectedRow = selected;
}

void GTreeInformer::setFolderBitmaps(CmObject* closed, CmObject* open)
{
    m_style.closedFolder = closed;
    m_style.openFolder = open;
}

// ---- defaults

bool GTreeInformer::getTitle(CmObject* object, Orvantide::String& title)
{
    auto* model = castTo<GModel>(object);
    if (!model)
        return false;
    title = model->getName();
    return true;
}

bool GTreeInformer::rename(GTreeEntry*, const char*) { return false; }

int32_t GTreeInformer::getIcon(CmObject* object, bool, CmObject*& icon)
{
    auto* model = castTo<GModel>(object);
    icon = model ? model->getIcon() : nullptr;
    return icon ? 1 : 0;
}

bool GTreeInformer::getEntryIcon(GTreeEntry*, bool, CmObject*& bitmap)
{
    bitmap = nullptr;
    return false;
}

bool GTreeInformer::drawCell(GTreeEntry*, UDrawPort&, const URect&, int32_t, int32_t) { return false; }
bool GTreeInformer::setupColumns(CmObject*, UColumnList*, bool) { return false; }
bool GTreeInformer::supportsFeature(int32_t) { return true; }
bool GTreeInformer::editCell(GTreeEntry*, const URect&, int32_t, CmObject*, int32_t) { return false; }
bool GTreeInformer::setCellValue(GTreeEntry*, int32_t, CmObject*, CmObject*) { return false; }
bool GTreeInformer::canHaveChildren(CmObject*, GTreeEntry*) { return false; }
bool GTreeInformer::isVisible(GTreeEntry*) { return true; }
bool GTreeInformer::collectChildren(CmObject*, CmContainer&, int32_t&) { return false; }
bool GTreeInformer::collectEntryChildren(GTreeEntry*, CmContainer&, int32_t&) { return false; }
int32_t GTreeInformer::hasChildrenHint(CmObject*, bool) { return -1; }
bool GTreeInformer::canInsertObjects(CmContainer&, GTreeEntry*) { return false; }
bool GTreeInformer::removeObjects(CmContainer&, CmObject*) { return true; }
bool GTreeInformer::moveObjects(CmContainer&, CmObject*, CmObject*) { return true; }
int32_t GTreeInformer::deleteEntries(CmContainer&) { return 0; }
bool GTreeInformer::dropObjects(CmContainer&, GTreeEntry*) { return false; }

bool GTreeInformer::collectDragObjects(CmContainer& items, CmContainer& list)
{
    for (auto it = items.newIterator(); !it->isDone();)
        (void)list.add(it->next());
    return true;
}

bool GTreeInformer::canInsert(CmObject*, CmObject*) { return true; }
bool GTreeInformer::canRemove(CmObject*, bool) { return true; }
bool GTreeInformer::canRename(CmObject*) { return true; }
int32_t GTreeInformer::getNameColumnId() { return 0; }
bool GTreeInformer::isExpansionLocked(GTreeEntry*) { return false; }

int32_t GTreeInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    const bool folderA = gtreeinformer_detail::isFolderLike(a);
    if (folderA != gtreeinformer_detail::isFolderLike(b))
        return folderA ? -1 : 1;
    Orvantide::String titleA;
    Orvantide::String titleB;
    if (!a->getDataObject() || !getTitle(a->getDataObject(), titleA))
        titleA = "";
    if (!b->getDataObject() || !getTitle(b->getDataObject(), titleB))
        titleB = "";
    const int32_t r = titleA.compareString(titleB, Orvantide::kCompareIgnoreCase);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void GTreeInformer::saveSelection(CmObject*, CmContainer&) {}
int32_t GTreeInformer::getEntryKey(GTreeEntry*) { return 0; }
GTreeEntry* GTreeInformer::findEntryByKey(GTreeEntry*, int32_t) { return nullptr; }
void GTreeInformer::restoreSelection(GTreeEntry*, CmContainer&, CmContainer&) {}
void GTreeInformer::hoverEntry(GTreeEntry*, int32_t, int32_t) {}
CmObject* GTreeInformer::mapObject(CmObject* object) { return object; }
void GTreeInformer::selectionChanged(CmObject*) {}

// ---------------------------------------------------------------------------------------------
// GTreeObjectsInformer

bool GTreeObjectsInformer::addObjectInfo(GTreeObjectInfo* info)
{
    if (!info)
        return false;
    info->setOwner(this);
    m_infos.push_back(IPtr<GTreeObjectInfo>::adopt(info));
    return true;
}

CmObject* GTreeObjectsInformer::findAncestorObject(const CmObject* object, const char* className) const
{
    GTree* tree = getTree();
    GTreeEntry* parent = tree ? tree->findParentEntryEqual(object) : nullptr;
    return parent ? findObjectOfClass(parent, className) : nullptr;
}

bool GTreeObjectsInformer::getTitle(CmObject* object, Orvantide::String& title)
{
    for (auto& info : m_infos)
        if (info->getTitle(object, title))
            return true;
    return GTreeInformer::getTitle(object, title);
}

bool GTreeObjectsInformer::rename(GTreeEntry* entry, const char* text)
{
    if (!entry || !text)
        return false;
    for (auto& info : m_infos)
        if (info->rename(entry, text))
            return true;
    return false;
}

int32_t GTreeObjectsInformer::getIcon(CmObject* object, bool open, CmObject*& icon)
{
    for (auto& info : m_infos) {
        const int32_t r = info->getIcon(object, open, icon);
        if (r > 0)
            return r;
    }
    return GTreeInformer::getIcon(object, open, icon);
}

bool GTreeObjectsInformer::getEntryIcon(GTreeEntry* entry, bool open, CmObject*& bitmap)
{
    bitmap = nullptr;
    if (!entry)
        return false;
    for (auto& info : m_infos)
        if (info->getEntryIcon(entry, open, bitmap))
            return true;
    bitmap = nullptr;
    return false;
}

bool GTreeObjectsInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    if (!entry)
        return false;
    for (auto& info : m_infos)
        if (info->drawCell(entry, port, cell, column, row))
            return true;
    return false;
}

bool GTreeObjectsInformer::setupColumns(CmObject* objectOrEntry, UColumnList* columns, bool flag)
{
    for (auto& info : m_infos)
        if (info->setupColumns(objectOrEntry, columns, flag))
            return true;
    return false;
}

bool GTreeObjectsInformer::editCell(GTreeEntry* entry, const URect& cell, int32_t column, CmObject* viewer, int32_t reason)
{
    if (!entry || !viewer)
        return false;
    for (auto& info : m_infos)
        if (info->editCell(entry, cell, column, viewer, reason))
            return true;
    return false;
}

bool GTreeObjectsInformer::setCellValue(GTreeEntry* entry, int32_t column, CmObject* value, CmObject* editData)
{
    if (!entry)
        return false;
    for (auto& info : m_infos)
        if (info->setCellValue(entry, column, value, editData))
            return true;
    return false;
}

bool GTreeObjectsInformer::canHaveChildren(CmObject* object, GTreeEntry* parent)
{
    if (!object)
        return false;
    for (auto& info : m_infos)
        if (info->canHaveChildren(object, parent))
            return true;
    return false;
}

bool GTreeObjectsInformer::isVisible(GTreeEntry*)
{
    return true;
}

bool GTreeObjectsInformer::collectChildren(CmObject* object, CmContainer& list, int32_t& hints)
{
    if (!object)
        return false;
    bool any = false;
    for (auto& info : m_infos)
        any = info->collectChildren(object, list, hints) || any;
    return any;
}

int32_t GTreeObjectsInformer::hasChildrenHint(CmObject* object, bool foldersOnly)
{
    if (!object)
        return 0;
    bool any = false;
    for (auto& info : m_infos)
        any = info->hasChildrenHint(object, foldersOnly) > 0 || any;
    return any ? 1 : 0;
}

bool GTreeObjectsInformer::canRename(CmObject* object)
{
    if (!object)
        return false;
    bool any = false;
    for (auto& info : m_infos)
        any = info->canRename(object) || any;
    return any;
}
