#include "midi/pmididevice.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fapplicationidentity.h"
#include "midi/events/pmidievent.h"
#include "platform/settings.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportid.h"
#include "studio/ports/pportregistry.h"

CM_REGISTER_CLASS(PMidiDevice, 1)

namespace {

// The registered port stored under the two names; our input takes from a port that brings data
// into the program and our output gives to one that takes it out.
PPort* storedPort(platform::Settings& settings, const std::string& section, const char* deviceKey,
                  const char* portKey, bool programInput)
{
    std::string device, port;
    if (!settings.getText(section, deviceKey, device) || !settings.getText(section, portKey, port) ||
        device.empty() || port.empty())
        return nullptr;
    PPortID id;
    if (!id.compose(device.c_str(), port.c_str(), programInput))
        return nullptr;
    auto* registry = PPortRegistry::instance();
    return registry ? registry->findPortByID(id.getText()) : nullptr;
}

} // namespace

PMidiDevice::PMidiDevice(const char* name) : PDevice(name, name) {}

platform::Settings& PMidiDevice::settings() const
{
    return m_settings ? *m_settings : platform::Settings::user();
}

std::string PMidiDevice::settingsSection() const
{
    return FApplicationIdentity::settingsKey() + "\\" + getName().getText();
}

bool PMidiDevice::activate()
{
    const bool result = PDevice::activate();
    const std::string section = settingsSection();
    if (PPort* input = getInputPort(0)) {
        if (PPort* source = storedPort(settings(), section, "InputDevice", "InputPort", true))
            (void)input->connect(source);
    }
    if (PPort* output = getOutputPort(0)) {
        if (PPort* target = storedPort(settings(), section, "OutputDevice", "OutputPort", false))
            (void)output->connect(target);
    }
    return result;
}

bool PMidiDevice::deactivate()
{
    const bool result = PDevice::deactivate();
    if (PPort* input = getInputPort(0))
        (void)input->disconnectAll();
    if (PPort* output = getOutputPort(0))
        (void)output->disconnectAll();
    return result;
}

bool handleResetMidi(const FMessage& message, PPort& port)
{
    if (!message.hasName("Reset MIDI"))
        return false;
    int32_t first = 0, last = 15;
    const int64_t channel = message.getInt64Arg("Channel");
    if (channel >= 1 && channel <= 16)
        first = last = static_cast<int32_t>(channel - 1);
    const bool reduced = message.getInt64Arg("Reduced") != 0;
    auto send = [&port](int32_t status, int32_t ch, int32_t data1, int32_t data2) {
        auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, ch, data1, data2));
        (void)port.sendDirect(event.get());
    };
    for (int32_t ch = first; ch <= last; ++ch) {
        for (const int32_t controller : {1, 2, 64, 121, 123}) {
            if (!reduced || controller == 121 || controller == 123)
                send(PMidiEvent::kController, ch, controller, 0);
        }
        if (reduced)
            continue;
        send(PMidiEvent::kChannelPressure, ch, 0, 0);
        send(PMidiEvent::kPitchBend, ch, 0, 64);
    }
    return true;
}

namespace Midi::Device {
// No class record until the device manager stores its devices.
CM_CLASS_WITHOUT_RECORD(Device)
} // namespace Midi::Device
