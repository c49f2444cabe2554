#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/ufont.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "ui/trees/gtree.h"

class CmContainer;
class UColumnList;
class UDrawPort;
class URect;

// What a tree asks of the model it shows, and what the tree viewers ask of the window that shows
// it: titles, icons, children, permissions, the edits themselves, extra columns and the display
// style. The defaults answer for plain named entries; windows subclass it. Viewers are kept as plain
// pointers and detach themselves. User-interface thread only.
class GTreeInformer : public CmObject {
    CM_DECLARE_CLASS(GTreeInformer, CmObject)
public:
    enum Options : int32_t {
        kNoClickRename = 0x1,
        kNoMoves = 0x2,
        kNoInPlaceEdit = 0x4,
        kCopyPaste = 0x8,
        kSelectAcrossParents = 0x10,
        kSubclassOption = 0x20,
    };
    // Change codes the viewers hear (sender: the entry).
    static constexpr int32_t kAboutToRebuild = 0;
    static constexpr int32_t kRedraw = 0x100;
    static constexpr int32_t kRebuilt = 0x200;

    struct DisplayStyle {
        UColor colors[9];
        CmObject* closedFolder = nullptr; // plain pointers
        CmObject* openFolder = nullptr;
        Orvantide::IPtr<UBrush> background; // own copies
        Orvantide::IPtr<UFont> entryFont;
    };

    GTreeInformer();
    // Holds a reference on the tree and becomes its informer unless it has one.
    explicit GTreeInformer(GTree* tree, int32_t options = 0);
    GTreeInformer(const GTreeInformer&) = delete;
    GTreeInformer& operator=(const GTreeInformer&) = delete;
    ~GTreeInformer() override;

    int32_t getOptions() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    bool hasOption(int32_t option) const { return (m_options & option) != 0; }
    GTreeEntry* getDropTarget() const { return m_dropTarget; }
    void setDropTarget(GTreeEntry* entry) { m_dropTarget = entry; }

    // Viewers, in attach order; not counted.
    void attachViewer(CmObject* viewer);
    void detachViewer(CmObject* viewer);
    CmObject* getViewer(int32_t index) const;
    int32_t countViewers() const { return static_cast<int32_t>(m_viewers.size()); }

    // Target: an entry, or a data object looked up in the tree.
    void updateEntry(CmObject* target, bool redraw, bool rebuild);
    bool collectSelectedObjects(CmContainer& list, bool skipEntries, CmObject* viewer);
    CmObject* findObjectOfClass(GTreeEntry* entry, const char* className) const;

    // Display style.
    DisplayStyle& getDisplayStyle() { return m_style; }
    void resetDisplayStyle();
    UBrush getBackgroundBrush() const;
    void setBackgroundBrush(const UBrush& brush);
    void setBackgroundBrushIndex(int32_t tableEntry);
    void setEntryFont(const UFont& font);
    // One copy shared by all informers, valid until the next call.
    UFont* getEntryFont() const;
    // While set, getEntryFont gives the selected-text colour.
    static void setDrawingSelectedRow(bool selected);
    void setFolderBitmaps(CmObject* closed, CmObject* open);

