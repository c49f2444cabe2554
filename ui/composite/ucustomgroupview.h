#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "ui/view/urowcolumn.h"

class UCustomGroupView;
class UExtCustomSettingsItem;

// A group of a configurable view: where its view goes (the parent group's name; empty for the
// root), the attachment bits of its view and whether it stacks its members in a column. UI thread.
class UCustomSettingsGroup : public CmObject {
    CM_DECLARE_CLASS(UCustomSettingsGroup, CmObject)
public:
    static constexpr uint32_t kColumn = 0x1;

    UCustomSettingsGroup(const char* name = nullptr, const char* parentName = nullptr, uint32_t options = 0,
                         uint32_t attachment = 0);
    UCustomSettingsGroup(const UCustomSettingsGroup&) = delete;

    const std::string& getName() const { return m_name; }
    const std::string& getParentName() const { return m_parentName; }
    uint32_t getAttachment() const { return m_attachment; }
    uint32_t getOptions() const { return m_options; }
    bool isColumn() const { return (m_options & kColumn) != 0; }
    // Not held: set while the group's view exists.
    UCustomGroupView* getGroupView() const { return m_groupView; }
    void setGroupView(UCustomGroupView* view) { m_groupView = view; }

private:
    std::string m_name;
    std::string m_parentName;
    uint32_t m_attachment;
    UCustomGroupView* m_groupView = nullptr;
    uint32_t m_options;
};

// The row or column of one group: the views of its shown items and of its child groups. Showing or
// hiding an item changes only this group; the size change travels up to the custom view, and the
// window's size limits follow the content. UI thread.
class UCustomGroupView : public URowColumn {
    CM_DECLARE_CLASS(UCustomGroupView, URowColumn)
public:
    // Limits saturate here: "no limit".
    static constexpr int32_t kUnlimited = 2147483647;
    struct Limits {
        int32_t minWidth = 0;
        int32_t minHeight = 0;
        int32_t maxWidth = 0;
        int32_t maxHeight = 0;
    };

    // Retains the group and becomes its view.
    UCustomGroupView(UCustomSettingsGroup* group = nullptr, bool resizable = false);
    UCustomGroupView(const UCustomGroupView&) = delete;
    ~UCustomGroupView() override;

    UCustomSettingsGroup* getGroup() const { return m_group; }
    bool isColumn() const { return m_group && m_group->isColumn(); }
    bool isResizable() const { return m_resizable; }
    // The items assigned to the group, shown or not (each retained).
    const CmLinkedList& getEntries() const { return m_entries; }
    bool addEntry(UExtCustomSettingsItem* item);
    UExtCustomSettingsItem* findEntry(const UView* view) const;

    // Along the axis: the members' extents summed, and what is left of the group's own.
    int32_t contentLength() const;
    int32_t freeSpace() const;

    // The item's view (when it has one) goes in at the position, making room as the members allow.
    void insertItem(UExtCustomSettingsItem* item, int32_t position);
    // The item's view goes (released, forgotten by the item); its room is given back.
    void removeItem(UExtCustomSettingsItem* item);
    // The first stretchable member that can take the change along the axis takes it: the delta,
    // else 0.
    int32_t resizeStretchItem(int32_t delta);

    Limits computeSizeLimits() const;
    // The outermost group's limits, shifted by its place, become its window's size limits.
    void updateSizeLimits();

    // "updateSizeLimits": 1.
    int32_t notify(FMessage& message) override;

    // Resize cursors over a boundary between two members (column, row).
    static constexpr int32_t kColumnBoundaryCursor = 7;
    static constexpr int32_t kRowBoundaryCursor = 6;
    // The two members whose frames meet within 5 pixels of the point, upper (left) one first.
    bool findBoundary(platform::Point point, UView*& first, UView*& second) const;
    // Resizable: a press on a boundary drags it until the button is released, each member kept
    // within its limits; elsewhere the row-column's.
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;

private:
    int32_t along(const URect& r) const { return isColumn() ? r.getHeight() : r.getWidth(); }
    int32_t across(const URect& r) const { return isColumn() ? r.getWidth() : r.getHeight(); }
    Limits memberSizeLimits(UView& member) const;
    // The smallest size the item's template allows.
    static void templateMinimum(const UExtCustomSettingsItem& item, int32_t& width, int32_t& height);
    bool isMember(UView* view) const;
    // The boundary cursor when the point is on one, else the arrow; whether it was on one.
    bool showBoundaryCursor(platform::Point point);
    void dragBoundary(platform::Point grip, UView& first, UView& second);

    UCustomSettingsGroup* m_group;   // one reference
    CmLinkedList m_entries;
    bool m_resizable;
    bool m_boundaryCursor = false;   // a resize cursor is shown
};
