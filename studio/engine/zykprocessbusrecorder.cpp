#include "studio/engine/zykprocessbusrecorder.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykProcessBusRecorder, 1)

ZykProcessBusRecorder::ZykProcessBusRecorder(const char* name) : ZykProcessRecorder(name, kKind)
{
    setEnabled(false);
    if (m_bus)
        m_bus->setEnabled(false);
}

void ZykProcessBusRecorder::switchUse(bool on)
{
    ZykProcessRoot* root = getProcessRoot();
    if (root)
        root->suspendEngine();
    // A disabled node neither starts nor stops: the bus is started after it is enabled and stopped
    // before it is disabled, so that its sources publish exactly while it reads them.
    const bool running = root && root->isProcessing();
    if (!on && running)
        stop();
    setEnabled(on);
    if (m_bus)
        m_bus->setEnabled(on);
    if (on && running)
        start();
    if (ZykProcessUnit* source = getSource(0); source && source->isA(ZykProcessChannel::kClassName)) {
        static_cast<ZykProcessChannel*>(source)->enableRecordTap(on);
        // The channel adopts the bus's start or stop of its tap before the next block.
        (void)source->isSettled();
    }
    if (root)
        (void)root->requestResume();
}

int32_t ZykProcessBusRecorder::acquire()
{
    const int32_t was = m_useCount.fetch_add(1, std::memory_order_acq_rel);
    if (was == 0)
        switchUse(true);
    return was + 1;
}

int32_t ZykProcessBusRecorder::releaseUse()
{
    int32_t count = m_useCount.load(std::memory_order_acquire);
    while (count > 0 && !m_useCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        ;
    if (count <= 0)
        return 0;
    if (count == 1)
        switchUse(false);
    return count - 1;
}
