#pragma once

#include "transport/time/tclock.h"

class TGTransport;

// The transport engine's clock: each tick runs the engine's tick. Made by the engine when its clock
// starts (period 0.01 s) and deleted when it stops.
class TGTransportClock : public TClock {
    CM_DECLARE_CLASS(TGTransportClock, TClock)

public:
    explicit TGTransportClock(TGTransport* transport = nullptr, double period = 0.01);
    TGTransportClock(const TGTransportClock& other) = default;

    void tick() override;
    // Answers 1.
    int32_t notify(FMessage& message) override;

    // Not counted.
    TGTransport* getTransport() const { return m_transport; }

private:
    TGTransport* m_transport;
};
