#pragma once

#include <cstdint>

#include "project/mmixerinterfaces.h"
#include "studio/mixer/pmixerchannel.h"

// A channel of the main audio mixer. Its kind number tells what feeds it; the input, output and synth
// channels below are told apart by their class names. Only what the track mixer needs of it lives
// here yet: the kind and the mute state the engine reads.
// The project reads its type and frozen state through IMixerChannelInfo.
// Reference counted; the mixer's channel folder holds it. User-interface thread only.
class ZYKChannel : public PMixerChannel, public IMixerChannelInfo {
    CM_DECLARE_CLASS(ZYKChannel, PMixerChannel)
public:
    enum Kind : int32_t {
        kAudio = 1,
        kGroup = 2,
        kInstrument = 3,
        kInstrumentAlt = 4,
        kReWire = 5,
        kEffectReturn = 6,
    };

    ZYKChannel() = default;
    ZYKChannel(const char* name, const char* displayName, int32_t kind, int32_t orderIndex = 0);

    int32_t getChannelKind() const { return m_kind; }

    // Remembers the state; the engine reads it when it mixes the channel.
    bool applyMute(bool on) override;
    bool isMuted() const { return m_muted; }

    // Stands for the freeze player's presence until the engine's freeze exists.
    void setFrozen(bool frozen) { m_frozen = frozen; }

    // --- FUnknown: IMixerChannelInfo, else the mixer channel's.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- IMixerChannelInfo
    int32_t getChannelType() override { return m_kind; }
    bool isChannelFrozen() override { return m_frozen; }
    // Plain channels have no instrument slot.
    bool getInstrumentSlotFrozen(bool& frozen) override;

private:
    int32_t m_kind = kAudio;
    bool m_muted = false;
    bool m_frozen = false;
};

// An input bus of the main mixer: shown in the mixer's own inputs section, never among the track
// mixer's channels.
class ZYKInputChannel : public ZYKChannel {
    CM_DECLARE_CLASS(ZYKInputChannel, ZYKChannel)
public:
    ZYKInputChannel() = default;
    ZYKInputChannel(const char* name, const char* displayName, int32_t orderIndex = 0)
        : ZYKChannel(name, displayName, kAudio, orderIndex)
    {
    }
};

// An output bus of the main mixer.
class ZYKOutputChannel : public ZYKChannel {
    CM_DECLARE_CLASS(ZYKOutputChannel, ZYKChannel)
public:
    ZYKOutputChannel() = default;
    ZYKOutputChannel(const char* name, const char* displayName, int32_t orderIndex = 0)
        : ZYKChannel(name, displayName, kAudio, orderIndex)
    {
    }
};

// The channel of an instrument's audio output.
class ZYKSynthChannel : public ZYKChannel {
    CM_DECLARE_CLASS(ZYKSynthChannel, ZYKChannel)
public:
    ZYKSynthChannel() = default;
    ZYKSynthChannel(const char* name, const char* displayName, int32_t orderIndex = 0)
        : ZYKChannel(name, displayName, kInstrument, orderIndex)
    {
    }

    // Stands for the frozen flag of the instrument slot until channel slots exist.
    void setInstrumentSlotFrozen(bool frozen) { m_instrumentSlotFrozen = frozen; }
    bool getInstrumentSlotFrozen(bool& frozen) override
    {
        frozen = m_instrumentSlotFrozen;
        return true;
    }

private:
    bool m_instrumentSlotFrozen = false;
};
