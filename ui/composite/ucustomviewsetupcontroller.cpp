#include "ui/composite/ucustomviewsetupcontroller.h"

#include <cstring>
#include <vector>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/value/uvalue.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/draw/uidescription.h"
#include "ui/lists/umatrixview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"
#include "ui/window/windowupdatelock.h"

#include "ui/composite/ucustomitemlistdef.h"
#include "ui/composite/ucustomviewsettings.h"
#include "studio/pluginhost/fpresetpool.h"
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

UView* UCustomViewSetupController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description || !m_settings)
        return nullptr;
    // The skin names its views by the "name" attribute; a node named after its list serves too.
    std::string name = description->getAttribute("name");
    if (name.empty())
        name = description->getName();
    if (name != "visibleItems" && name != "hiddenItems")
        return nullptr;
    UCustomItemListDef* def = getListDef(name == "hiddenItems");
    if (def->getMatrixView())
        return nullptr;
    (void)def->addReference();   // the view's
    auto* view = new UMatrixView(URect(0, 0, 0, 0), 0x80012, def, nullptr, 16, 0);
    def->syncRows(false);
    return view;
}

bool UCustomViewSetupController::toggleSelected(bool fromHidden)
{
    UCustomItemListDef* def = fromHidden ? m_hiddenDef : m_visibleDef;
    UMatrixView* view = def ? def->getMatrixView() : nullptr;
    if (!view)
        return false;
    std::vector<UCustomSettingsItem*> chosen;
    for (int32_t row = 0; row < view->getRowCount(); ++row)
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = def->itemAtRow(row); item && !item->isFixed())
                chosen.push_back(item);
    for (UCustomSettingsItem* item : chosen)
        item->setHidden(!item->isHidden());
    if (chosen.empty())
        return false;
    view->deselectAll();
    for (UCustomItemListDef* list : {m_visibleDef, m_hiddenDef})
        if (list)
            list->syncRows(false);
    return true;
}

bool UCustomViewSetupController::moveSelected(bool up)
{
    UMatrixView* view = m_visibleDef ? m_visibleDef->getMatrixView() : nullptr;
    if (!view)
        return false;
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t row = 0; row < view->getRowCount(); ++row)
        if (view->isRowSelected(row)) {
            first = first < 0 ? row : first;
            last = row;
        }
    if (first < 0)
        return false;
    UCustomSettingsItem* anchor = m_visibleDef->itemAtRow(up ? first - 1 : last + 1);
    if (!anchor)
        return false;
    CmLinkedList moving;
    for (int32_t row = 0; row < view->getRowCount(); ++row)
        if (view->isRowSelected(row))
            if (UCustomSettingsItem* item = m_visibleDef->itemAtRow(row); item && !item->isFixed()) {
                if (up)
                    (void)moving.append(item);
                else
                    (void)moving.prepend(item);
            }
    if (up)
        m_settings->moveItemsBefore(anchor, moving);
    else
        m_settings->moveItemsAfter(anchor, moving);
    WindowUpdateLock hold(view, false);
    view->deselectAll();
    for (int32_t i = 0; i < moving.count(); ++i)
        view->selectRow(m_visibleDef->rowOfItem(static_cast<UCustomSettingsItem*>(moving.at(i))));
    view->invalidate();
    return true;
}

void UCustomViewSetupController::applyChange()
{
    m_settings->setCurrentVariant(-1);
    m_settings->rebuildView();
}

void UCustomViewSetupController::update(CmObject* sender, int32_t message)
{
    if (m_settings && sender == m_settings) {
        for (UCustomItemListDef* list : {m_visibleDef, m_hiddenDef})
            if (list)
                list->syncRows(true);
        return;
    }
    auto* value = castTo<UValue>(sender);
    if (!value || !m_settings) {
        UDialogController::update(sender, message);
        return;
    }
    bool changed = false;
    switch (value->getTag()) {
    case kClose:
        if (UController* controller = UController::instance())
            if (UWindow* window = controller->desktop().findWindowByController(this))
                (void)window->close();
        return;
    case kShowItems:
        changed = toggleSelected(true);
        break;
    case kHideItems:
        changed = toggleSelected(false);
        break;
    case kMoveUp:
        changed = moveSelected(true);
        break;
    case kMoveDown:
        changed = moveSelected(false);
        break;
    default:
        UDialogController::update(sender, message);
        return;
    }
    if (changed)
        applyChange();
}