    // ---- what subclasses answer
    // False: no title.
    virtual bool getTitle(CmObject* object, Orvantide::String& title);
    virtual bool rename(GTreeEntry* entry, const char* text);
    // 1 icon given, other non-zero no icon space, 0 ask getEntryIcon.
    virtual int32_t getIcon(CmObject* object, bool open, CmObject*& icon);
    virtual bool getEntryIcon(GTreeEntry* entry, bool open, CmObject*& bitmap);
    virtual bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32_t column, int32_t row);
    virtual bool setupColumns(CmObject* objectOrEntry, UColumnList* columns, bool flag);
    virtual bool supportsFeature(int32_t column);
    virtual bool editCell(GTreeEntry* entry, const URect& cell, int32_t column, CmObject* viewer, int32_t reason);
    virtual bool setCellValue(GTreeEntry* entry, int32_t column, CmObject* value, CmObject* editData);
    virtual bool canHaveChildren(CmObject* object, GTreeEntry* parent);
    virtual bool isVisible(GTreeEntry* entry);
    // Hint bits: 0x1 inverts the tree's sort default, 0x2 keeps the delivered order.
    virtual bool collectChildren(CmObject* object, CmContainer& list, int32_t& hints);
    virtual bool collectEntryChildren(GTreeEntry* entry, CmContainer& list, int32_t& hints);
    // 0 no, positive yes, negative: build to find out.
    virtual int32_t hasChildrenHint(CmObject* object, bool foldersOnly);
    virtual bool canInsertObjects(CmContainer& objects, GTreeEntry* parent);
    virtual bool removeObjects(CmContainer& objects, CmObject* parentObject);
    virtual bool moveObjects(CmContainer& objects, CmObject* sourceParent, CmObject* target);
    // 0 the viewer removes them, 1 deleted here, other refused.
    virtual int32_t deleteEntries(CmContainer& entries);
    virtual bool dropObjects(CmContainer& entries, GTreeEntry* target);
    virtual bool collectDragObjects(CmContainer& items, CmContainer& list);
    // Arguments are objects or entries.
    virtual bool canInsert(CmObject* objectOrEntry, CmObject* target);
    virtual bool canRemove(CmObject* object, bool flag);
    virtual bool canRename(CmObject* object);
    virtual int32_t getNameColumnId();
    virtual bool isExpansionLocked(GTreeEntry* entry);
    virtual int32_t compareEntries(GTreeEntry* a, GTreeEntry* b);
    virtual void saveSelection(CmObject* selection, CmContainer& saved);
    virtual int32_t getEntryKey(GTreeEntry* entry);
    virtual GTreeEntry* findEntryByKey(GTreeEntry* folder, int32_t key);
    virtual void restoreSelection(GTreeEntry* folder, CmContainer& selected, CmContainer& saved);
    virtual void hoverEntry(GTreeEntry* entry, int32_t row, int32_t column);
    virtual CmObject* mapObject(CmObject* object);
    virtual GTree* getTree() const { return m_tree.get(); }
    virtual void selectionChanged(CmObject* viewer);

    // Adds the selected items of a viewer (entries or other objects) to the container; the tree
    // viewers install it. Without it no viewer has a selection.
    using SelectionAccess = bool (*)(CmObject* viewer, CmContainer& items);
    static void setSelectionAccess(SelectionAccess access);

private:
    Orvantide::IPtr<GTree> m_tree;
    GTreeEntry* m_dropTarget = nullptr;
    int32_t m_options = 0;
    std::vector<CmObject*> m_viewers;
    DisplayStyle m_style;
};

// A sub-informer of a GTreeObjectsInformer: one kind of object; the tree is its owner's.
class GTreeObjectInfo : public GTreeInformer {
    CM_DECLARE_CLASS(GTreeObjectInfo, GTreeInformer)
public:
    GTreeObjectInfo() = default;
    GTree* getTree() const override { return m_owner ? m_owner->getTree() : nullptr; }
    void setOwner(GTreeInformer* owner) { m_owner = owner; }

private:
    GTreeInformer* m_owner = nullptr;
};

// Answers by asking its sub-informers in order.
class GTreeObjectsInformer : public GTreeInformer {
    CM_DECLARE_CLASS(GTreeObjectsInformer, GTreeInformer)
public:
    GTreeObjectsInformer() = default;
    explicit GTreeObjectsInformer(GTree* tree, int32_t options = 0) : GTreeInformer(tree, options) {}

    // Takes over the caller's reference; null is refused.
    virtual bool addObjectInfo(GTreeObjectInfo* info);
    CmObject* findAncestorObject(const CmObject* object, const char* className) const;

    bool getTitle(CmObject* object, Orvantide::String& title) override;
    bool rename(GTreeEntry* entry, const char* text) override;
    int32_t getIcon(CmObject* object, bool open, CmObject*& icon) override;
    bool getEntryIcon(GTreeEntry* entry, bool open, CmObject*& bitmap) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    bool setupColumns(CmObject* objectOrEntry, UColumnList* columns, bool flag) override;
    bool editCell(GTreeEntry* entry, const URect& cell, int32_t column, CmObject* viewer, int32_t reason) override;
    bool setCellValue(GTreeEntry* entry, int32_t column, CmObject* value, CmObject* editData) override;
    bool canHaveChildren(CmObject* object, GTreeEntry* parent) override;
    bool isVisible(GTreeEntry* entry) override;
    bool collectChildren(CmObject* object, CmContainer& list, int32_t& hints) override;
    int32_t hasChildrenHint(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject* object) override;

private:
    std::vector<Orvantide::IPtr<GTreeObjectInfo>> m_infos;
};
