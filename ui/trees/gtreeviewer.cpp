#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uvalue.h"
#include "ui/control/utextedit.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdlinkedlist.h"
#include "foundation/util/uclipboard.h"
#include "project/gaction.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/trees/gtreecommands.h"
#include "ui/trees/gtreeview.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/ukeyselector.h"
#include "ui/window/udragpack.h"
#include "ui/window/upopupwindow.h"

CM_REGISTER_CLASS(GTreeSelection, 0)
CM_REGISTER_ABSTRACT_CLASS(GTreeViewerBase, 0)

using Orvantide::IPtr;
using Orvantide::Point;

// ---------------------------------------------------------------- GTreeSelection

bool GTreeSelection::containsEqual(const CmObject* object) const
{
    if (!object)
        return false;
    for (auto it = newIterator(); !it->isDone();) {
        CmObject* item = it->next();
        if (item == object)
            return true;
        if (auto* entry = castTo<GTreeEntry>(item); entry && entry->getDataObject() == object)
            return true;
    }
    return false;
}

GTreeEntry* GTreeSelection::firstEntry() const
{
    auto it = newIterator();
    return it->isDone() ? nullptr : castTo<GTreeEntry>(it->next());
}

GTreeEntry* GTreeSelection::lastEntry() const
{
    CmObject* last = nullptr;
    for (auto it = newIterator(); !it->isDone();)
        last = it->next();
    return castTo<GTreeEntry>(last);
}

// ---------------------------------------------------------------- GTreeViewerBase

static bool gtreeviewerSelectionAccess(CmObject* viewer, CmContainer& items)
{
    auto* tree = castTo<GTreeViewerBase>(viewer);
    if (!tree)
        return false;
    auto* selection = tree->getTreeSelection();
    if (!selection)
        return false;
    for (auto it = selection->newIterator(); !it->isDone();)
        (void)items.add(it->next());
    return true;
}

GTreeViewerBase::GTreeViewerBase(const URect& frame, GTreeInformer* informer, bool keepFirstColumnFlag)
    : GViewer(frame, nullptr), m_informer(IPtr<GTreeInformer>::share(informer))
{
    GTreeInformer::setSelectionAccess(&gtreeviewerSelectionAccess);
    if (m_informer) {
        m_informer->attachViewer(this);
        if (GTree* tree = getTree())
            tree->addDependent(this);
        auto list = IPtr<UColumnList>::adopt(new UColumnList(3));
        if (m_informer->setupColumns(nullptr, list.get(), keepFirstColumnFlag)) {
            if (!keepFirstColumnFlag && list->getColumn(0))
                list->getColumn(0)->flags &= ~UColumn::kMovable;
            m_columnList = list;
            m_columnList->addDependent(this);
        }
    }
    (void)getSelection();
}

