#pragma once

#include <cstdint>

class TTime;
class UAlphaValue;

// The clock that moves the displayed transport position while the user winds or scrubs. The
// transport device holds one provider at a time (the shared default when none is installed) and
// hands it the shuttle value. The slot order is fixed.
class IShuttleClockProvider {
public:
    // The provider is being replaced, or the transport device deactivates.
    virtual void detach() = 0;
    virtual void setSpeed(double speed) = 0;
    // Begin moving from position (seconds) at clockTime (the engine's clock); reserved is always 0;
    // a speed of 0 keeps the current speed.
    virtual void startShuttle(double position, double clockTime, int32_t reserved, double speed) = 0;
    virtual void stopShuttle() = 0;
    virtual void setShuttlePosition(const TTime& position) = 0;
    // The displayed position in seconds.
    virtual double getShuttlePosition() = 0;
    virtual void setScrubbing(bool on) = 0;
    // The transport device's shuttle value (0 to 1000), or null.
    virtual void attach(UAlphaValue* shuttle) = 0;

protected:
    ~IShuttleClockProvider() = default;
};
