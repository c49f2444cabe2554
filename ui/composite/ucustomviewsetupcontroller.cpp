#include "ui/composite/ucustomviewsetupcontroller.h"

#include <cstring>

#include "ui/composite/ucustomitemlistdef.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/presets/fpresetpool.h"
#include "ui/presets/upresetcontroller.h"
#include "ui/presets/upresetlistvalue.h"

UCustomViewSetupController::UCustomViewSetupController(const char* dialogName, UCustomViewSettings* settings)
    : UDialogController(dialogName, nullptr), m_settings(settings)
{
    (void)m_values.addBoolValue(this, kShowItems, "showItems");
    (void)m_values.addBoolValue(this, kHideItems, "hideItems");
    (void)m_values.addBoolValue(this, kMoveUp, "moveUp");
    (void)m_values.addBoolValue(this, kMoveDown, "moveDown");
    if (m_settings) {
        (void)m_settings->addReference();
        m_settings->addDependent(this);
    }
}

UCustomViewSetupController::~UCustomViewSetupController()
{
    if (m_presetController)
        (void)m_presetController->releaseReference();
    if (m_visibleDef)
        (void)m_visibleDef->releaseReference();
    if (m_hiddenDef)
        (void)m_hiddenDef->releaseReference();
    if (m_settings) {
        m_settings->removeDependent(this);
        (void)m_settings->releaseReference();
    }
}

UCustomItemListDef* UCustomViewSetupController::getListDef(bool hidden)
{
    UCustomItemListDef*& def = hidden ? m_hiddenDef : m_visibleDef;
    if (!def)
        def = new UCustomItemListDef(m_settings, hidden);
    return def;
}

UValue* UCustomViewSetupController::findValue(const char* name)
{
    return m_values.findValue(name);
}

CmObject* UCustomViewSetupController::findObject(const char* name)
{
    if (!name || std::strcmp(name, "Preset") != 0)
        return nullptr;
    if (!m_presetController && m_settings && !m_settings->getName().empty()) {
        CmObject* list = FPresetPool::global().getPresetList(m_settings->getName().c_str(), 0);
        auto* value = new UPresetListValue(m_settings, list, m_settings);
        m_presetController = new UPresetController(value);
    }
    return m_presetController;
}
