#include "studio/engine/wexil/pwexildevicevalue.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/wexil/pwexilmanager.h"

CM_REGISTER_CLASS(PWexilDeviceValue, 0)

PWexilDeviceValue::PWexilDeviceValue(int32_t deviceIndex, PWexilManager* manager)
    : UMenuValue(new Menu(), true), m_deviceIndex(deviceIndex), m_manager(manager)
{
    // The menu value holds the one reference the menu needs.
    getMenu()->release();
    update();
}

PWexilDeviceValue::PWexilDeviceValue(const PWexilDeviceValue& other)
    : UMenuValue(other), m_deviceIndex(other.m_deviceIndex), m_manager(other.m_manager)
{
}

PWexilManager* PWexilDeviceValue::manager() const
{
    return m_manager ? m_manager : PWexilManager::instance();
}

void PWexilDeviceValue::update()
{
    PWexilManager* owner = manager();
    const int32_t drivers = owner ? owner->getDriverCount() : 0;
    FMenuModel* model = getModel();
    if (model && model->count() != drivers + 2) {
        model->clear();
        model->insert(new Item("No Driver", kNoDriverTag), -1);
        model->insert(new Item("~-~", kSeparatorTag), -1);
        for (int32_t i = 0; i < drivers; ++i) {
            const char* name = owner->getDriverName(i);
            model->insert(new Item(name ? name : "", i), -1);
        }
        ++m_rebuilds;
        updateRange();
        changed(1);
    }
    PDevice* shown = owner ? owner->getDevice(m_deviceIndex) : nullptr;
    if (shown) {
        for (int32_t i = 0; i < drivers; ++i) {
            const char* name = owner->getDriverName(i);
            if (name && std::strcmp(name, shown->getName().getText()) == 0) {
                if (getValue() != i)
                    setValue(i);
                return;
            }
        }
    } else if (m_deviceIndex >= 0 && getValue() != kNoDriverTag) {
        setValue(kNoDriverTag);
    }
}
