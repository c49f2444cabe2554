#include "ui/presets/upresetcontroller.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "ui/presets/upresetlistvalue.h"

CM_REGISTER_ABSTRACT_CLASS(UPresetController, 0)

UPresetController::UPresetController(UPresetListValue* value) : m_value(value) {}

UPresetController::~UPresetController()
{
    if (m_value)
        (void)m_value->releaseReference();
}

UValue* UPresetController::findValue(const char* name)
{
    return name && std::strcmp(name, "Preset") == 0 ? m_value : nullptr;
}
