#pragma once

namespace Orvantide {

// A component of the Qoz family that follows the transport. The slot order is fixed: the component
// is built apart from the program. Called on the transport's "Timer" thread.
class IQozTransportClient {
public:
    virtual void started() = 0;
    virtual void stopped() = 0;
    virtual void positioned(double seconds) = 0;
    virtual void tick(double projectSeconds, double transportTime, double referenceTime) = 0;
    virtual void jumped() = 0;
    // Seconds between ticks; 0 or less: no ticks.
    virtual double tickPeriod() = 0;

protected:
    ~IQozTransportClient() = default;
};

} // namespace Orvantide
