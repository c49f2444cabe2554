#include "studio/engine/zykprocessrecorder.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"

CM_REGISTER_CLASS(ZykProcessRecorder, 1)

ZykProcessRecorder::ZykProcessRecorder(const char* name, int32_t kind) : ZykProcessBus(name)
{
    setBus(Orvantide::IPtr<ZykOpBus>::adopt(new ZykOpRecorder("recorder bus", kind)).get());
}

ZykOpRecorder* ZykProcessRecorder::getRecorder() const
{
    return m_bus && m_bus->isA(ZykOpRecorder::kClassName) ? static_cast<ZykOpRecorder*>(m_bus.get()) : nullptr;
}

namespace {

// The channels of the root's list that read the bus; the index-th one, or the count with -1.
ZykProcessUnit* zykRecorderReader(const ZykProcessRecorder& self, ZykOpBus* bus, int32_t index, int32_t* count)
{
    int32_t n = 0;
    ZykProcessRoot* root = const_cast<ZykProcessRecorder&>(self).getProcessRoot();
    if (bus && root)
        for (ZykProcessUnit* unit : root->getUnitList())
            if (unit && unit->isA(ZykProcessChannel::kClassName) &&
                static_cast<ZykProcessChannel*>(unit)->getInputOperator() == bus) {
                if (n == index)
                    return unit;
                ++n;
            }
    if (count)
        *count = n;
    return nullptr;
}

} // namespace

int32_t ZykProcessRecorder::getDestinationCount() const
{
    int32_t count = 0;
    (void)zykRecorderReader(*this, m_bus.get(), -1, &count);
    return count;
}

ZykProcessUnit* ZykProcessRecorder::getDestination(int32_t index) const
{
    return index < 0 ? nullptr : zykRecorderReader(*this, m_bus.get(), index, nullptr);
}
