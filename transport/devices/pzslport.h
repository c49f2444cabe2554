#pragma once

#include "studio/ports/pport.h"

class ZykLinkDevice;

// An audio port of the link device ("ZSL In", "ZSL Out"): while it is active, the driver host's
// channel port it is first connected to carries the link's filter for that direction. Connecting,
// disconnecting and switching the port move the filter along; a channel that offers no filter
// interface simply carries none. Created inactive. User-interface thread.
class PZslPort : public PPort {
    CM_DECLARE_CLASS(PZslPort, PPort)
public:
    PZslPort() = default;
    PZslPort(PDeviceNode* owner, const char* name, bool input);
    // A copy is unconnected: it carries no filter.
    PZslPort(const PZslPort& other);
    ~PZslPort() override;

    const char* getMediaType() const override { return "audio"; }
    void setActive(bool active) override;
    bool addConnection(PPort* other) override;
    bool removeConnection(PPort* other) override;

    bool isLinkInput() const { return m_input; }
    // The channel port carrying the filter now, or null.
    PPort* getAttachedChannel() const { return m_attached; }

private:
    ZykLinkDevice* linkDevice() const;
    void refreshAttachment();
    void detach();

    bool m_input = false;
    PPort* m_attached = nullptr; // borrowed: one of the connections
};