GTreeViewerBase::~GTreeViewerBase()
{
    setEditControl(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (FDependencies* dependencies = FDependencies::instance())
        (void)dependencies->removeDependent(this, nullptr);
    if (m_columnList)
        m_columnList->removeDependent(this);
    if (m_informer) {
        if (GTree* tree = getTree())
            tree->removeDependent(this);
        if (m_informer->getDropTarget() && m_informer->countViewers() == 1)
            m_informer->setDropTarget(nullptr);
        m_informer->detachViewer(this);
    }
    setSelection(nullptr);
}

CmObject* GTreeViewerBase::newSelection() { return new GTreeSelection(this); }

GTreeSelection* GTreeViewerBase::getTreeSelection() { return castTo<GTreeSelection>(getSelection()); }

bool GTreeViewerBase::isSelected(GTreeEntry* entry)
{
    GTreeSelection* selection = getTreeSelection();
    return entry && selection && selection->contains(entry);
}

void GTreeViewerBase::setColumnList(UColumnList* list)
{
    if (list == m_columnList.get())
        return;
    if (m_columnList)
        m_columnList->removeDependent(this);
    m_columnList = IPtr<UColumnList>::share(list);
    if (m_columnList) {
        m_columnList->addDependent(this);
        if (isClass(GTreeViewer::kClassName) && m_columnList->getColumn(0))
            m_columnList->getColumn(0)->flags &= ~UColumn::kMovable;
    }
    if (isWindowOpen()) {
        updateContentSize(true, false);
        redraw();
    }
}

void GTreeViewerBase::redraw() { invalidate(); }

void GTreeViewerBase::attached(UView* to)
{
    GViewer::attached(to);
    if (isWindowOpen())
        updateContentSize(true, true);
}

GTreeIterator GTreeViewerBase::makeRowWalker() const
{
    const int32_t filter = hasTreeOption(kShowLeaves) ? 0x39 : 0x3a;
    GTreeIterator walker(getTree(), filter);
    if (hasTreeOption(kHideRoot) && !walker.isDone())
        (void)walker.next();
    return walker;
}

bool GTreeViewerBase::locateRow(GTreeRowLocator& locator)
{
    if (!locator.entry && locator.row < 0)
        return false;
    GTreeIterator walker = makeRowWalker();
    for (int32_t row = 0; !walker.isDone(); ++row) {
        const int32_t depth = walker.getDepth();
        GTreeEntry* entry = walker.next();
        if (locator.entry ? entry == locator.entry : row == locator.row) {
            locator.entry = entry;
            locator.row = row;
            locator.depth = depth;
            return true;
        }
    }
    return false;
}

int32_t GTreeViewerBase::rowOfEntry(GTreeEntry* entry)
{
    GTreeRowLocator locator{entry, -1, 0};
    return entry && locateRow(locator) ? locator.row : -1;
}

bool GTreeViewerBase::hitRow(const Point& point, GTreeRowLocator& locator)
{
    if (point.y < rowToY(0))
        return false;
    locator = GTreeRowLocator{nullptr, yToRow(point.y), 0};
    return locator.row >= 0 && locateRow(locator);
}

bool GTreeViewerBase::getEntryRowRect(GTreeRowLocator& locator, URect& rect)
{
    return locateRow(locator) && getRowRect(locator, rect);
}

int32_t GTreeViewerBase::getIconWidth(GTreeEntry* entry)
{
    if (hasTreeOption(kNoIcons) || !entry)
        return 0;
    if (CmObject* object = entry->getDataObject(); object && m_informer) {
        CmObject* icon = nullptr;
        const int32_t answer = m_informer->getIcon(object, false, icon);
        if (answer == 1)
            return kIconWidth;
        if (answer != 0)
            return 0;
        CmObject* bitmap = nullptr;
        if (m_informer->getEntryIcon(entry, false, bitmap))
            return kIconWidth;
    }
    return entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder) ? kIconWidth : 0;
}

int32_t GTreeViewerBase::getNameColumnOffset() const
{
    if (!m_columnList || !m_informer)
        return 0;
    const int32_t nameId = m_informer->getNameColumnId();
    int32_t offset = 0;
    for (int32_t n = 0; n < m_columnList->getVisibleCount(); ++n) {
        if (m_columnList->getVisibleColumnId(n) == nameId)
            return offset;
        int32_t left = 0, right = 0;
        if (m_columnList->getVisibleExtent(n, left, right))
            offset = right;
    }
    return 0;
}

void GTreeViewerBase::updateContentSize(bool recompute, bool rowsChanged)
{
    URect size;
    if (!m_columnList || recompute)
        getContentSize(size);
    else
        size.set(0, 0, m_columnList->getTotalWidth(),
                 rowsChanged ? countRows() * kRowHeight + 2 * m_topMargin : getFrame().getHeight());
    int32_t width = size.getWidth(), height = size.getHeight();
    if (UView* parent = getParent()) {
        width = std::max(width, parent->getFrame().getWidth());
        height = std::max(height, parent->getFrame().getHeight());
        URect frame(getFrame().left, getFrame().top, getFrame().left + width, getFrame().top + height);
        (void)parent->setSubviewFrame(this, frame, true);
    } else {
        (void)setFrame(URect(getFrame().left, getFrame().top, getFrame().left + width, getFrame().top + height), false);
    }
}

void GTreeViewerBase::expandAll(bool expand)
{
    if (GTree* tree = getTree()) {
        tree->setAllExpanded(expand);
        tree->changed(1);
    }
}

void GTreeViewerBase::setRowSelected(int32_t row, bool selected)
{
    GTreeRowLocator locator{nullptr, row, 0};
    if (!locateRow(locator))
        return;
    URect rect;
    (void)getRowRect(locator, rect);
    if (selected)
        selectRowAt(locator, rect, hasTreeOption(kMultiSelect) ? 0 : 1);
    else
        deselectRowAt(locator, rect);
}

void GTreeViewerBase::sendEntrySelected(GTreeEntry* entry)
{
    if (!entry)
        return;
    auto message = IPtr<FMessage>::adopt(new FMessage("Entry Selected"));
    message->setObjectArg("Viewer", this);
    message->setObjectArg("Entry", entry);
    if (UView* window = getWindow(); window && window != this)
        (void)window->notify(*message);
}

