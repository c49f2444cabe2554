#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class CmObject;

// What a MIDI track event asks of its track data object (the MIDI track's device link): the output
// channel, the bank, program and preset it sends, and the older per-track states it hands on to
// the mixer channel. The MIDI track implements it beside its MTrack base. User-interface thread.
class IMidiTrackData {
public:
    // 0-15; -1 plays each event on its own channel.
    virtual int32_t getMidiChannel() const = 0;
    virtual void setMidiChannel(int32_t channel) = 0;
    // Picks the output channel of a new track: one after the channel of the track whose engine
    // channel comes just before this one, else the number of MIDI channels, both modulo 16.
    virtual void chooseOutputChannel() = 0;
    // -1: none.
    virtual int32_t getBank() const = 0;
    virtual void setBank(int32_t bank) = 0;
    virtual int32_t getProgram() const = 0;
    virtual void setProgram(int32_t program) = 0;
    // The index chosen in the channel's device preset choice; -1 when none.
    virtual int32_t getPresetIndex() const = 0;
    virtual void setPresetIndex(int32_t index) = 0;
    // The preset object the track keeps, else the one at the preset index of the device's bank;
    // null when none. No reference added.
    virtual CmObject* getPresetObject() const = 0;
    virtual void setPresetObject(Orvantide::IPtr<CmObject> preset) = 0;
    // Monitor and solo bits that older files kept on the track (bit 0 solo, 1 solo defeat, 2 the
    // third solo flag of the channel).
    virtual void applyMonitor(int32_t state) = 0;
    virtual void applySolo(int32_t bits) = 0;
    // A write accessor opened on a part while it records.
    virtual void writeAccessInRecord() = 0;
    // Whether the track's output port (its drum map device's when one is set, else its channel's)
    // belongs to the device or is connected to it.
    virtual bool outputReaches(CmObject* device) const = 0;

protected:
    ~IMidiTrackData() = default;
};
