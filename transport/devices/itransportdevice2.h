#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {
class IValue2;
class IQozTransportClient;

// Told the position the transport displays, in seconds, at every change.
class ITransportDisplay {
public:
    virtual void setDisplayPosition(double seconds) = 0;

protected:
    ~ITransportDisplay() = default;
};

// The transport device as components see it. Seconds are doubles; the slot order is fixed, since
// modules built apart from the program call it by slot. User-interface thread.
class ITransportDevice : public FUnknown {
public:
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool isPlaying() = 0;
    virtual void setRecord(bool on) = 0;
    virtual bool isRecording() = 0;
    virtual double getPosition() = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double getDisplayPosition() = 0;
    virtual void setDisplayPosition(double seconds) = 0;
    virtual void setCycleRange(double left, double right) = 0;
    virtual double getCycleStart() = 0;
    virtual double getCycleEnd() = 0;
    virtual void setCycle(bool on) = 0;
    virtual bool isCycle() = 0;
    virtual double getPreRoll() = 0;
    virtual void setPreRoll(double seconds) = 0;
    virtual bool isPreRollOn() = 0;
    virtual void setPreRollOn(bool on) = 0;
    virtual double getPostRoll() = 0;
    virtual void setPostRoll(double seconds) = 0;
    virtual bool isPostRollOn() = 0;
    virtual void setPostRollOn(bool on) = 0;
    virtual bool isPunchIn() = 0;
    virtual void setPunchIn(bool on) = 0;
    virtual bool isPunchOut() = 0;
    virtual void setPunchOut(bool on) = 0;
    virtual bool isSyncActive() = 0;
    virtual void setSyncActive(bool on) = 0;

    static const TUID iid; // 83BC6171 49704695 9122F1C5 B31AC4FA
};

// Values by name, displays and Qoz clients.
class ITransportDevice2 : public ITransportDevice {
public:
    // The value's component face, or null; no reference added.
    virtual IValue2* findValue(const char* name) = 0;
    // Borrowed until removed.
    virtual void addDisplay(ITransportDisplay* display) = 0;
    virtual void removeDisplay(ITransportDisplay* display) = 0;
    // Borrowed until removed: the device relays the transport to the client.
    virtual void addQozClient(IQozTransportClient* client) = 0;
    virtual void removeQozClient(IQozTransportClient* client) = 0;

    static const TUID iid; // 7E64890C FA5C4ECB B37AD806 65A86C99
};

} // namespace Orvantide
