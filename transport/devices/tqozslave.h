#pragma once

#include "foundation/object/cmobject.h"
#include "transport/time/itransport.h"
#include "transport/time/iwakeup.h"
#include "transport/time/ttransportscheduler.h"

class TGTransport;
namespace Orvantide {
class IQozTransportClient;
}

// Relays the transport to one Qoz client: its notifications, and, when the client asks for a tick
// period, a periodic tick with the time in three forms. Made and released by the transport device.
//
// Registered with the engine from construction to destruction; the engine calls it on its "Timer"
// thread. A copy shares the client but owns no task and listens to nothing, so that nothing is
// removed twice.
class TQozSlave : public CmObject, public IWakeup, public ITransport {
    CM_DECLARE_CLASS(TQozSlave, CmObject)
public:
    // For creation by class name: no client, no engine.
    TQozSlave() = default;
    // engine and client are borrowed and must outlive the slave.
    TQozSlave(TGTransport* engine, Orvantide::IQozTransportClient* client);
    TQozSlave(const TQozSlave& other);
    TQozSlave& operator=(const TQozSlave&) = delete;
    ~TQozSlave() override;

    Orvantide::IQozTransportClient* getClient() const { return m_client; }
    bool hasTask() const { return static_cast<bool>(m_task); }

    // --- ITransport
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;
    bool positionJumped() override;

    // --- IWakeup: the tick
    void wakeup(int32_t tag, double time) override;

private:
    TGTransport* m_engine = nullptr;                     // borrowed
    Orvantide::IQozTransportClient* m_client = nullptr; // borrowed
    TTaskHandle m_task;
    bool m_listening = false;
};
