#pragma once

#include <cstdint>
#include <memory>

#include "foundation/graphics/urect.h"
#include "ui/control/uscrollview.h"
#include "ui/edit/gselection.h"
#include "ui/edit/gviewer.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"
#include "ui/trees/gtreeiterator.h"

#include <string>

class GAction;
class UColumnList;
class UControl;
class UDragPack;
class UDrawPort;
class UKeySelector;
class IKeySelectorSource;
class CmContainer;

// The selected entries of a tree viewer, in the order they were added: the first is the anchor of
// ranges, the last the end that Shift with the arrows moves. A data object counts as selected when
// an entry showing it is. Entries are not retained: the viewer drops those that leave the tree.
class GTreeSelection : public GSelectionList {
    CM_DECLARE_CLASS(GTreeSelection, GSelectionList)
public:
    explicit GTreeSelection(GViewer* viewer = nullptr) : GSelectionList(viewer) {}
    GTreeSelection(const GTreeSelection& other) = default;

    bool containsEqual(const CmObject* object) const override;
    GTreeEntry* firstEntry() const;
    GTreeEntry* lastEntry() const;
};

// A row of a viewer: with an entry the walk stops at it and fills in row and depth; with only a
// row index it stops there and fills in entry and depth.
struct GTreeRowLocator {
    GTreeEntry* entry = nullptr;
    int32_t row = -1;
    int32_t depth = 0;
};

// Lets a type-ahead finder walk a viewer's rows by title. The walker is made by nameSearchFirst
// (at the focus row, or the first row) and freed by nameSearchDone, which selects its row.
class ITreeNameSearch {
public:
    virtual ~ITreeNameSearch() = default;
    virtual const char* nameSearchFirst(int32_t& index, std::unique_ptr<GTreeIterator>& walker) = 0;
    // One row on, wrapping to the first row (index 0) after the last.
    virtual const char* nameSearchNext(int32_t& index, std::unique_ptr<GTreeIterator>& walker) = 0;
    virtual void nameSearchDone(int32_t index, std::unique_ptr<GTreeIterator>& walker) = 0;
};

// The scrolled content of a tree view: walks, draws, hit-tests, selects and edits the rows of the
// informer's tree. Keeps only presentation state: focus, selection, expansion flags on entries.
// Rows are 16 pixels high and indented 25 pixels per level. UI thread.
class GTreeViewerBase : public GViewer, public ITreeNameSearch {
    CM_DECLARE_CLASS(GTreeViewerBase, GViewer)
public:
    enum Options : uint32_t {
        kShowLeaves = 0x1,
        kHideRoot = 0x2,
        kColumnHeader = 0x4,
        kAllExpanded = 0x8,
        kMultiSelect = 0x10,
        kNoIcons = 0x20,
        kColumnSeparators = 0x40,
        kGridLines = 0x80,
        kLastColumnOpen = 0x100,
        kRubberSelect = 0x200,
        kPopupMode = 0x400,
        kNameSearch = 0x800,
        kNoDragSelect = 0x1000,
        kWholeRowHit = 0x2000,
        kTransparent = 0x4000,
        kHoverReports = 0x8000,
        kDropOnRowOnly = 0x10000,
        kKeyNavigation = 0x40000,
    };
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kIndent = 25;
    static constexpr int32_t kIconWidth = 20;

    GTreeViewerBase(const URect& frame, GTreeInformer* informer, bool keepFirstColumnFlag);
    GTreeViewerBase(const GTreeViewerBase& other) = delete;
    ~GTreeViewerBase() override;

    GTreeInformer* getInformer() const { return m_informer.get(); }
    GTree* getTree() const { return m_informer ? m_informer->getTree() : nullptr; }
    uint32_t getTreeOptions() const { return m_options; }
    bool hasTreeOption(uint32_t option) const { return (m_options & option) != 0; }
    void setTreeOptions(uint32_t options) { m_options = options; }
    UColumnList* getColumnList() const { return m_columnList.get(); }
    void setColumnList(UColumnList* list);
    GTreeEntry* getFocusEntry() const { return m_focusEntry; }
    GTreeSelection* getTreeSelection();
    void setMargins(int32_t left, int32_t top) { m_leftMargin = left, m_topMargin = top; }
    int32_t getLeftMargin() const { return m_leftMargin; }
    int32_t getTopMargin() const { return m_topMargin; }
    static int32_t getRowHeight() { return kRowHeight; }

