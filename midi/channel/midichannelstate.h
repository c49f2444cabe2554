#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class MMidiEvent;
class PMidiEvent;

// The last value seen of every continuous message of one MIDI channel (controllers, poly pressure,
// aftertouch, program, pitch bend) with the times of marked values, and the running crescendo. A
// byte value of 255 means "not seen".
struct MidiChannelState {
    static constexpr uint8_t kNone = 255;
    static constexpr int32_t kNoLevel = 100;

    uint8_t active = 0;
    uint8_t aftertouch = kNone;
    double aftertouchTime = 0.0; // 0: not recorded
    uint8_t program = kNone;
    uint8_t pitchBendLsb = kNone;
    uint8_t pitchBendMsb = kNone;
    double pitchBendTime = 0.0;
    std::array<uint8_t, 128> controllerValue{};
    std::array<uint8_t, 128> controllerMark{};
    std::array<double, 128> controllerTime{};
    std::array<uint8_t, 128> polyPressure{};
    double crescendoStart = 0.0;
    double crescendoLength = 0.0;
    int32_t crescendoStartLevel = kNoLevel;
    int32_t crescendoEndLevel = kNoLevel;

    MidiChannelState() { reset(); }
    void reset();
};

// The states of the 16 channels, as MIDI tracks and part events keep them to chase values after a
// locate, to neutralise what was changed, to re-create controller events and to tell repeated
// values. Events with a data byte above 127 are ignored: they never come from MIDI and would index
// past the tables. A plain value without a lock, used on its owner's thread (the user-interface
// thread, or the player under its lock).
class MidiChannelStates {
public:
    using PortEvents = std::vector<Orvantide::IPtr<PMidiEvent>>;
    using ProjectEvents = std::vector<Orvantide::IPtr<MMidiEvent>>;

    // The controllers that emitReset neutralises and createEvents re-creates.
    static bool isResetController(int32_t number);

    MidiChannelStates() = default;

    const MidiChannelState& channel(int32_t index) const { return m_channels[static_cast<size_t>(index & 15)]; }

    void resetAll();
    // Crescendos (96), poly pressure, controllers, programs, aftertouch, pitch bend and SysEx
    // (nothing kept) mark the channel active; other kinds answer false and change nothing. A mark
    // other than 0 keeps the time of controllers, aftertouch and pitch bend.
    bool record(const PMidiEvent& event, int32_t mark);
    // Appends, per active channel, the events that restore every recorded value at the time; the
    // values stay.
    void emitChase(PortEvents& list, double time) const;
    // Appends, per active channel, the events that neutralise changed aftertouch, pitch bend, reset
    // controllers and poly pressure, and forgets those values. Programs and crescendos stay.
    void emitReset(PortEvents& list, double time);
    // Moves every recorded time to the time (-1e-7 for a time at 0, which would read as unrecorded).
    void retime(double time);
    bool isMarked(const PMidiEvent& event) const;
    // -1 for a number above 127 or a channel above 15.
    double timeOf(int32_t type, int32_t number, int32_t channel) const;
    // Adds project events at the position for the non-zero recorded aftertouch, pitch bend, reset
    // controllers and poly pressure; true when the list is not empty afterwards.
    bool createEvents(ProjectEvents& eventList, double position) const;
    // Whether the event repeats the recorded value.
    bool matches(const PMidiEvent& event) const;

private:
    std::array<MidiChannelState, 16> m_channels;
};
