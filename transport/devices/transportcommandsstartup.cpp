#include "foundation/message/fmessage.h"
#include "foundation/startup/finitializer.h"
#include "project/gcommandmanager.h"
#include "transport/devices/transportcommands.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/twindspeedpreference.h"

namespace {

int32_t interpretTransportCommand(TransportDevice* device, FMessage& message)
{
    return device ? TransportCommands::notify(*device, message) : 0;
}

// After the device's own step: the device answers the commands, whose default keys enter the
// command table, and the wind speed page follows the device's preferences.
bool enterTransportCommands()
{
    TransportCommands::registerDefaultKeys(GCommandManager::instance());
    TransportDevice::Hooks hooks = TransportDevice::hooks();
    hooks.interpretCommand = &interpretTransportCommand;
    TransportDevice::setHooks(&hooks);
    TWindspeedPreference::offer();
    return true;
}

const FInitializer s_transportCommandsStep(&enterTransportCommands, "TransportCommands", "TransportDevice");

} // namespace