    // ---- rows
    bool locateRow(GTreeRowLocator& locator);
    int32_t rowOfEntry(GTreeEntry* entry);
    bool hitRow(const Orvantide::Point& point, GTreeRowLocator& locator);
    bool getEntryRowRect(GTreeRowLocator& locator, URect& rect);
    int32_t getIconWidth(GTreeEntry* entry);
    int32_t getNameColumnOffset() const;
    void updateContentSize(bool recompute, bool rowsChanged);
    void expandAll(bool expand);
    void setRowSelected(int32_t row, bool selected);
    void sendEntrySelected(GTreeEntry* entry);
    // Gives the viewer's window a change notice carrying a value of n (a popup takes it as
    // confirmation).
    void confirmPopup(int32_t n);
    // Type-ahead selection by typed titles (option 0x800).
    void setNameSearch(bool on);
    UKeySelector* getNameSearch() const { return m_nameSearch.get(); }
    const char* nameSearchFirst(int32_t& index, std::unique_ptr<GTreeIterator>& walker) override;
    const char* nameSearchNext(int32_t& index, std::unique_ptr<GTreeIterator>& walker) override;
    void nameSearchDone(int32_t index, std::unique_ptr<GTreeIterator>& walker) override;
    // Whether the held button leaves the 5 x 5 square around the press (view coordinates) before
    // it is let go.
    bool passesDragThreshold(const Orvantide::Point& press);
    // Drags the selection through the system drag loop; the drop target is cleared afterwards.
    void startDrag();
    // Inserts "New Folder" under the parent as one undo step and starts renaming it.
    GTreeEntry* createFolder(GTreeEntry* parent);

    // ---- drawing shared by the viewers
    int32_t drawRowContent(UDrawPort& port, const URect& rect, GTreeEntry* entry, bool plain, bool focusFrame);
    void drawEntryIcon(UDrawPort& port, const Orvantide::Point& point, GTreeEntry* entry);
    void drawFolderIcon(UDrawPort& port, const Orvantide::Point& point, bool open);
    void drawColumnSeparators(UDrawPort& port, const URect& rect);
    void drawGridLines(UDrawPort& port, const URect& rect);

    // ---- slots
    virtual void selectRow(GTreeRowLocator locator, bool scroll);
    virtual void focusEntry(GTreeEntry* entry, bool collapseOld, bool scroll);
    virtual GTreeEntry* getDropTarget() const;
    virtual void redrawRow(GTreeRowLocator locator, bool erase, bool noWindowUpdate);
    virtual void redrawEntry(GTreeEntry* entry, int32_t row, bool erase, bool noWindowUpdate);
    virtual bool editFocus() = 0;
    virtual void goToParent() = 0;
    virtual void selectAll(bool select);
    virtual void getContentSize(URect& size) = 0;
    virtual bool getRowRect(GTreeRowLocator& locator, URect& rect) = 0;
    virtual int32_t countRows() = 0;
    virtual int32_t rowToY(int32_t row) const = 0;
    virtual int32_t yToRow(int32_t y) const = 0;
    virtual void stepHorizontal(bool left) { (void)left; }
    virtual void selectRowAt(GTreeRowLocator locator, const URect& rect, int32_t mode) = 0;
    virtual void deselectRowAt(GTreeRowLocator locator, const URect& rect) = 0;
    // A walker yielding the rows in order (hidden root skipped).
    virtual GTreeIterator makeRowWalker() const;

    // ---- editing
    // Closes the running edit, then installs the given editor (null: none); takes over the
    // caller's reference.
    void setEditControl(UControl* editor);
    UControl* getEditControl() const { return m_editControl; }
    void setEditTarget(GTreeEntry* entry, int32_t column) { m_editEntry = entry, m_editColumn = column, m_editMode = -1; }
    // Installs an owner's editor for the data (the edited row's rectangle) in the given mode.
    void beginEdit(UControl* editor, URect* data, int32_t mode);
    // Opens the title editor over a movable, titled entry the informer lets rename.
    bool beginRename(GTreeEntry* entry, const URect& rowRect);
    // The "Delete" action; checkOnly answers whether it could run.
    int32_t deleteSelection(GAction* action, bool checkOnly);
    // "Copy" and "Paste" through the program's clipboard; -1 when the informer does not allow them.
    int32_t copySelection(bool checkOnly);
    int32_t pasteClipboard(bool checkOnly);
    bool dropData(UDragPack* pack, const Orvantide::Point& where) override;
    int32_t drop(const Orvantide::Point& point, UDragPack* pack) override;
    void dragLeave(const Orvantide::Point& point, UDragPack* pack) override;

    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    bool getSelectionFrame(URect& frame) const override;
    void attached(UView* to) override;
    // The type-ahead finder sees every key first.
    bool keyDown(const UKey& key) override;
    // Selects by pressing and dragging; true when the row under the mouse at the end is another
    // than the pressed one.
    bool trackSelection(const Orvantide::Point& point);
    void scrollToRow(int32_t row);

protected:
    CmObject* newSelection() override;
    bool isSelected(GTreeEntry* entry);
    void clearFocus() { m_focusEntry = nullptr; }
    void setFocus(GTreeEntry* entry) { m_focusEntry = entry; }
    void redraw();
    // Objects a drag brings: this viewer's selection, or the pack's objects.
    void collectDraggedObjects(UDragPack* pack, CmContainer& objects);
    bool canDropOn(GTreeEntry* entry, CmContainer& objects);
    void commitRename();
    GTreeEntry* findDropTarget(const Orvantide::Point& point, UDragPack* pack);
    // Escape dismisses an enclosing popup window.
    bool dismissPopup();
    void stepVertical(uint8_t key, bool extend);
    void selectLocated(int32_t row);