void GTreeViewerBase::selectRow(GTreeRowLocator locator, bool scroll)
{
    if (!locateRow(locator))
        return;
    if (scroll && isWindowOpen())
        scrollToRow(locator.row);
    URect rect;
    (void)getRowRect(locator, rect);
    selectRowAt(locator, rect, 1);
    if (getOptions() & kEntrySelectedMessage)
        sendEntrySelected(locator.entry);
}

void GTreeViewerBase::focusEntry(GTreeEntry* entry, bool collapseOld, bool scroll)
{
    (void)collapseOld;
    if (!entry) {
        m_focusEntry = nullptr;
        return;
    }
    selectRow(GTreeRowLocator{entry, -1, 0}, scroll);
}

GTreeEntry* GTreeViewerBase::getDropTarget() const { return m_informer ? m_informer->getDropTarget() : nullptr; }

void GTreeViewerBase::redrawRow(GTreeRowLocator locator, bool erase, bool noWindowUpdate)
{
    (void)erase, (void)noWindowUpdate;
    if (!locator.entry && locator.row < 0)
        return;
    if (locator.row < 0 && !locateRow(locator))
        return;
    const int32_t top = rowToY(locator.row);
    (void)invalidRect(URect(0, top, getFrame().getWidth(), top + kRowHeight));
}

void GTreeViewerBase::redrawEntry(GTreeEntry* entry, int32_t row, bool erase, bool noWindowUpdate)
{
    GTreeRowLocator locator{entry, row, 0};
    if ((!entry || row < 0) && !locateRow(locator))
        return;
    redrawRow(locator, erase, noWindowUpdate);
}

void GTreeViewerBase::selectAll(bool select)
{
    GTreeSelection* selection = getTreeSelection();
    if (!selection)
        return;
    selection->setNotifying(false);
    selection->removeAll();
    if (select)
        for (GTreeIterator walker = makeRowWalker(); !walker.isDone();)
            (void)selection->add(walker.next());
    selection->setNotifying(true);
    redraw();
}

bool GTreeViewerBase::getSelectionFrame(URect& frame) const
{
    frame = URect();
    auto* self = const_cast<GTreeViewerBase*>(this);
    GTreeSelection* selection = self->getTreeSelection();
    if (!selection)
        return false;
    bool any = false;
    for (auto it = selection->newIterator(); !it->isDone();) {
        GTreeRowLocator locator{castTo<GTreeEntry>(it->next()), -1, 0};
        URect rect;
        if (!locator.entry || !self->getEntryRowRect(locator, rect))
            continue;
        if (any)
            (void)frame.unite(rect);
        else
            frame = rect;
        any = true;
    }
    return any;
}

void GTreeViewerBase::update(CmObject* sender, int32_t message)
{
    GTree* tree = getTree();
    if (m_editControl && sender) {
        if (sender == m_editControl->getValueObject()) {
            if (message != 2 && m_editMode == -1000 && m_informer && m_editColumn == m_informer->getNameColumnId())
                commitRename();
            else if (message == UValue::kMessageChanged && m_editMode != -1000)
                m_editValueChanged = true;
            return;
        }
        if (sender == m_editControl) {
            // The editor is never destroyed inside its own notice: the reset comes as a message.
            if (message != 11 && !hasTreeOption(kKeyNavigation))
                if (FMessenger* messenger = FMessenger::instance()) {
                    auto* reset = new FMessage("ResetEditControl");
                    if (!m_editCommitted && !m_editValueChanged)
                        reset->setInt64Arg("Canceled", 1);
                    reset->setInt64Arg("Tag", m_editTag);
                    messenger->post(this, reset, true);
                }
            return;
        }
    }
    if (sender && sender == tree) {
        // Whatever the selection or the focus still holds must be in the tree.
        // Entries that left may be gone already: only their addresses are compared.
        std::vector<CmObject*> unmet;
        GTreeSelection* selection = getTreeSelection();
        if (selection)
            for (auto it = selection->newIterator(); !it->isDone();)
                unmet.push_back(it->next());
        bool focusMet = m_focusEntry == nullptr;
        for (GTreeIterator walker(tree, GTreeIterator::kAll); !walker.isDone();) {
            GTreeEntry* entry = walker.next();
            if (entry == m_focusEntry)
                focusMet = true;
            unmet.erase(std::remove(unmet.begin(), unmet.end(), static_cast<CmObject*>(entry)), unmet.end());
        }
        if (!focusMet)
            m_focusEntry = nullptr;
        if (!unmet.empty() && selection)
            selection->removeAll();
        updateContentSize(true, true);
        redraw();
        return;
    }
    if (sender && sender == m_columnList.get()) {
        if ((message & 0x40) && tree && tree->getRoot()) {
            const int32_t key = m_columnList->getSortingColumn() + 1;
            tree->getRoot()->setSortKey(int16_t(m_columnList->isDescending() ? -key : key));
            tree->applySortKeyToAll();
        } else {
            updateContentSize(false, false);
        }
        redraw();
        return;
    }
    GViewer::update(sender, message);
}

