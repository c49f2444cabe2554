#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"
#include "ui/trees/gtreeview.h"

class USeparatorView;

// Lists the children of a tree viewer's current folder, one full-width row each, optionally in
// columns; follows the tree viewer through its change notices and applies the column list's sort
// order to the shown folder. Rows start at the top edge. UI thread.
class GFolderViewer : public GTreeViewerBase {
    CM_DECLARE_CLASS(GFolderViewer, GTreeViewerBase)
public:
    // Cell-editor moves.
    enum CellMove : int32_t { kPreviousCell = 0, kNextCell = 1, kRowUp = 2, kRowDown = 3 };

    // The tree viewer is retained and observed.
    GFolderViewer(const URect& frame, GTreeViewer* treeViewer);
    ~GFolderViewer() override;

    GTreeViewer* getTreeViewer() const { return m_treeViewer.get(); }
    GTreeEntry* getShownFolder() const { return m_shownFolder; }
    int32_t getEditColumn() const { return m_editColumn; }
    void setEditColumn(int32_t column) { m_editColumn = column; }
    int32_t getEditRow() const { return m_editRow; }
    // Makes the tree viewer select the entry (expanding its parent there when needed).
    void showInTree(GTreeEntry* entry);
    // Moves cell editing to the next cell that opens an editor, wrapping at the ends.
    void moveCellEditor(int32_t direction);
    void drawFolderRow(UDrawPort& port, GTreeEntry* entry, int32_t y, int32_t right, bool plain);

    // ---- slots
    GTreeEntry* getDropTarget() const override;
    void redrawRow(GTreeRowLocator locator, bool erase, bool noWindowUpdate) override;
    bool editFocus() override;
    void goToParent() override;
    void getContentSize(URect& size) override;
    bool getRowRect(GTreeRowLocator& locator, URect& rect) override;
    int32_t countRows() override;
    int32_t rowToY(int32_t row) const override { return row * kRowHeight; }
    int32_t yToRow(int32_t y) const override { return y < 0 ? -1 : y / kRowHeight; }
    void stepHorizontal(bool left) override;
    void selectRowAt(GTreeRowLocator locator, const URect& rect, int32_t mode) override;
    void deselectRowAt(GTreeRowLocator locator, const URect& rect) override;
    GTreeIterator makeRowWalker() const override;
    bool getSelectionFrame(URect& frame) const override;

    void draw(UDrawPort& port, const platform::Rect& update) override;
    void resizeSubviews(const URect& oldBounds) override;
    bool onMouseDown(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;

private:
    void followTreeViewer();
    void applySortKey(bool reverseOnly);
    bool cellRect(int32_t row, int32_t column, URect& rect);
    bool tryEditCell(GTreeEntry* entry, int32_t row, int32_t column, int32_t reason);
    void rebuildStarts(GTreeEntry* entry);
    void rebuildEnded(GTreeEntry* entry, int32_t message);

    Orvantide::IPtr<GTreeViewer> m_treeViewer;
    GTreeEntry* m_shownFolder = nullptr;
    int32_t m_editRow = -1;
};

// Says which folder a folder viewer shows: "Viewing: " and the folder's path from the root, joined
// by backslashes.
class GFolderTitleView : public UView {
    CM_DECLARE_CLASS(GFolderTitleView, UView)
public:
    // The folder viewer is retained and observed.
    GFolderTitleView(const URect& frame, GFolderViewer* viewer);
    ~GFolderTitleView() override;

    const Orvantide::String& getTitle() const { return m_title; }
    virtual void refreshTitle();

    void drawBefore(UDrawPort& port, const URect& rect) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void update(CmObject* sender, int32_t message) override;

private:
    Orvantide::IPtr<GFolderViewer> m_viewer;
    Orvantide::String m_title;
};

// Scrolls a folder viewer that follows a tree view's viewer.
class GFolderView : public GTreeViewBase {
    CM_DECLARE_CLASS(GFolderView, GTreeViewBase)
public:
    // Scroll option 8 shows the column header.
    GFolderView(const URect& frame, GTreeView* treeView, uint64_t scrollOptions);
    GFolderView(const URect& frame, GTreeViewer* treeViewer, uint64_t scrollOptions);

    GFolderViewer* getFolderViewer() const { return castTo<GFolderViewer>(getContentView()); }
};

// Folders on the left, the open folder's contents on the right, a movable bar between them and an
// optional title bar over the right side.
class GExplorerView : public UView {
    CM_DECLARE_CLASS(GExplorerView, UView)
public:
    // split > 0: the left pane's width; otherwise half. A column title gives both sides a header.
    GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle, bool titleBar,
                  int32_t split);

    GTreeView* getTreeView() const { return m_treeView; }
    GFolderView* getFolderView() const { return m_folderView; }
    GFolderTitleView* getTitleView() const { return m_titleView; }
    USeparatorView* getSeparator() const { return m_separator; }

private:
    // Subviews, held by the view tree.
    GTreeView* m_treeView = nullptr;
    GFolderView* m_folderView = nullptr;
    GFolderTitleView* m_titleView = nullptr;
    USeparatorView* m_separator = nullptr;
};
