#pragma once

#include <cstdint>

#include "studio/ports/pport.h"

namespace Orvantide {
class IAudioPort;
}
class ZykOpWexilBus;

// One port of a driver bus, for one speaker of its arrangement: the user connects it to a port of
// the audio device in the port setup, and the bus takes the driver's buffer of that port each time
// it prepares. A change of its connections or visibility asks the bus for a buffer update.
// The bus owns its pins. User-interface thread.
class ZykWexilBusPin : public PPort {
    CM_DECLARE_CLASS(ZykWexilBusPin, PPort)
public:
    ZykWexilBusPin() = default;
    ZykWexilBusPin(ZykOpWexilBus* ownerBus, const char* name, int32_t speakerType);
    ~ZykWexilBusPin() override;

    const char* getMediaType() const override { return "audio"; }
    // The bus's name, " - " and the pin's name.
    void getVisibleName(Orvantide::String& out) const override;
    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;
    void setVisible(bool visible);

    int32_t getSpeakerType() const { return m_speakerType; }
    ZykOpWexilBus* getOwnerBus() const { return m_bus; }
    // Called by the bus before it lets the pin go.
    void forgetBus() { m_bus = nullptr; }
    // The audio-port interface of the first connection, with a reference the caller releases; null
    // without a connection or when the port is no audio port.
    Orvantide::IAudioPort* firstAudioPort() const;

private:
    ZykOpWexilBus* m_bus = nullptr;
    int32_t m_speakerType = 0;
};
