#include "studio/hardware/clientconnectionpoints.h"

#include <algorithm>
#include <cstring>

using Orvantide::tresult;

namespace clientconnectionpoints_detail {

// A snapshot of entries walked by position. Made with one reference.
template <class Interface, class Entry> class ClientEnumerator : public CmObject, public Interface {
public:
    explicit ClientEnumerator(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    ClientEnumerator(const ClientEnumerator&) = delete;
    ClientEnumerator& operator=(const ClientEnumerator&) = delete;

    tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, static_cast<CmObject*>(this),
                                          {{Orvantide::FUnknown::iid, static_cast<Interface*>(this)},
                                           {Interface::iid, static_cast<Interface*>(this)}});
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    CmObject* clone() const override { return nullptr; }

    tresult skip(uint32_t count) override
    {
        m_position += std::min<size_t>(count, m_entries.size() - std::min(m_position, m_entries.size()));
        return Orvantide::kResultOk;
    }
    tresult reset() override
    {
        m_position = 0;
        return Orvantide::kResultOk;
    }
    tresult clone(Interface** out) override
    {
        if (out)
            *out = nullptr;
        return Orvantide::kNotImplemented;
    }

protected:
    // Hands out up to count entries through give (which adds the receiver's reference).
    template <class Out, class Give> tresult nextEntries(uint32_t count, Out* out, uint32_t* fetched, Give give)
    {
        uint32_t given = 0;
        while (out && given < count && m_position < m_entries.size())
            out[given++] = give(m_entries[m_position++]);
        if (fetched)
            *fetched = given;
        return given == count ? Orvantide::kResultOk : Orvantide::kResultFalse;
    }

private:
    std::vector<Entry> m_entries;
    size_t m_position = 0;
};

struct ConnectionEntry {
    Orvantide::IPtr<Orvantide::FUnknown> sink;
    uint32_t cookie;
};

class ClientEnumConnections final : public ClientEnumerator<Orvantide::IEnumConnections, ConnectionEntry> {
public:
    using ClientEnumerator::ClientEnumerator;
    tresult next(uint32_t count, Orvantide::ConnectData* entries, uint32_t* fetched) override
    {
        return nextEntries(count, entries, fetched, [](const ConnectionEntry& e) {
            Orvantide::ConnectData data;
            data.unknown = e.sink.get();
            if (data.unknown)
                data.unknown->addRef();
            data.cookie = e.cookie;
            return data;
        });
    }
};

class ClientEnumConnectionPoints final
    : public ClientEnumerator<Orvantide::IEnumConnectionPoints, Orvantide::IPtr<Orvantide::IConnectionPoint>> {
public:
    using ClientEnumerator::ClientEnumerator;
    tresult next(uint32_t count, Orvantide::IConnectionPoint** points, uint32_t* fetched) override
    {
        return nextEntries(count, points, fetched, [](const Orvantide::IPtr<Orvantide::IConnectionPoint>& p) {
            p->addRef();
            return p.get();
        });
    }
};

} // namespace clientconnectionpoints_detail

using clientconnectionpoints_detail::ClientEnumConnectionPoints;
using clientconnectionpoints_detail::ClientEnumConnections;
using clientconnectionpoints_detail::ConnectionEntry;

// --- the point

tresult ClientIConnectionPoint::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, &m_owner, {{Orvantide::IConnectionPoint::iid, static_cast<IConnectionPoint*>(this)}}))
        return Orvantide::kResultOk;
    return m_owner.queryInterface(iid, obj);
}

tresult ClientIConnectionPoint::getConnectionInterface(Orvantide::TUID* iidOut)
{
    if (!iidOut)
        return Orvantide::kNullPointer;
    std::memcpy(*iidOut, Orvantide::kMPEventsIid, sizeof(Orvantide::TUID));
    return Orvantide::kResultOk;
}

tresult ClientIConnectionPoint::getConnectionPointContainer(Orvantide::IConnectionPointContainer** out)
{
    if (!out)
        return Orvantide::kNullPointer;
    m_container.addRef();
    *out = &m_container;
    return Orvantide::kResultOk;
}

tresult ClientIConnectionPoint::advise(Orvantide::FUnknown* sink, uint32_t* cookie)
{
    if (!sink || !cookie)
        return Orvantide::kNullPointer;
    void* events = nullptr;
    if (sink->queryInterface(Orvantide::kMPEventsIid, &events) != Orvantide::kResultOk || !events)
        return Orvantide::kCannotConnect;
    m_connections.push_back({Orvantide::IPtr<Orvantide::FUnknown>::adopt(static_cast<Orvantide::FUnknown*>(events)),
                             ++m_lastCookie});
    *cookie = m_lastCookie;
    return Orvantide::kResultOk;
}

tresult ClientIConnectionPoint::unadvise(uint32_t cookie)
{
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [cookie](const Connection& c) { return c.cookie == cookie; });
    if (found == m_connections.end())
        return Orvantide::kResultFailed;
    m_connections.erase(found);
    return Orvantide::kResultOk;
}

tresult ClientIConnectionPoint::enumConnections(Orvantide::IEnumConnections** out)
{
    if (!out)
        return Orvantide::kNullPointer;
    std::vector<ConnectionEntry> entries;
    for (const Connection& c : m_connections) {
        void* unknown = nullptr;
        (void)c.sink->queryInterface(Orvantide::FUnknown::iid, &unknown);
        entries.push_back({Orvantide::IPtr<Orvantide::FUnknown>::adopt(static_cast<Orvantide::FUnknown*>(unknown)),
                           c.cookie});
    }
    *out = new ClientEnumConnections(std::move(entries));
    return Orvantide::kResultOk;
}

// --- the container

tresult ClientIConnectionPointContainer::enumConnectionPoints(Orvantide::IEnumConnectionPoints** out)
{
    if (!out)
        return Orvantide::kNullPointer;
    std::vector<Orvantide::IPtr<Orvantide::IConnectionPoint>> points;
    points.push_back(Orvantide::IPtr<Orvantide::IConnectionPoint>::share(&m_point));
    *out = new ClientEnumConnectionPoints(std::move(points));
    return Orvantide::kResultOk;
}

tresult ClientIConnectionPointContainer::findConnectionPoint(const Orvantide::TUID iidWanted,
                                                             Orvantide::IConnectionPoint** out)
{
    if (!out)
        return Orvantide::kNullPointer;
    *out = nullptr;
    if (!iidWanted || !Orvantide::sameIid(iidWanted, Orvantide::kMPEventsIid))
        return Orvantide::kNoConnection;
    m_point.addRef();
    *out = &m_point;
    return Orvantide::kResultOk;
}
