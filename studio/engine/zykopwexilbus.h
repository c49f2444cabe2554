#pragma once

#include <cstdint>
#include <vector>

#include "studio/engine/zykopbus.h"

namespace Orvantide::Zyk {
class IBusDescriptor2;
}
class PDevice;
class PPort;
class ZykProcessChannel;
class ZykWexilBusPin;

// A bus where the operator graph meets the sound card: one pin (a port of the studio) per speaker,
// connected to a port of the audio device; each preparation takes the driver's buffer and latency
// from the connected device ports. The input bus brings captured channels in, the output bus adds
// its mix into the driver's output buffers.
//
// Pins are made once per arrangement and released only while the root is suspended (in the
// destructor and when the bus is rebuilt), so no block still reads through one.
// Threads: pins, connections and persistence on the user-interface thread; process on an engine
// thread; buffer pointers change only in prepare.
class ZykOpWexilBus : public ZykOpBus {
    CM_DECLARE_CLASS(ZykOpWexilBus, ZykOpBus)
public:
    enum Flags : uint32_t {
        kInputBus = 1u << 0,
        kExclusivePorts = 1u << 1,
        kUpdatePending = 1u << 2,
        kPinsHidden = 1u << 3,
    };
    // Pins per bus read from a file: no driver bus has more speakers.
    static constexpr int32_t kMaxStoredPins = 64;

    ZykOpWexilBus() : ZykOpWexilBus(nullptr, kDriverInput) {}
    ZykOpWexilBus(const char* name, int32_t busType);
    // A copy has pins of its own for the same speakers, unconnected: a device port may be held
    // exclusively, and the connections are the user's routing of the original.
    ZykOpWexilBus(const ZykOpWexilBus& other);
    ZykOpWexilBus& operator=(const ZykOpWexilBus&) = delete;
    ~ZykOpWexilBus() override;

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    int32_t getLatency() override;
    int32_t notify(FMessage& message) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool readObject(FObjectArchiveBase& archive) override;

    virtual bool isInputBus() const { return (m_wexilFlags & kInputBus) != 0; }
    virtual ZykProcessChannel* getOwningChannel() { return nullptr; }

    int32_t getPinCount() const { return static_cast<int32_t>(m_pins.size()); }
    ZykWexilBusPin* getPin(int32_t index) const;
    ZykWexilBusPin* findPinBySpeaker(int32_t speakerType) const;
    void pinArrangement(ASpeakerArrangement& out) const;
    // Pins are made once: a different arrangement is refused when pins exist.
    bool rebuildPins(const ASpeakerArrangement& arrangement);
    // Wires the current set's channels to the connected driver buffers; answers whether an input
    // channel is live.
    bool wirePins(ABufferPool* pool);
    // Connects every pin to a port of the device: a free one of its speaker first, then any free
    // one, then a matching one that is not held exclusively. Null disconnects every pin.
    void autoConnect(PDevice* device);
    // A pin from a stored description; a name holding a backslash finds no device.
    void connectPin(int32_t devicePortIndex, int32_t speakerIndex, bool hasDevice, const char* deviceName,
                    const ASpeakerArrangement& arrangement);
    // The descriptor gets the speakers of the output arrangement and every connected pin's port; the
    // mixer's descriptors also the bus's number and a child descriptor per child bus. True.
    bool describeInto(Orvantide::Zyk::IBusDescriptor2* descriptor);
    // Pins for the union of the entries' speakers, each connected to its entry's port (or to none);
    // false when the pins cannot take that arrangement.
    bool applyBusDescriptor(Orvantide::Zyk::IBusDescriptor2* descriptor);
    // An arrangement's speaker mask as descriptors carry it: a lone speaker of type 0 is 0x80000.
    static uint64_t speakerMaskOf(const ASpeakerArrangement& arrangement);
    void disconnectAllPins();
    void setExclusivePorts(bool exclusive);
    void setPinsVisible(bool visible);
    PPort* firstConnectedPort() const;
    // Marks the mixer changed and posts one "UpdateBuffers" to this bus until it is handled.
    void requestBufferUpdate();
    uint32_t getWexilFlags() const { return m_wexilFlags; }

protected:
    // The arrangement the pins follow: input pin 0 for an input bus, output pin 0 for an output bus.
    const ASpeakerArrangement& busArrangement() const;
    void releasePins();

    uint32_t m_wexilFlags = 0;
    std::vector<ZykWexilBusPin*> m_pins;
};
