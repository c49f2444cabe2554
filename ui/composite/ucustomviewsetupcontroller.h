#pragma once

#include <cstdint>

#include "foundation/value/udialogcontroller.h"
#include "foundation/value/uvaluecontainer.h"

class UCustomItemListDef;
class UCustomViewSettings;
class UPresetController;

// The controller of a configurable view's setup dialog: the "showItems", "hideItems", "moveUp" and
// "moveDown" buttons' values, the lists of shown and hidden items, and the settings' presets
// ("Preset"). A dependent of the settings while it lives. UI thread.
class UCustomViewSetupController : public UDialogController {
public:
    enum Tags : int32_t { kClose = 1, kShowItems = 100, kHideItems = 101, kMoveUp = 102, kMoveDown = 103 };

    // The settings are retained.
    UCustomViewSetupController(const char* dialogName, UCustomViewSettings* settings);
    UCustomViewSetupController(const UCustomViewSetupController&) = delete;
    ~UCustomViewSetupController() override;

    UCustomViewSettings* getSettings() const { return m_settings; }
    // The two lists' definitions, made on first request.
    UCustomItemListDef* getListDef(bool hidden);

    UValue* findValue(const char* name) override;
    // "Preset": the settings' preset controller, made on first use when the settings have a name.
    CmObject* findObject(const char* name) override;
    // "visibleItems" and "hiddenItems": a list view over the shown or the hidden items.
    UView* createView(UIDescriptionNode* description, UView* parent) override;

    // Settings changes resync the lists; the button values show, hide and move the selected items.
    void update(CmObject* sender, int32_t message) override;

private:
    // Shows (hidden list) or hides (visible list) the selected items; true when anything changed.
    bool toggleSelected(bool fromHidden);
    bool moveSelected(bool up);
    void applyChange();

    UValueContainer m_values;
    UPresetController* m_presetController = nullptr;
    UCustomItemListDef* m_visibleDef = nullptr;
    UCustomItemListDef* m_hiddenDef = nullptr;
    UCustomViewSettings* m_settings;
};
