#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "studio/hardware/impclient.h"

// Connection points of the client object, in the published slot order of their interfaces. The
// client offers one point, for the host's events interface; the program never calls the advised
// sinks itself.
namespace Orvantide {

class IConnectionPoint;
class IConnectionPointContainer;

struct ConnectData {
    FUnknown* unknown = nullptr; // counted for the receiver
    uint32_t cookie = 0;
};

class IEnumConnections : public FUnknown {
public:
    // S_OK when count entries came, S_FALSE otherwise; fetched (when given) says how many.
    virtual tresult next(uint32_t count, ConnectData* entries, uint32_t* fetched) = 0;
    virtual tresult skip(uint32_t count) = 0;
    virtual tresult reset() = 0;
    virtual tresult clone(IEnumConnections** out) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB196B287u, 0xBAB4101Au, 0xB69C00AAu, 0x00341D07u);
};

class IEnumConnectionPoints : public FUnknown {
public:
    virtual tresult next(uint32_t count, IConnectionPoint** points, uint32_t* fetched) = 0;
    virtual tresult skip(uint32_t count) = 0;
    virtual tresult reset() = 0;
    virtual tresult clone(IEnumConnectionPoints** out) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB196B285u, 0xBAB4101Au, 0xB69C00AAu, 0x00341D07u);
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult getConnectionInterface(TUID* iidOut) = 0;
    virtual tresult getConnectionPointContainer(IConnectionPointContainer** out) = 0;
    virtual tresult advise(FUnknown* sink, uint32_t* cookie) = 0;
    virtual tresult unadvise(uint32_t cookie) = 0;
    virtual tresult enumConnections(IEnumConnections** out) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB196B286u, 0xBAB4101Au, 0xB69C00AAu, 0x00341D07u);
};

class IConnectionPointContainer : public FUnknown {
public:
    virtual tresult enumConnectionPoints(IEnumConnectionPoints** out) = 0;
    virtual tresult findConnectionPoint(const TUID iidWanted, IConnectionPoint** out) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB196B284u, 0xBAB4101Au, 0xB69C00AAu, 0x00341D07u);
};

} // namespace Orvantide

// The client's one connection point: counted on the client, answering IConnectionPoint itself.
class ClientIConnectionPoint final : public Orvantide::IConnectionPoint {
public:
    ClientIConnectionPoint(Orvantide::FUnknown& owner, Orvantide::IConnectionPointContainer& container)
        : m_owner(owner), m_container(container)
    {
    }
    ClientIConnectionPoint(const ClientIConnectionPoint&) = delete;
    ClientIConnectionPoint& operator=(const ClientIConnectionPoint&) = delete;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return m_owner.addRef(); }
    uint32_t release() override { return m_owner.release(); }

    Orvantide::tresult getConnectionInterface(Orvantide::TUID* iidOut) override;
    Orvantide::tresult getConnectionPointContainer(Orvantide::IConnectionPointContainer** out) override;
    // The sink must answer the events interface; cookies count from 1.
    Orvantide::tresult advise(Orvantide::FUnknown* sink, uint32_t* cookie) override;
    Orvantide::tresult unadvise(uint32_t cookie) override;
    Orvantide::tresult enumConnections(Orvantide::IEnumConnections** out) override;

    int32_t countConnections() const { return static_cast<int32_t>(m_connections.size()); }

private:
    struct Connection {
        Orvantide::IPtr<Orvantide::FUnknown> sink;
        uint32_t cookie;
    };
    Orvantide::FUnknown& m_owner;
    Orvantide::IConnectionPointContainer& m_container;
    std::vector<Connection> m_connections;
    uint32_t m_lastCookie = 0;
};

class ClientIConnectionPointContainer final
    : public Orvantide::InnerInterface<Orvantide::IConnectionPointContainer> {
public:
    explicit ClientIConnectionPointContainer(Orvantide::FUnknown& owner) : InnerInterface(owner), m_point(owner, *this) {}

    Orvantide::tresult enumConnectionPoints(Orvantide::IEnumConnectionPoints** out) override;
    // The point for the events interface, counted; CONNECT_E_NOCONNECTION for any other.
    Orvantide::tresult findConnectionPoint(const Orvantide::TUID iidWanted, Orvantide::IConnectionPoint** out) override;

    ClientIConnectionPoint& getPoint() { return m_point; }

private:
    ClientIConnectionPoint m_point;
};
