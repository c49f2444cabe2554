#include "studio/engine/zykprocessbus.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"

CM_REGISTER_CLASS(ZykProcessBus, 1)

ZykProcessBus::ZykProcessBus(const char* name) : ZykProcessUnit(name) {}

ZykProcessBus::~ZykProcessBus()
{
    setBus(nullptr);
}

void ZykProcessBus::setBus(ZykOpBus* bus)
{
    if (bus == m_bus.get())
        return;
    if (m_bus)
        removeChild(m_bus.get());
    m_bus = Orvantide::IPtr<ZykOpBus>::share(bus);
    if (bus)
        addChild(bus);
}

bool ZykProcessBus::process()
{
    return m_bus ? m_bus->process() : false;
}

int32_t ZykProcessBus::getLatency()
{
    return m_bus ? m_bus->getLatency() : 0;
}

int64_t ZykProcessBus::getTimeOffset(ZykOperator* source)
{
    (void)source;
    return m_bus ? m_bus->collectTimeOffset() : 0;
}

void ZykProcessBus::distributeLatency(int64_t offset)
{
    if (m_bus)
        m_bus->applyTimeOffsets(offset);
}

int32_t ZykProcessBus::getSourceCount() const
{
    return m_bus ? m_bus->getSourceCount() : 0;
}

ZykProcessUnit* ZykProcessBus::getSource(int32_t index) const
{
    if (!m_bus || index < 0 || index >= m_bus->getSourceCount())
        return nullptr;
    ZykOperator* op = m_bus->getSource(index);
    return op ? op->getProcessUnit() : nullptr;
}
