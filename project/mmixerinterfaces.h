#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class CmObject;

// What the project model reads of the studio's mixer devices, which live in a higher library: the
// mixer channels, the effect controllers and the MIDI device manager's devices answer these faces
// through queryInterface, and device tracks and edit solo ask for them. Later readers of the mixer
// add their operations to this same set.
//
// User-interface thread only, as the devices behind them.

// A channel of the audio mixer.
class IMixerChannelInfo : public Orvantide::FUnknown {
public:
    // The channel type number the mixer gives the channel.
    virtual int32_t getChannelType() = 0;
    // True while the channel plays from its freeze file.
    virtual bool isChannelFrozen() = 0;
    // False for channels without an instrument slot; otherwise frozen tells the slot's state.
    virtual bool getInstrumentSlotFrozen(bool& frozen) = 0;

    static const Orvantide::TUID iid;
};

// A plug-in effect's controller device.
class IEffectControllerInfo : public Orvantide::FUnknown {
public:
    virtual int32_t getEffectType() = 0;

    static const Orvantide::TUID iid;
};

// A device or a device node of the MIDI device manager: its kind needs nothing beyond the answer.
class IMidiDeviceManagerInfo : public Orvantide::FUnknown {
public:
    static const Orvantide::TUID iid;
};

// A mixer channel's place in the mixer, read and set by a track's device link.
class IMixerChannelIndex : public Orvantide::FUnknown {
public:
    virtual int32_t getMixerIndex() = 0;
    virtual void setMixerIndex(int32_t index) = 0;

    static const Orvantide::TUID iid;
};

// The faces of an object, without a reference (the object keeps them alive); null when the object
// is null or does not answer them.
IMixerChannelInfo* mixerChannelInfoOf(CmObject* object);
IEffectControllerInfo* effectControllerInfoOf(CmObject* object);
bool isMidiDeviceManagerObject(CmObject* object);
IMixerChannelIndex* mixerChannelIndexOf(CmObject* object);

// The mixer device's pan law, set when a project setup is applied.
class IMixerPanSettings : public Orvantide::FUnknown {
public:
    virtual void setOldPanLaw(bool on) = 0;
    // 0 to 4.
    virtual void setPanMode(int32_t mode) = 0;

    static const Orvantide::TUID iid;
};

IMixerPanSettings* mixerPanSettingsOf(CmObject* object);
