#pragma once

#include "project/mmarkerevent.h"
#include "project/mroot.h"

// Ties the active project to the transport device: the project's length and marker track go to
// the device on activation, and locator markers read and move the device's locators. Installed
// for the whole program; it acts on whatever device exists (none: nothing happens). User-interface
// thread.
class TransportProjectLink : public MLocatorLink, public IRootActivationHost {
public:
    static TransportProjectLink& instance();

    // ---- MLocatorLink
    bool getLocator(int32_t which, TTime& time) override;
    void setLocator(int32_t which, const TTime& time) override;

    // ---- IRootActivationHost
    void connectTransportDevice(double lengthSeconds, Orvantide::IMarkerTrack* markers) override;
    void disconnectTransportDevice() override;
    void rootActivated(MRoot& root) override;

private:
    TransportProjectLink();
    ~TransportProjectLink() override;
};