int32_t GTreeViewerBase::notify(FMessage& message)
{
    if (message.hasName("ResetEditControl")) {
        if (m_editControl && message.getInt64Arg("Tag") == m_editTag) {
            if (message.getInt64Arg("Canceled") > 0)
                m_editValueChanged = false;
            setEditControl(nullptr);
        }
        return 1;
    }
    if (message.hasName("CanInterpret") || message.hasName("Interpret")) {
        auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (action && action->getCategory() == "Edit") {
            const bool check = message.hasName("CanInterpret");
            GTreeSelection* selection = getTreeSelection();
            if (action->getName() == "Select All") {
                if (!hasTreeOption(kMultiSelect))
                    return 0;
                if (check)
                    return 1;
                selectAll(true);
                return 2;
            }
            if (action->getName() == "Select None") {
                if (check)
                    return selection && !selection->isEmpty() ? 1 : 0;
                selectAll(false);
                return 1;
            }
            if (action->getName() == "Delete")
                return deleteSelection(action, check);
            if (action->getName() == "Copy")
                return copySelection(check);
            if (action->getName() == "Paste")
                return pasteClipboard(check);
            if (action->getName() == "Open") {
                if (!m_focusEntry)
                    return 0;
                if (m_informer->hasOption(GTreeInformer::kNoInPlaceEdit))
                    return 0;
                if (check)
                    return 1;
                GTreeRowLocator locator{m_focusEntry, -1, 0};
                URect rect;
                (void)getEntryRowRect(locator, rect);
                const int32_t nameId = m_informer->getNameColumnId();
                int32_t left = 0, right = 0;
                if (m_columnList && m_columnList->getColumnExtentById(nameId, left, right))
                    rect.left = left, rect.right = right;
                m_editColumn = nameId;
                (void)m_informer->editCell(m_focusEntry, rect, nameId, this, 4);
                return 1;
            }
            return 0;
        }
    }
    return GViewer::notify(message);
}

// ---------------------------------------------------------------- editing

int32_t GTreeViewerBase::deleteSelection(GAction* action, bool checkOnly)
{
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    if (!selection || selection->isEmpty() || !tree || !m_informer)
        return 0;
    if (checkOnly)
        return 1;
    // The row of the first selected entry met in row order is selected again afterwards.
    int32_t firstRow = -1;
    {
        GTreeIterator walker = makeRowWalker();
        for (int32_t row = 0; !walker.isDone(); ++row)
            if (selection->contains(walker.next())) {
                firstRow = row;
                break;
            }
    }
    CmDLinkedList list;
    bool allowed = true;
    GTreeEntry* oneParent = nullptr;
    for (auto it = selection->newIterator(); !it->isDone();) {
        auto* entry = castTo<GTreeEntry>(it->next());
        if (!entry || entry == tree->getRoot() || !entry->getParentEntry())
            continue;
        GTreeEntry* parent = entry->getParentEntry();
        if (oneParent && parent != oneParent &&
            (parent->hasFlag(GTreeEntry::kBuilt) || oneParent->hasFlag(GTreeEntry::kBuilt)))
            allowed = false;
        oneParent = parent;
        (void)list.add(entry);
    }
    const int32_t answer = m_informer->deleteEntries(list);
    if (answer != 1) {
        if (answer != 0)
            return 1;
        std::vector<GTreeEntry*> kept;
        for (auto it = list.newIterator(); !it->isDone();) {
            auto* entry = castTo<GTreeEntry>(it->next());
            if (tree->canRemoveEntry(entry, false))
                kept.push_back(entry);
        }
        if (!allowed || kept.empty())
            return 1;
        if (kept.front()->getParentEntry()->hasFlag(GTreeEntry::kBuilt)) {
            CmDLinkedList direct;
            for (GTreeEntry* entry : kept)
                (void)direct.add(entry);
            if (!tree->removeEntries(direct))
                return 1;
            tree->changed(1);
        } else {
            auto macro = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
            for (GTreeEntry* entry : kept)
                (void)macro->getCommands().add(new GTreeRemoveCommand(tree, entry, false));
            if (action)
                macro->performWithAction(*action, "Remove", getExecutor());
            else
                macro->perform("Remove", getExecutor());
        }
    }
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferredChanges();
    selection->setNotifying(false);
    selection->removeAll();
    m_focusEntry = nullptr;
    const int32_t rows = countRows();
    if (rows > 0 && firstRow >= 0)
        selectRow(GTreeRowLocator{nullptr, std::min(firstRow, rows - 1), 0}, true);
    selection->setNotifying(true);
    return 1;
}

