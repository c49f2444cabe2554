#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/lists/umatrixdef.h"

class UColumnList;
class UMatrixView;
class UView;
class URect;

// The controller of the modal "chooseColumnsDlg" dialog, in which the user shows or hides the
// columns of a list, moves them up or down and types a width. It edits either the user's list
// itself, keeping a copy for Cancel, or a copy that OK writes back. However the dialog closes other
// than by OK, the user's list ends as it was before (closing is Cancel). Lives for one dialog.
// UI thread.
class UChooseColumnsController : public CmObject, public UValueContainer {
public:
    static constexpr const char* kTemplateName = "chooseColumnsDlg";
    enum Tag : int32_t {
        kOk = 1,
        kCancel = -1,
        kUp = 100,
        kDown = 101,
        kShow = 102,
        kHide = 103,
        kWidth = 104,
    };
    static constexpr int32_t kMaxWidth = 10000;

    // Holds the list; editDirectly: the list itself is edited and a copy kept, otherwise a copy is
    // edited.
    UChooseColumnsController(UColumnList* list, bool editDirectly);
    UChooseColumnsController(const UChooseColumnsController&) = delete;
    UChooseColumnsController& operator=(const UChooseColumnsController&) = delete;
    ~UChooseColumnsController() override;

    // Builds the dialog from the loaded skin's template and runs it. False when it could not be
    // shown (no skin, or no such template).
    bool openChooseColumnsDialog();

    // The "columns" list view, built on the first request; null for any other name and after that.
    UView* createView(const char* name, const URect& placeholder);
    UView* createView(UIDescriptionNode* description, UView* parent) override;

    UColumnList* getEditedList() const { return m_edited; }
    UMatrixView* getView() const { return m_view; }
    // -1 without a view or selection.
    int32_t getSelectedRow() const;
    void updateButtons(int32_t row);
    void toggleVisibility(int32_t row);
    // Whether OK or Cancel ended the dialog.
    bool isResolved() const { return m_resolved; }

    void update(CmObject* sender, int32_t message) override;

private:
    void confirm();
    void cancel();
    void closeDialog();
    void moveSelected(int32_t step);

    bool m_editDirectly = false;
    UColumnList* m_edited = nullptr;   // retained; this controller is its dependent
    UColumnList* m_other = nullptr;    // retained
    UMatrixView* m_view = nullptr;     // retained once built
    bool m_resolved = false;
};

// The chooser's list: a check box per column in column 0, its title in column 1; rows stand for the
// edited list's columns in list order, hidden ones included.
class UChooseColumnsDef : public UMatrixDef {
public:
    explicit UChooseColumnsDef(UChooseColumnsController* controller) : m_controller(controller) {}

    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // Column 0 toggles at once; column 1 only on a double click.
    bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard) override;
    bool selectRow(int32_t row) override;

protected:
    virtual bool isDoubleClick();

private:
    UChooseColumnsController* m_controller;   // not owned; outlives the dialog
};
