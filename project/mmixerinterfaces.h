#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"

class CmObject;
class FAttributes;
class FStream;
class MTrackEvent;
class PDeviceNode;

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

// A mixer channel's settings as a track's device link applies them to the channel the track owns.
// Channels without this face take their stored settings through restoreAttributes only.
class IMixerChannelSettings : public Orvantide::FUnknown {
public:
    // Restore modes of stored settings.
    static constexpr int32_t kModeDuplicate = 2; // the settings of a duplicated track's channel
    static constexpr int32_t kModeConnected = 3; // settings applied to a connected channel

    virtual bool readSettings(FAttributes& attributes, int32_t mode) = 0;
    // A settings archive from the stream's current position.
    virtual bool readSettingsStream(FStream& stream, int32_t mode) = 0;
    virtual void resetToDefaults() = 0;

    static const Orvantide::TUID iid;
};

// The faces of an object, without a reference (the object keeps them alive); null when the object
// is null or does not answer them.
IMixerChannelInfo* mixerChannelInfoOf(CmObject* object);
IEffectControllerInfo* effectControllerInfoOf(CmObject* object);
bool isMidiDeviceManagerObject(CmObject* object);
IMixerChannelIndex* mixerChannelIndexOf(CmObject* object);
IMixerChannelSettings* mixerChannelSettingsOf(CmObject* object);

// The mixer device's pan law, set when a project setup is applied.
class IMixerPanSettings : public Orvantide::FUnknown {
public:
    virtual void setOldPanLaw(bool on) = 0;
    // 0 to 4.
    virtual void setPanMode(int32_t mode) = 0;

    static const Orvantide::TUID iid;
};

IMixerPanSettings* mixerPanSettingsOf(CmObject* object);

// The mixer device as the conversion of an older project's device tracks reads it: its channels, the
// FX channels still without a track, the instruments of its instrument slots and the devices behind
// automated parameters. Nodes are not referenced: the mixer keeps them while the conversion runs.
class IMixerDeviceTracks : public Orvantide::FUnknown {
public:
    // Channels by the index that mixer-channel identifiers carry; null past the end.
    virtual int32_t countMixerChannels() = 0;
    virtual PDeviceNode* mixerChannelAt(int32_t index) = 0;
    // Output channel 0, or null.
    virtual PDeviceNode* getMainOutput() = 0;
    // The FX channels ("ZYKFxChannel") still to be given a track, in mixer order.
    virtual int32_t getPendingFxChannelCount() = 0;
    virtual PDeviceNode* getPendingFxChannel(int32_t index) = 0;
    virtual void removePendingFxChannel(PDeviceNode* channel) = 0;
    // Made again from the mixer's FX channels.
    virtual void refreshPendingFxChannels() = 0;
    // The name of the plug-in in the channel's first insert slot; empty without one.
    virtual std::string getFirstInsertName(PDeviceNode* channel) = 0;
    // The instruments of the instrument slots in slot order; null for an empty slot.
    virtual int32_t getInstrumentCount() = 0;
    virtual PDeviceNode* getInstrument(int32_t index) = 0;
    // The device owning the parameter that an automation track automates; null for none.
    virtual PDeviceNode* getParameterDevice(MTrackEvent* automationTrack) = 0;

    static const Orvantide::TUID iid;
};

IMixerDeviceTracks* mixerDeviceTracksOf(CmObject* mixer);

// An instrument ("ZykCtrlEffect" in an instrument slot) or the channel of an instrument's output
// ("ZYKSynthChannel"): the instrument's name and its slot, for the instrument's automation folder.
class IInstrumentSlotInfo : public Orvantide::FUnknown {
public:
    virtual std::string getInstrumentName() = 0;
    // The instrument slot's index; -1 when the instrument is in no slot.
    virtual int32_t getInstrumentSlotIndex() = 0;

    static const Orvantide::TUID iid;
};

IInstrumentSlotInfo* instrumentSlotInfoOf(CmObject* node);

class IAudioPlaylist;
class PSoloHandler;

// The mixer channel of an audio track as the track drives it: the play list it plays, the ranges it
// must render again, and its solo handler. The channel's name (parameter 1024) and channel count
// (parameter 4003) are read through the channel's own parameters.
class IAudioTrackChannel : public Orvantide::FUnknown {
public:
    // Null detaches; the channel takes a reference of its own.
    virtual void setPlaylist(IAudioPlaylist* playlist) = 0;
    // all: everything; otherwise the range in seconds.
    virtual void invalidatePlayRange(bool all, double from, double to) = 0;
    virtual PSoloHandler* getChannelSoloHandler() = 0;

    static const Orvantide::TUID iid; // 6772E9E7 1B984061 A78016EA 559C4BAA
};

IAudioTrackChannel* audioTrackChannelOf(CmObject* channel);