int32_t GTreeViewerBase::copySelection(bool checkOnly)
{
    GTreeSelection* selection = getTreeSelection();
    if (!selection || !m_informer || !m_informer->hasOption(GTreeInformer::kCopyPaste))
        return -1;
    if (selection->isEmpty())
        return 0;
    if (checkOnly)
        return 1;
    UClipboard& clipboard = UClipboard::instance();
    clipboard.clear();
    for (auto it = selection->newIterator(); !it->isDone();) {
        auto* entry = castTo<GTreeEntry>(it->next());
        if (!entry)
            continue;
        CmObject* object = entry->getDataObject() ? m_informer->mapObject(entry->getDataObject()) : entry;
        if (object)
            (void)clipboard.add(object);
    }
    return 1;
}

int32_t GTreeViewerBase::pasteClipboard(bool checkOnly)
{
    GTreeSelection* selection = getTreeSelection();
    GTree* tree = getTree();
    if (!selection || !tree || !m_informer || !m_informer->hasOption(GTreeInformer::kCopyPaste) || !m_focusEntry)
        return -1;
    UClipboard& clipboard = UClipboard::instance();
    CmDLinkedList collected;
    for (int32_t i = clipboard.count() - 1; i >= 0; --i) {
        CmObject* item = clipboard.getAt(i, "CmObject");
        if (!item || !tree->canDropObject(m_focusEntry, item))
            continue;
        if (checkOnly)
            return 1;
        (void)collected.add(item);
    }
    if (checkOnly)
        return 0;
    CmDLinkedList out;
    const bool answer = m_informer->collectDragObjects(collected, out);
    if (out.isEmpty())
        return answer ? 1 : 0;
    if (m_focusEntry->hasFlag(GTreeEntry::kBuilt)) {
        (void)tree->insertObjects(m_focusEntry, out);
        tree->changed(1);
    } else {
        auto macro = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
        for (auto it = out.newIterator(); !it->isDone();)
            (void)macro->getCommands().add(new GTreeInsertCommand(tree, m_focusEntry, it->next(), nullptr, false));
        macro->perform("Insert", getExecutor());
    }
    return 1;
}

namespace gtreeviewer_detail {
// Every editor gets its own tag, so a late reset message cannot close the next editor.
int32_t s_nextEditTag = -1000;
} // namespace gtreeviewer_detail

void GTreeViewerBase::setEditControl(UControl* editor)
{
    if (m_settingEditControl) {
        if (editor)
            editor->releaseReference();
        return;
    }
    m_settingEditControl = true;
    if (UControl* old = m_editControl) {
        // A changed cell value is handed to the informer before the editor goes.
        if (m_editValueChanged && m_editMode != -1000 && m_informer) {
            if (UValue* value = old->getValueObject()) {
                auto keepValue = IPtr<UValue>::share(value);
                auto sync = IPtr<FMessage>::adopt(new FMessage("SyncValue"));
                (void)old->notify(*sync);
                (void)m_informer->setCellValue(m_editEntry, m_editColumn, value, m_editRect);
            }
        }
        m_editValueChanged = false;
        m_editControl = nullptr;
        if (UValue* value = old->getValueObject())
            value->removeDependent(this);
        old->removeDependent(this);
        URect area = old->getFrame();
        area.left = 0;
        (void)invalidRect(area);
        if (removeView(old))
            old->releaseReference();
        old->releaseReference();
        setWantsFocus(true);
        if (host() && host()->focusView() == old)
            host()->setFocusView(this);
    }
    if (editor) {
        m_editControl = editor;
        m_editTag = gtreeviewer_detail::s_nextEditTag--;
        m_editCommitted = false;
        editor->addReference();
        if (!addView(editor))
            editor->releaseReference();
        editor->setTarget(this, m_editTag);
        editor->addDependent(this);
        if (UValue* value = editor->getValueObject())
            value->addDependent(this);
        if (host())
            host()->setFocusView(editor);
        setWantsFocus(false);
    }
    m_settingEditControl = false;
}

