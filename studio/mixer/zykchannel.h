#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/value/uintvalue.h"
#include "project/mmixerinterfaces.h"
#include "studio/engine/izykmixerchannel.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/slots/asendslot.h"

class AudioFile;
class ZykOpBus;
class ZykOpFreezePlayer;
class ZykProcessChannel;

// A channel of the main audio mixer. Its kind number tells what feeds it; the input, output and synth
// channels below are told apart by their class names. Only what the track mixer needs of it lives
// here yet: the kind, the mute state, the process unit with the channel's input and output buses
// (parameters 4101 and 4102, each the Bus UID or 0) and three folders of routing slots, each slot a
// value "slot%d:outputBus" naming the bus its send reaches.
// The project reads its type and frozen state through IMixerChannelInfo; the engine's buses reach
// the routing through IZykMixerChannel.
// Reference counted; the mixer's channel folder holds it. The process unit is owned; whoever lists
// it with the process root takes it off the list before the channel goes. User-interface thread only.
class ZYKChannel : public PMixerChannel, public IMixerChannelInfo, public IZykMixerChannel {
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

    ZYKChannel();
    ZYKChannel(const char* name, const char* displayName, int32_t kind, int32_t orderIndex = 0);
    ~ZYKChannel() override;

    int32_t getChannelKind() const { return m_kind; }

    // Remembers the state; the engine reads it when it mixes the channel.
    bool applyMute(bool on) override;
    bool isMuted() const { return m_muted; }

    // --- the engine's side (root suspended)
    // Makes the channel's process unit with room for that many sends; the existing one stays.
    ZykProcessChannel* createProcessUnit(int32_t sendCount);
    ZykProcessChannel* getProcessUnit() const { return m_processUnit.get(); }
    // A bus that stops being the input detaches the channels routed to it. Null means none.
    void setInputBus(ZykOpBus* bus);
    void setOutputBus(ZykOpBus* bus);
    ZykOpBus* getInputBus() const;
    ZykOpBus* getOutputBus() const;
    // Appends a slot to a folder; answers its index in the folder, -1 for no such folder.
    int32_t addSlot(int32_t folder);
    // Routes a slot's send to a bus (null: none) from the pre- or post-fader tap.
    bool routeSlot(int32_t folder, int32_t slot, ZykOpBus* bus, bool preFader);
    // "slot%d:outputBus" of a folder, numbered from 1; null when absent.
    UValue* findSlotValue(int32_t folder, const char* name);

    // 4101 the input bus, 4102 the output bus, else as every mixer channel.
    UValue* getParameter(int32_t tag) override;
    // A routing value set to 0 and sent releases its bus.
    void update(CmObject* sender, int32_t message) override;

    // --- IZykMixerChannel
    UValue* getRoutingParameter(int32_t tag) override;
    int32_t getSlotCount(int32_t folder) override;
    UValue* getSlotOutputBus(int32_t folder, int32_t slot) override;
    void refreshSlotDestination(int32_t folder, int32_t slot) override;
    // A folder's slot, or null.
    ASendSlot* getSlot(int32_t folder, int32_t slot) const;
    ZykOpBus* getSideChainSource() override { return m_sideChainSource; }
    void connectSideBus(ZykOpBus* bus) override;

    // Stands for the freeze player's presence until the engine's freeze exists.
    void setFrozen(bool frozen) { m_frozen = frozen; }
    // The channel plays the file from now on, through its "channel freeze player" at the freeze
    // point of its chain; null plays the chain again. The channel keeps the file.
    void takeFreezeFile(AudioFile* file);
    ZykOpFreezePlayer* getFreezePlayer() const { return m_freezePlayer.get(); }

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
    // The send index of a slot: the folders' slots counted one after the other; -1 when absent.
    int32_t sendIndexOf(int32_t folder, int32_t slot) const;
    void initRoutingValues();

    int32_t m_kind = kAudio;
    bool m_muted = false;
    bool m_frozen = false;
    std::unique_ptr<ZykProcessChannel> m_processUnit;
    UIntValue m_inputBusValue;
    UIntValue m_outputBusValue;
    std::array<std::vector<Orvantide::IPtr<ASendSlot>>, kSlotFolderCount> m_slots;
    ZykOpBus* m_sideChainSource = nullptr;   // not owned
    Orvantide::IPtr<ZykOpFreezePlayer> m_freezePlayer;   // goes after the unit that plays it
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
