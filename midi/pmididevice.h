#pragma once

#include <cstdint>
#include <string>

#include "studio/devices/pdevice.h"

class FMessage;
class PPort;

namespace platform {
class Settings;
}

// The base of the program's MIDI devices (clock and timecode generators, the metronome, machine
// control): a studio device whose first input and first output port follow the ports stored for
// the device's name ("InputDevice"/"InputPort", "OutputDevice"/"OutputPort" in the settings
// section of the device's name). User-interface thread.
class PMidiDevice : public PDevice {
    CM_DECLARE_CLASS(PMidiDevice, PDevice)
public:
    PMidiDevice() : PMidiDevice(nullptr) {}
    explicit PMidiDevice(const char* name);
    PMidiDevice(const PMidiDevice& other) = default;

    // PDevice's activation, then the first input and output joined to the stored ports.
    bool activate() override;
    // PDevice's deactivation, then every connection of the first input and output dropped.
    bool deactivate() override;

    // The settings section of the device's stored ports.
    std::string settingsSection() const;
    // The store read by activate; null is the user's.
    void setSettings(platform::Settings* settings) { m_settings = settings; }
    platform::Settings& settings() const;

private:
    platform::Settings* m_settings = nullptr;
};

// "Reset MIDI": false for any other message. Otherwise sends through the port, at once, on every
// channel (only on the message's "Channel" 1 to 16 when it names one): controllers 1, 2, 64, 121
// and 123 with value 0, channel pressure 0 and pitch bend centre; with "Reduced" only controllers
// 121 and 123. Answers true.
bool handleResetMidi(const FMessage& message, PPort& port);

namespace Midi::Device {

// A device of the MIDI device manager, as far as the clock generator's timing correction reads it:
// its timing offset in seconds (0: none). The device manager completes it.
class Device : public PDevice {
    CM_DECLARE_CLASS(Device, PDevice)
public:
    Device() : Device(nullptr) {}
    explicit Device(const char* name) : PDevice(name, name) {}
    Device(const Device& other) = default;

    double getTimingOffset() const { return m_timingOffset; }
    void setTimingOffset(double seconds) { m_timingOffset = seconds; }

private:
    double m_timingOffset = 0.0;
};

} // namespace Midi::Device