bool GTreeViewerBase::beginRename(GTreeEntry* entry, const URect& rowRect)
{
    GTree* tree = getTree();
    if (!tree || !entry || !m_informer || !entry->hasFlag(GTreeEntry::kMovable))
        return false;
    if (entry->getDataObject() && !m_informer->canRename(entry->getDataObject()))
        return false;
    Orvantide::String title;
    if (!tree->findEntryTitle(entry, title))
        return false;
    setEditTarget(entry, m_informer->getNameColumnId());
    URect rect(rowRect.left + getIconWidth(entry) - 2, rowRect.top - 2, rowRect.right + 5, rowRect.bottom + 2);
    rect.right = std::max(rect.right, rect.left + 60);
    const char* text = title.getText() ? title.getText() : "";
    auto* edit = new UTextEdit(rect, 3, nullptr, -1, text);
    edit->select(0, static_cast<int32_t>(std::strlen(text)));
    setEditControl(edit);
    m_editEntry = entry;
    m_editMode = -1000;
    return true;
}

void GTreeViewerBase::commitRename()
{
    GTree* tree = getTree();
    UValue* value = m_editControl ? m_editControl->getValueObject() : nullptr;
    GTreeEntry* entry = m_editEntry;
    if (!tree || !value || !entry)
        return;
    Orvantide::String text;
    value->toString(text);
    m_editMode = -1;
    const char* chars = text.getText();
    if (!chars || !*chars || tree->getEntryTitle(entry) == chars)
        return;
    if (entry->getDataObject() && !m_informer->rename(entry, chars))
        return;
    m_editCommitted = true;
    (void)entry->setName(chars);
    if (tree->hasFlag(GTree::kSortNew) && entry->getParentEntry())
        entry->getParentEntry()->resortSubEntry(tree, entry);
    updateContentSize(true, true);
    // Every view of the informer shows the new title (and maybe a new order).
    for (int32_t i = 0; i < m_informer->countViewers(); ++i)
        if (auto* view = castTo<UView>(m_informer->getViewer(i)))
            view->invalidate();
}

void GTreeViewerBase::collectDraggedObjects(UDragPack* pack, CmContainer& objects)
{
    if (pack && pack->isSourceView(this)) {
        if (GTreeSelection* selection = getTreeSelection())
            for (auto it = selection->newIterator(); !it->isDone();)
                (void)objects.add(it->next());
        return;
    }
    if (!pack)
        return;
    for (int32_t i = pack->count() - 1; i >= 0; --i) {
        if (auto* selection = castTo<GSelection>(pack->getAt(i, "GSelection"))) {
            for (auto it = selection->newObjectIterator(); !it->isDone();)
                (void)objects.add(it->next());
            return;
        }
    }
    for (int32_t i = pack->count() - 1; i >= 0; --i)
        if (CmObject* object = pack->getAt(i, "CmObject"))
            (void)objects.add(object);
}

bool GTreeViewerBase::canDropOn(GTreeEntry* entry, CmContainer& objects)
{
    if (!entry || !m_informer)
        return false;
    if (!entry->hasChildren() && !entry->hasFlag(GTreeEntry::kFolder) && !entry->getDataObject())
        return false;
    CmObject* target = entry->getDataObject() ? entry->getDataObject() : entry;
    if (!m_informer->canInsert(nullptr, target))
        return false;
    for (auto it = objects.newIterator(); !it->isDone();)
        if (m_informer->canInsert(it->next(), target))
            return true;
    return false;
}

GTreeEntry* GTreeViewerBase::findDropTarget(const Point& point, UDragPack* pack)
{
    GTree* tree = getTree();
    const int32_t rows = countRows();
    if (!tree || rows == 0)
        return nullptr;
    CmDLinkedList objects;
    collectDraggedObjects(pack, objects);
    const int32_t row = point.y < rowToY(0) ? -1 : yToRow(point.y);
    if (row < 0 || row >= rows)
        return canDropOn(tree->getRoot(), objects) ? tree->getRoot() : nullptr;
    GTreeRowLocator locator{nullptr, row, 0};
    if (!locateRow(locator))
        return nullptr;
    for (GTreeEntry* entry = locator.entry; entry; entry = entry->getParentEntry()) {
        if (canDropOn(entry, objects))
            return entry;
        if (hasTreeOption(kDropOnRowOnly))
            break;
    }
    return nullptr;
}

