#pragma once

#include "foundation/object/cminterfaces.h"
#include "studio/ports/iaudioport.h"
#include "studio/ports/pport.h"

class PPortDescriptor;

// Stands in for a missing port: made by the port registry from a descriptor (of the open project,
// or of a live port about to go away), it holds the missing port's connections until a real port
// takes them over. Answers the descriptor's ID, type, names and (as Orvantide::IAudioPort) role.
// Once its last connection has gone it asks the registry to check it; the registry removes it when
// the posted check still finds it unconnected. UI thread.
class PAliasPort : public PPort {
    CM_DECLARE_CLASS(PAliasPort, PPort)
public:
    // Holds a reference to the descriptor for its lifetime. Name: the port name of the descriptor's
    // ID; multi; a device input unless the ID is an input ID.
    explicit PAliasPort(PPortDescriptor* descriptor);
    // Shares the descriptor, with a reference of its own.
    PAliasPort(const PAliasPort& other);
    ~PAliasPort() override;

    // Answers Orvantide::IAudioPort; other IDs as PPort.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    const char* getMediaType() const override;
    const char* getSubType() const override { return kSubtype; }
    bool getFullName(Orvantide::String& id) const override;
    bool getDeviceName(Orvantide::String& out) const override;
    FString getDisplayName() const override;
    // "Missing: " and what a plain port would show.
    void getVisibleName(Orvantide::String& out) const override;
    // Afterwards, without connections (removed now or never had any), asks the registry for a check.
    bool removeConnection(PPort* other) override;

    // The subtype of the port it stands for; empty when unknown.
    const char* getRecordedSubtype() const;
    PPortDescriptor* getDescriptor() const { return m_descriptor; }

    static constexpr const char* kSubtype = "alias";

private:
    class AudioView : public Orvantide::InnerInterface<Orvantide::IAudioPort> {
    public:
        explicit AudioView(PAliasPort& port) : InnerInterface(port), m_port(port) {}
        const char* getRoleName() override;

    private:
        PAliasPort& m_port;
    };

    PPortDescriptor* m_descriptor = nullptr; // one reference
    AudioView m_audioView{*this};
};
