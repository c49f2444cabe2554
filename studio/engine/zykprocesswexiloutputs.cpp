#include "studio/engine/zykprocesswexiloutputs.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopwexiloutputbus.h"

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
