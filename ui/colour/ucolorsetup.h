#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/urect.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/udialogcontroller.h"
#include "ui/view/uview.h"

class UColorCell;
class UColorSet;
class UValue;
class UView;
class UWindow;

// What the setup tells its hue and saturation circle and its luminance bar (views of the composite
// folder, made through UColorSetupController::setPickerMaker).
class IColorPicker {
public:
    virtual void setHLS(int32_t hue, int32_t luminance, int32_t saturation) = 0;

protected:
    ~IColorPicker() = default;
};

// Builds and follows the cells of one colour set: cell i shows entry i through a colour value of tag
// 14560 + i; a click selects the cell and passes "ColorCell Selected" on with "ColorSet" and "Index".
// The view it makes scrolls once the cells no longer fit, and stops scrolling when they fit again.
// UI thread.
class UColorSetController : public CmObject, public IController {
    CM_DECLARE_CLASS(UColorSetController, CmObject)
public:
    static constexpr int32_t kFirstCellTag = 14560;
    static constexpr int32_t kLastCellTag = 24559;
    static constexpr int32_t kCellSize = 22;

    explicit UColorSetController(UColorSet* colorSet);
    UColorSetController(const UColorSetController&) = delete;
    UColorSetController& operator=(const UColorSetController&) = delete;
    ~UColorSetController() override;

    static constexpr int32_t kFirstNameTag = 1456;
    static constexpr int32_t kLastNameTag = 11455;

    // A holder of the rectangle's size with the cells (each with a name field when withNames is
    // set), inside a scroll view when they do not fit. When a template named after the set
    // ("<name> SetupView") exists, the view it builds with this controller instead, placed at the
    // rectangle's corner.
    UView* createSetupView(const URect& rect, bool withNames = false);
    UValue* cellValue(int32_t index);
    // False when the cell is already selected; a missing cell leaves no selection.
    bool selectCell(int32_t index);
    int32_t getSelectedIndex() const;
    int32_t countCells() const { return int32_t(m_cells.size()); }
    UColorCell* getCell(int32_t index) const;
    UColorSet* getColorSet() const { return m_colorSet; }
    bool isScrolling() const;
    // Where selections go on; null sends them to the cell's window.
    void setForward(CmObject* forward) { m_forward = forward; }

    UValue* findValue(const char* name) override;
    // "ColorSet StdSetupView", "ColorSet EditNamesSetupView" and "colorfadeview" (between the entries "cellA" and "cellB", each the
    // code of its first character minus 48; none without both).
    UView* createView(UIDescriptionNode* description, UView* parent) override;
    void destroyAndDelete() override { releaseReference(); }
    int32_t notify(FMessage& message) override;
    void update(CmObject* sender, int32_t message) override;

private:
    void appendCell();
    void layoutContent();
    void wrapIfNeeded();

    UColorCell* m_selectedCell = nullptr;
    std::vector<UColorCell*> m_cells; // borrowed from the content view
    std::vector<UView*> m_nameFields; // borrowed from the content view
    UColorSet* m_colorSet = nullptr;   // one reference, observed
    UView* m_holder = nullptr;         // one reference
    UView* m_content = nullptr;        // held by the holder or its scroll view
    CmObject* m_forward = nullptr;
    uint8_t m_viewFlags = 0;
    bool m_buildingTemplate = false;
};

// A blend from one entry of a set to another, left to right; follows the set's changes.
class UColorFadeView : public UView {
    CM_DECLARE_CLASS(UColorFadeView, UView)
public:
    UColorFadeView(const URect& frame, UColorSet* colorSet, int32_t indexA, int32_t indexB);
    UColorFadeView(const UColorFadeView&) = delete;
    ~UColorFadeView() override;
    // The colour of column x.
    UColor columnColor(int32_t x) const;
    void update(CmObject* sender, int32_t message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;

private:
    void reload();
    UColorSet* m_colorSet = nullptr; // one reference, observed
    int32_t m_indexA = 0;
    int32_t m_indexB = 0;
    UColor m_colorA;
    UColor m_colorB;
};

// The colour setup dialog's controller: basic colours beside the edited set, a picked colour from
// cells, circle, luminance bar or channel values, and the buttons that apply it, insert, remove,
// reset and shift the whole set. It edits a copy; confirming replaces the set's entries in one
// announcement, cancelling leaves it. UI thread.
class UColorSetupController : public UDialogController {
    CM_DECLARE_CLASS(UColorSetupController, UDialogController)
public:
    enum Tag : int32_t {
        kTagApply = 14514,
        kTagReset = 14515,
        kTagInsert = 14516,
        kTagRemove = 14517,
        kTagIncSat = 14518,
        kTagDecSat = 14519,
        kTagIncLum = 14520,
        kTagDecLum = 14521,
        kTagChannel = 14522,
        kTagHls = 14523,
    };

    // The dialog's template in the loaded skin.
    static constexpr const char* kTemplateName = "ColorSetupDialog";

    // dialogName names the template (kTemplateName when empty).
    UColorSetupController(UColorSet* basicSet, UColorSet* customSet, const char* dialogName);
    ~UColorSetupController() override;

    static Orvantide::IPtr<UColorSet> makeStandardColors();
    void setSelectedIndex(int32_t index) { m_selectedIndex = index; }
    std::string getTitle() const;

    // The channel, HLS and button values; "BasicSetName" and "CustomSetName" as texts of the set names.
    UValue* findValue(const char* name) override;
    // The views of the setup by description name; null for a name it does not know.
    UView* createNamedView(const std::string& name, const URect& frame);
    UView* createView(UIDescriptionNode* description, UView* parent) override;
    int32_t notify(FMessage& message) override;
    void update(CmObject* sender, int32_t message) override;

    void showColor(const UColor& color);
    // Builds the template, runs it as a modal dialog with OK and Cancel, and confirms or cancels
    // (finish) as it ends; false when it could not be shown (then as cancelled).
    bool runDialog();
    // The running dialog; null outside runDialog.
    UWindow* getDialog() const { return m_dialog; }
    // Tag 1 confirms, -1 cancels; the dialog's end calls it.
    void finish(int32_t tag);
    bool isAccepted() const { return m_accepted; }
    UColorSet* getWorkingSet() const { return m_workingSet; }
    UColorSet* getBasicSet() const { return m_basicSet; }
    UColorSetController* getCustomController() const { return m_customController; }
    UColorSetController* getBasicController() const { return m_basicController; }
    UColorCell* getChosenCell() const { return m_chosenCell; }

    // Makes the "RoundSelector" and "LumSelector" views; installed by the folder that has them.
    using PickerMaker = std::function<UView*(const std::string& name, const URect& frame, IColorPicker*& picker)>;
    static void setPickerMaker(PickerMaker maker);

private:
    UValue* value(const char* name);
    void setChannels(const UColor& color);
    void pressed(int32_t tag);

    UColorCell* m_chosenCell = nullptr; // one reference
    IColorPicker* m_lumBar = nullptr;
    IColorPicker* m_colorCircle = nullptr;
    UView* m_lumBarView = nullptr;
    UView* m_circleView = nullptr;
    UColorSet* m_basicSet = nullptr;   // one reference
    UColorSetController* m_basicController = nullptr;
    UColorSet* m_customSet = nullptr;  // one reference
    UColorSet* m_workingSet = nullptr; // owned
    UColorSetController* m_customController = nullptr;
    bool m_accepted = false;
    std::vector<std::pair<std::string, UValue*>> m_values; // one reference each
    int32_t m_selectedIndex = -1;
    bool m_closed = false;
    UWindow* m_dialog = nullptr;
};
