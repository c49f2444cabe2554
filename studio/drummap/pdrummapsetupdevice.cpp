#include "studio/drummap/pdrummapsetupdevice.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/ports/pmidiinput.h"

CM_REGISTER_CLASS(PDrumMapSetupDevice, 1)

PDrumMapSetupDevice::PDrumMapSetupDevice() : PDrumMapSetupDevice(nullptr, nullptr) {}

PDrumMapSetupDevice::PDrumMapSetupDevice(PDrumMap* map, const char* displayName)
    : PDrumMapDevice(map, displayName), m_input(new PMidiInput(this, kInputName, this, 0))
{
    (void)addInput(m_input, false);
}
