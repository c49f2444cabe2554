#pragma once

#include "transport/devices/ishuttleclockprovider.h"

class TGTransport;

// The shuttle clock of a plain wind: the displayed position moves by speed seconds per second of
// the engine's clock, and never below 0. Not shuttling, it answers the engine's position.
// One shared instance serves the program (shared()); user-interface thread.
class DefaultShuttleClockProvider : public IShuttleClockProvider {
public:
    // engine: whose position and clock it follows (not owned); null: the program's engine.
    explicit DefaultShuttleClockProvider(TGTransport* engine = nullptr);
    virtual ~DefaultShuttleClockProvider() = default;

    static DefaultShuttleClockProvider& shared();

    void detach() override {}
    void setSpeed(double speed) override { m_speed = speed; }
    void startShuttle(double position, double clockTime, int32_t reserved, double speed) override;
    void stopShuttle() override { m_active = false; }
    void setShuttlePosition(const TTime& position) override;
    double getShuttlePosition() override;
    void setScrubbing(bool) override {}
    void attach(UAlphaValue*) override {}

    double getSpeed() const { return m_speed; }
    bool isActive() const { return m_active; }

private:
    TGTransport* engine() const;

    TGTransport* m_engine;
    double m_position = 0.0;
    double m_lastClockTime = 0.0;
    double m_speed = 1.0;
    bool m_active = false;
};
