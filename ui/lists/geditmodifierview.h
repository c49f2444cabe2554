#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "ui/lists/umatrixdef.h"
#include "ui/view/uview.h"

class GEditModifierPool;
class GEditModifiers;
class UMatrixView;
class USeparatorView;
class UStringList;
class UTextButton;
class UTextDisplay;

// The table of the editor: one row per action of a group, its name and its modifiers.
class GEditModifierMatrixDef : public UMatrixDef {
    CM_DECLARE_CLASS(GEditModifierMatrixDef, UMatrixDef)
public:
    GEditModifierMatrixDef() = default;
    GEditModifierMatrixDef(const GEditModifierMatrixDef& other) : UMatrixDef(other) {}

    GEditModifiers* getGroup() const { return m_group; }
    void setGroup(GEditModifiers* group) { m_group = group; }
    // Column 0 the action's translated name, column 1 its modifier names or "(none)".
    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // What a cell shows; empty outside the group.
    std::string cellText(int32_t column, int32_t row) const;

private:
    GEditModifiers* m_group = nullptr; // of the edited pool
};

// The editor of the page "Tool Modifiers": the groups on the left, the chosen group's actions and
// their modifiers on the right (a separator between them), a display of the modifier keys held now
// and the "Assign" button that gives them to the selected action. A combination another action of
// the group holds is given only after the user agreed to clear it there, so the editor never makes
// two actions of a group equal. It edits the pool it is given (a reference is held). UI thread.
class GEditModifierView : public UView {
    CM_DECLARE_CLASS(GEditModifierView, UView)
public:
    static constexpr int32_t kCategoryTag = 1000;
    static constexpr int32_t kAssignTag = 1001;

    GEditModifierView() = default;
    GEditModifierView(const URect& frame, GEditModifierPool* pool);
    GEditModifierView(const GEditModifierView&) = delete;
    GEditModifierView& operator=(const GEditModifierView&) = delete;
    ~GEditModifierView() override;

    // The names of the set bits in the order Ctrl, Meta, Alt, Shift, translated, joined by "+";
    // empty for 0.
    static std::string modifierText(int32_t word);

    // Shows the group's actions (none for null) with the first one selected.
    void setGroup(GEditModifiers* group);
    GEditModifiers* getGroup() const;
    // Gives the word to the selected action; see the class comment. Word 0 clears the action.
    void assignModifiers(int32_t word);
    void redrawTable();

    // The category list (tag 1000), the "Assign" button (tag 1001) and the edited pool.
    void update(CmObject* sender, int32_t message) override;
    // Follows the modifier keys held.
    void idle() override;
    void attached(UView* to) override;
    void removed(UView* from) override;

    GEditModifierPool* getPool() const { return m_pool.get(); }
    UStringList* getCategoryList() const { return m_categoryList; }
    UMatrixView* getTable() const { return m_table; }
    GEditModifierMatrixDef* getTableDef() const { return m_tableDef; }
    USeparatorView* getSeparator() const { return m_separator; }
    UTextDisplay* getModifierDisplay() const { return m_modifierDisplay; }
    UTextButton* getAssignButton() const { return m_assignButton; }
    int32_t getShownModifiers() const { return m_shownModifiers; }

private:
    // Held, so that the page dropping its copy first leaves the view nothing dangling.
    Orvantide::IPtr<GEditModifierPool> m_pool;
    // Subviews.
    UStringList* m_categoryList = nullptr;
    UMatrixView* m_table = nullptr;
    USeparatorView* m_separator = nullptr;
    UTextDisplay* m_modifierDisplay = nullptr;
    UTextButton* m_assignButton = nullptr;
    GEditModifierMatrixDef* m_tableDef = nullptr; // held by the table
    int32_t m_shownModifiers = 0;
};
