#pragma once

#include <cstdint>

#include "midi/events/imidieventreceiver.h"
#include "studio/devices/pdevice.h"

class PConnDesc;
class PDrumMap;
class PMidiOutput;

// A device that applies a drum map to a live MIDI stream: notes that reach it are translated to
// their instrument's output note and channel and leave through the output the instrument names;
// muted instruments and notes without an instrument are dropped; other events leave through the
// default output unchanged. Every event is offered to the MIDI effect capture first.
//
// Outputs: "Default Output" (index 0, never removed) and one "DrumMapOutput" per further output
// connection of the map, connected as the map describes. None of them is registered with the port
// registry. Holds a reference to its map and is one of the map's users. User-interface thread.
class PDrumMapDevice : public PDevice, public IMidiEventReceiver {
    CM_DECLARE_CLASS(PDrumMapDevice, PDevice)
public:
    static constexpr const char* kDeviceName = "Drum Map Device";
    static constexpr const char* kDefaultOutputName = "Default Output";
    static constexpr const char* kMapOutputName = "DrumMapOutput";

    PDrumMapDevice();
    PDrumMapDevice(PDrumMap* map, const char* displayName);
    PDrumMapDevice(const PDrumMapDevice&) = delete;
    PDrumMapDevice& operator=(const PDrumMapDevice&) = delete;
    ~PDrumMapDevice() override;

    PDrumMap* getDrumMap() const { return m_drumMap; }
    // Drops the old map's outputs (keeping the default output and its connections) and builds the
    // new map's. Null allowed.
    void setDrumMap(PDrumMap* map);
    PMidiOutput* getDefaultOutput() const { return m_defaultOutput; }

    // A track device answers these; a plain drum map device has no track.
    virtual bool hasTrack() { return false; }
    virtual bool updateTrack() { return false; }

    // Index 0 or less: -1, the default output stays. Otherwise the output drops its connections
    // and is removed; answers the index (also when there was no output there).
    int32_t removeOutputAt(int32_t index);

    // Source kind 0: what is to be mapped and played. Other kinds are the subclasses'.
    void receive(int32_t sourceKind, const PMidiEvent& event) override;

protected:
    // Makes a "DrumMapOutput", adds it unregistered and connects it as described; true.
    bool addMapOutput(const PConnDesc& connection);
    // Sends an event through an output; nothing for a null output.
    void sendOut(PMidiOutput* output, PMidiEvent& event);

private:
    PMidiOutput* m_defaultOutput = nullptr; // in the output list, which owns it
    PDrumMap* m_drumMap = nullptr;          // one reference
};
