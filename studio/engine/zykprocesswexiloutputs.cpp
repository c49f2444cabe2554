#include "studio/engine/zykprocesswexiloutputs.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykmpbarrierprocess.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykwexilbuspin.h"

CM_REGISTER_CLASS(ZykProcessWexilOutputs, 1)

ZykProcessWexilOutputs::ZykProcessWexilOutputs(const char* name, int32_t kind) : ZykProcessBus(name)
{
    setBus(Orvantide::IPtr<ZykOpBus>::adopt(new ZykOpWexilOutputBus(name ? name : "", kind != 0)).get());
}

ZykOpWexilOutputBus* ZykProcessWexilOutputs::getOutputBus() const
{
    return m_bus && m_bus->isA(ZykOpWexilOutputBus::kClassName) ? static_cast<ZykOpWexilOutputBus*>(m_bus.get())
                                                                 : nullptr;
}

ZykProcessWexilOutputs::~ZykProcessWexilOutputs() = default;

bool ZykProcessWexilOutputs::writesToSharedPort() const
{
    const ZykOpWexilOutputBus* bus = getOutputBus();
    if (!bus)
        return false;
    for (int32_t i = 0; i < bus->getPinCount(); ++i) {
        const ZykWexilBusPin* pin = bus->getPin(i);
        for (int32_t c = 0; pin && c < pin->getConnectionCount(); ++c)
            if (const PPort* port = pin->getConnection(c); port && port->getConnectionCount() > 1)
                return true;
    }
    return false;
}

void ZykProcessWexilOutputs::collectInto(std::vector<ZykProcessUnit*>& list)
{
    ZykProcessRoot* root = getProcessRoot();
    const int32_t threads = root ? root->getWorkerCount() + 1 : 1;
    if (threads < 2 || !writesToSharedPort()) {
        ZykProcessBus::collectInto(list);
        return;
    }
    if (!collectSourcesInto(list) || !isEnabled())
        return;
    // Made here, while the root is suspended; the list only borrows it.
    if (!m_barrier)
        m_barrier = std::make_unique<ZykMpBarrierProcess>(threads);
    else if (m_barrier->getParticipantCount() != threads)
        m_barrier->setParticipantCount(threads);
    list.insert(list.end(), static_cast<size_t>(threads), m_barrier.get());
    list.push_back(this);
}
