#include "studio/mixer/zykchannel.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZYKChannel, 1)
CM_REGISTER_CLASS(ZYKInputChannel, 1)
CM_REGISTER_CLASS(ZYKOutputChannel, 1)
CM_REGISTER_CLASS(ZYKSynthChannel, 1)

ZYKChannel::ZYKChannel(const char* name, const char* displayName, int32_t kind, int32_t orderIndex)
    : PMixerChannel(name, displayName, nullptr, orderIndex), m_kind(kind)
{
}

bool ZYKChannel::applyMute(bool on)
{
    m_muted = on;
    return true;
}

Orvantide::tresult ZYKChannel::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{IMixerChannelInfo::iid, static_cast<IMixerChannelInfo*>(this)}}))
        return Orvantide::kResultOk;
    return PMixerChannel::queryInterface(iid, obj);
}

bool ZYKChannel::getInstrumentSlotFrozen(bool& frozen)
{
    frozen = false;
    return false;
}