bool GTreeViewerBase::dropData(UDragPack* pack, const Point& where)
{
    if (countRows() == 0 || !m_informer)
        return false;
    GTreeEntry* target = findDropTarget(where, pack);
    if (target != m_informer->getDropTarget()) {
        redrawEntry(m_informer->getDropTarget(), -1, true, false);
        m_informer->setDropTarget(target);
        redrawEntry(target, -1, true, false);
    }
    return target != nullptr;
}

void GTreeViewerBase::dragLeave(const Point& point, UDragPack* pack)
{
    (void)point, (void)pack;
    if (!m_informer)
        return;
    redrawEntry(m_informer->getDropTarget(), -1, true, false);
    m_informer->setDropTarget(nullptr);
}

int32_t GTreeViewerBase::drop(const Point& point, UDragPack* pack)
{
    GTree* tree = getTree();
    if (!m_informer || !tree)
        return 0;
    GTreeEntry* target = getDropTarget();
    if (!target)
        target = findDropTarget(point, pack);
    redrawEntry(m_informer->getDropTarget(), -1, true, false);
    m_informer->setDropTarget(nullptr);
    if (!target)
        return 0;
    if (pack && pack->isSourceView(this)) {
        GTreeSelection* selection = getTreeSelection();
        CmDLinkedList list;
        bool direct = false;
        if (selection)
            for (auto it = selection->newIterator(); !it->isDone();) {
                auto* entry = castTo<GTreeEntry>(it->next());
                if (!entry || !entry->getParentEntry())
                    break;
                const bool built = entry->getParentEntry()->hasFlag(GTreeEntry::kBuilt);
                if (built)
                    direct = true;
                else if (direct)
                    break;
                if (tree->canMoveEntry(entry, target))
                    (void)list.add(entry);
            }
        if (list.isEmpty())
            return 0;
        if (!m_informer->dropObjects(list, target)) {
            if (direct) {
                (void)tree->moveEntries(list, target);
                tree->changed(1);
            } else {
                auto macro = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
                for (auto it = list.newIterator(); !it->isDone();)
                    (void)macro->getCommands().add(
                        new GTreeMoveCommand(tree, castTo<GTreeEntry>(it->next()), target, false));
                macro->perform("Move", getExecutor());
            }
        }
        return 1;
    }
    CmDLinkedList dragged, accepted, out;
    collectDraggedObjects(pack, dragged);
    for (auto it = dragged.newIterator(); !it->isDone();)
        if (CmObject* object = it->next(); tree->canDropObject(target, object))
            (void)accepted.add(object);
    if (accepted.isEmpty() || !m_informer->collectDragObjects(accepted, out) || out.isEmpty())
        return 0;
    if (target->hasFlag(GTreeEntry::kBuilt)) {
        (void)tree->insertObjects(target, out);
        tree->changed(1);
    } else {
        auto macro = IPtr<GTreeMacroCommand>::adopt(new GTreeMacroCommand(tree));
        for (auto it = out.newIterator(); !it->isDone();)
            (void)macro->getCommands().add(new GTreeInsertCommand(tree, target, it->next(), nullptr, false));
        macro->perform("Insert", getExecutor());
    }
    return 2;
}

// ---------------------------------------------------------------- popups, type-ahead, dragging

void GTreeViewerBase::confirmPopup(int32_t n)
{
    UView* window = getWindow();
    if (!window || window == this)
        return;
    auto value = IPtr<UIntValue>::adopt(new UIntValue);
    value->setValue(n);
    window->update(value.get(), UValue::kMessageChanged);
}

bool GTreeViewerBase::dismissPopup()
{
    auto* popup = castTo<UPopupWindow>(getWindow());
    if (!popup)
        return false;
    popup->closeWindow();
    return true;
}

namespace gtreeviewer_detail {

// Hands the finder the viewer's row titles through ITreeNameSearch; keeps the walker between the
// finder's calls.
class NameSearchSource : public IKeySelectorSource {
public:
    explicit NameSearchSource(ITreeNameSearch& search) : m_search(search) {}
    ~NameSearchSource() override
    {
        if (m_walker)
            m_search.nameSearchDone(-1, m_walker);
    }
    const char* currentItemText(int32_t& index) override
    {
        if (m_walker)
            m_search.nameSearchDone(-1, m_walker);
        return keep(m_search.nameSearchFirst(index, m_walker));
    }
    const char* nextItemText(int32_t& index) override
    {
        return m_walker ? keep(m_search.nameSearchNext(index, m_walker)) : nullptr;
    }
    void selectItem(int32_t index) override
    {
        if (m_walker)
            m_search.nameSearchDone(index, m_walker);
    }

private:
    const char* keep(const char* text)
    {
        if (!text)
            return nullptr;
        m_text = text;
        return m_text.c_str();
    }
    ITreeNameSearch& m_search;
    std::unique_ptr<GTreeIterator> m_walker;
    std::string m_text;
};

} // namespace gtreeviewer_detail