    Orvantide::IPtr<GTreeInformer> m_informer;
    uint32_t m_options = 0;
    Orvantide::IPtr<UColumnList> m_columnList;
    GTreeEntry* m_focusEntry = nullptr;
    UControl* m_editControl = nullptr; // one reference
    GTreeEntry* m_editEntry = nullptr;
    int32_t m_editColumn = 0;
    int32_t m_editMode = -1;
    int32_t m_editTag = 0;
    bool m_settingEditControl = false;
    bool m_editCommitted = false;
    int32_t m_leftMargin = 6;
    int32_t m_topMargin = 6;
    URect* m_editRect = nullptr;
    bool m_editValueChanged = false;
    std::string m_nameSearchTitle;
    std::unique_ptr<UKeySelector> m_nameSearch;
    std::unique_ptr<IKeySelectorSource> m_nameSearchSource;
};

// Shows the whole tree with lines, expand boxes, icons and labels; keeps a current folder.
class GTreeViewer : public GTreeViewerBase {
    CM_DECLARE_CLASS(GTreeViewer, GTreeViewerBase)
public:
    // Style bits as the options, except that style bit 1 means "hide leaves".
    GTreeViewer(const URect& frame, GTreeInformer* informer, uint32_t style);

    GTreeEntry* getCurrentFolder() const { return m_currentFolder; }
    void openFolder(GTreeEntry* entry, bool force);
    virtual void toggleFocusExpansion();
    bool toggleExpandBox(const Orvantide::Point& point, GTreeRowLocator& locator);
    bool hitExpandBoxAt(const Orvantide::Point& point);
    // One entry: focusEntry; several: the first is focus and all are selected.
    void selectEntries(CmContainer& entries, bool scroll);
    // Selects what the filter accepts, opening their ancestors; false when nothing matches.
    bool selectMatching(GTreeFilter& filter);

    // ---- drawing
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawTreeRows(UDrawPort& port, const URect& strip, const URect& updateRect, int32_t column);
    void drawExpandBox(UDrawPort& port, const Orvantide::Point& point, bool expanded);
    static void expandBoxRect(const Orvantide::Point& point, URect& rect);
    int32_t countVisibleDescendants(GTreeEntry* entry, bool lastChildOnly);
    bool hasVisibleNextSibling(GTreeEntry* entry, bool foldersOnly);

    // ---- slots
    void focusEntry(GTreeEntry* entry, bool collapseOld, bool scroll) override;
    bool editFocus() override;
    void goToParent() override;
    void selectAll(bool select) override;
    void getContentSize(URect& size) override;
    bool getRowRect(GTreeRowLocator& locator, URect& rect) override;
    int32_t countRows() override;
    int32_t rowToY(int32_t row) const override { return row * kRowHeight + m_topMargin; }
    int32_t yToRow(int32_t y) const override;
    void stepHorizontal(bool left) override;
    void selectRowAt(GTreeRowLocator locator, const URect& rect, int32_t mode) override;
    void deselectRowAt(GTreeRowLocator locator, const URect& rect) override;

    bool onMouseDown(platform::Point point) override;
    bool onMouseUp(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    // The focus frame follows the keyboard focus.
    void focusGained() override { redrawEntry(m_focusEntry, -1, false, false); }
    void focusLost() override { redrawEntry(m_focusEntry, -1, false, false); }
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;

private:
    void markCurrentFolder(GTreeEntry* folder);
    void expandAncestors(GTreeEntry* entry);
    void collapseAncestors(GTreeEntry* entry);

    GTreeEntry* m_currentFolder = nullptr;
};

// Scrolls a tree viewer and can show a column header over it.
class GTreeViewBase : public UScrollView {
    CM_DECLARE_CLASS(GTreeViewBase, UScrollView)
public:
    GTreeViewBase(const URect& frame, uint64_t scrollOptions);
    GTreeViewBase(const GTreeViewBase& other) = default;

    GTreeViewerBase* getViewer() const;
    bool hitTest(const Orvantide::Point& point, GTreeRowLocator& locator);
    bool hitExpandBox(const Orvantide::Point& point);
    // To the header (when there is one) and the viewer.
    void setColumnList(UColumnList* list);
    // Shows a column header over the viewer's columns (made when the viewer has none).
    void showColumnHeader(bool show);
    void resizeSubviews(const URect& oldBounds) override;
};

class GTreeView : public GTreeViewBase {
    CM_DECLARE_CLASS(GTreeView, GTreeViewBase)
public:
    GTreeView(const URect& frame, GTreeInformer* informer, uint32_t style, uint64_t scrollOptions);
    GTreeView(const GTreeView& other) = default;
};

// The words "transparent", "hideLeaves", "hideRoot", "multiSelect" and "rubberSelect" anywhere in
// a skin control's style text add their bits to the default.
uint32_t parseTreeViewStyle(const char* text, uint32_t defaults);