void GTreeViewerBase::setNameSearch(bool on)
{
    if (on) {
        m_options |= kNameSearch;
        if (!m_nameSearch) {
            m_nameSearchSource = std::make_unique<gtreeviewer_detail::NameSearchSource>(*this);
            m_nameSearch = std::make_unique<UKeySelector>(m_nameSearchSource.get());
        }
    } else {
        m_options &= ~uint32_t(kNameSearch);
        m_nameSearch.reset();
        m_nameSearchSource.reset();
    }
}

const char* GTreeViewerBase::nameSearchFirst(int32_t& index, std::unique_ptr<GTreeIterator>& walker)
{
    GTree* tree = getTree();
    walker = std::make_unique<GTreeIterator>(makeRowWalker());
    index = 0;
    if (walker->isDone() || !tree) {
        index = -1;
        return nullptr;
    }
    if (m_focusEntry) {
        int32_t row = 0;
        while (!walker->isDone() && walker->current() != m_focusEntry) {
            (void)walker->next();
            ++row;
        }
        if (walker->isDone()) // focus not shown: from the first row again
            *walker = makeRowWalker();
        else
            index = row;
    }
    m_nameSearchTitle = tree->getEntryTitle(walker->current()).getText();
    return m_nameSearchTitle.c_str();
}

const char* GTreeViewerBase::nameSearchNext(int32_t& index, std::unique_ptr<GTreeIterator>& walker)
{
    GTree* tree = getTree();
    if (!walker || !tree)
        return nullptr;
    (void)walker->next();
    ++index;
    if (walker->isDone()) {
        *walker = makeRowWalker();
        index = 0;
        if (walker->isDone())
            return nullptr;
    }
    m_nameSearchTitle = tree->getEntryTitle(walker->current()).getText();
    return m_nameSearchTitle.c_str();
}

void GTreeViewerBase::nameSearchDone(int32_t index, std::unique_ptr<GTreeIterator>& walker)
{
    if (walker && index >= 0 && !walker->isDone())
        selectRow(GTreeRowLocator{walker->current(), index, 0}, true);
    walker.reset();
}

bool GTreeViewerBase::passesDragThreshold(const Point& press)
{
    UViewHost* h = host();
    if (!h)
        return false;
    const platform::Point origin = rootOffset();
    for (;;) {
        if (h->mouseButtons() == 0)
            return false;
        const Point mouse = h->mousePosition();
        if (std::abs(mouse.x - origin.x - press.x) > 2 || std::abs(mouse.y - origin.y - press.y) > 2)
            return true;
        if (!h->trackingStep())
            return false;
    }
}

void GTreeViewerBase::startDrag()
{
    auto keep = IPtr<GTreeViewerBase>::share(this);
    auto pack = IPtr<UDragPack>::adopt(new UDragPack(getSelection(), this, 0));
    URect frame;
    if (getSelectionFrame(frame)) {
        URect visible;
        if (getVisibleRect(visible) && frame.intersect(visible))
            pack->setDragImageRect(platform::Rect{frame.left, frame.top, frame.getWidth(), frame.getHeight()});
    }
    (void)pack->doDragDrop();
    if (m_informer)
        m_informer->setDropTarget(nullptr);
}

GTreeEntry* GTreeViewerBase::createFolder(GTreeEntry* parent)
{
    GTree* tree = getTree();
    if (!parent || !tree)
        return nullptr;
    auto command = IPtr<GTreeInsertCommand>::adopt(
        new GTreeInsertCommand(tree, parent, nullptr, FTranslationTable::instance().translate("New Folder"), false));
    command->perform(FTranslationTable::instance().translate("Create Folder"), getExecutor());
    GTreeEntry* created = command->getInsertedEntry();
    if (!created)
        return nullptr;
    FDependencies::instance()->deliverDeferredChanges();
    GTreeRowLocator locator{created, -1, 0};
    if (locateRow(locator)) {
        selectRow(locator, true);
        URect rect;
        if (getRowRect(locator, rect))
            (void)beginRename(created, rect);
    }
    return created;
}

void GTreeViewerBase::beginEdit(UControl* editor, URect* data, int32_t mode)
{
    setEditControl(nullptr);
    m_editMode = mode;
    m_editRect = data;
    setEditControl(editor);
}
