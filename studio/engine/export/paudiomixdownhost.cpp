#include "studio/engine/export/paudiomixdownhost.h"

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audio/audioaccessor.h"
#include "project/mdatanode.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykopbus.h"
#include "studio/mixer/zykchannel.h"

CM_REGISTER_CLASS(PAudioMixdownHost, 1)

// The host class is made by this identifier, and the host answers it as its interface.
const Orvantide::TUID Orvantide::IMixdown::iid = WS_IID_BYTES(0xAE9CE1AD, 0xF65048C6, 0xA86E809A, 0x0A8C1321);
const Orvantide::TUID Orvantide::IMixdownEvent::iid = {0x6D, 0x0C, 0xE8, 0x52, 0x17, 0xA9, 0x46, 0x3B,
                                                      0x9F, 0x25, 0x71, 0x4E, 0xC3, 0x08, 0xB6, 0xDA};

namespace paudiomixdownhost_impl {

const int32_t s_mixdownHostClass = registerStartupFunction(0, &PAudioMixdownHost::registerHostClass);

// The mixer channel of the track an event lies on: up through the owners to the first track.
ZYKChannel* channelOfEvent(CmObject* object)
{
    for (int32_t depth = 0; object && depth < 64; ++depth) {
        if (object->isA(MTrackEvent::kClassName)) {
            MTrack* track = static_cast<MTrackEvent*>(object)->getTrack();
            PDeviceNode* channel = track ? track->getChannel() : nullptr;
            return channel && channel->isA(ZYKChannel::kClassName) ? static_cast<ZYKChannel*>(channel) : nullptr;
        }
        if (!object->isA(MEvent::kClassName))
            return nullptr;
        MDataNode* node = static_cast<MEvent*>(object)->getParentNode();
        object = node ? node->getFirstOwner() : nullptr;
    }
    return nullptr;
}

} // namespace paudiomixdownhost_impl

Orvantide::FUnknown* PAudioMixdownHost::createInstance()
{
    return static_cast<Orvantide::IMixdown*>(new PAudioMixdownHost);
}

void PAudioMixdownHost::registerHostClass()
{
    (void)::registerHostClass(FUID(Orvantide::IMixdown::iid), &PAudioMixdownHost::createInstance);
}

Orvantide::tresult PAudioMixdownHost::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMixdown::iid, static_cast<Orvantide::IMixdown*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

int32_t PAudioMixdownHost::setChannel(Orvantide::FUnknown* channel)
{
    CmObject* object = channel ? cmObjectOf(channel) : nullptr;
    if (!object)
        return 1;
    m_channelObject = Orvantide::IPtr<CmObject>::share(object);
    m_event = nullptr;
    return 0;
}

int32_t PAudioMixdownHost::setEvent(Orvantide::FUnknown* event, int32_t index)
{
    if (!event || index == 0)
        return 1;
    m_event = Orvantide::IPtr<Orvantide::FUnknown>::share(event);
    m_eventIndex = index;
    m_channelObject = nullptr;
    void* face = nullptr;
    if (event->queryInterface(Orvantide::IMixdownEvent::iid, &face) == Orvantide::kResultOk && face) {
        auto range = Orvantide::IPtr<Orvantide::IMixdownEvent>::adopt(static_cast<Orvantide::IMixdownEvent*>(face));
        m_start = range->getMixdownStart(index);
        m_length = range->getMixdownLength(index);
    }
    return 0;
}

int32_t PAudioMixdownHost::setRange(double start, double length)
{
    m_start = start;
    m_length = length;
    return 0;
}

int32_t PAudioMixdownHost::setAccessor(Orvantide::FUnknown* accessor)
{
    if (!accessor)
        return 1;
    m_accessor = Orvantide::IPtr<Orvantide::FUnknown>::share(accessor);
    return 0;
}

ZYKChannel* PAudioMixdownHost::findChannel() const
{
    if (m_event)
        return paudiomixdownhost_impl::channelOfEvent(cmObjectOf(m_event.get()));
    CmObject* object = m_channelObject.get();
    return object && object->isA(ZYKChannel::kClassName) ? static_cast<ZYKChannel*>(object) : nullptr;
}

int32_t PAudioMixdownHost::mixdown(bool realTime, bool updateDisplay)
{
    ZYKChannel* channel = findChannel();
    AudioAccessor* accessor = m_accessor ? AudioAccessor::fromInterface(m_accessor.get()) : nullptr;
    ZykOpBus* bus = channel ? channel->getOutputBus() : nullptr;
    const ASpeakerArrangement* speakers = bus ? bus->getOutputArrangement(0) : nullptr;
    if (!channel || !m_accessor || !bus || !speakers)
        return 1;
    const int32_t n = speakers->getSpeakerCount();
    if (accessor) {
        (void)accessor->setSampleFormat(2);
        (void)accessor->setSampleSize(32);
        (void)accessor->setChannelCount(static_cast<int16_t>(n));
        (void)accessor->setFrameSize(static_cast<int16_t>(n * 4));
        // Interleaved frames: our accessors take channel blocks only when reading.
        (void)accessor->setFrameFormat(0);
    }
    ZykChannelExporter exporter(this, channel, m_start, m_start + m_length, realTime, updateDisplay);
    if (m_mixer)
        exporter.setMixer(m_mixer);
    if (m_transport)
        exporter.setTransport(m_transport);
    if (m_setup)
        m_setup(exporter, m_setupContext);
    return exporter.run() ? 0 : 1;
}

bool PAudioMixdownHost::processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus* bus)
{
    (void)first;
    (void)end;
    (void)bus;
    AudioAccessor* accessor = m_accessor ? AudioAccessor::fromInterface(m_accessor.get()) : nullptr;
    if (!accessor)
        return false;
    if (frames <= 0)
        return true;
    const int32_t n = accessor->getChannelCount();
    if (n < 2)
        return accessor->write(frames, channels[0], false) == frames;
    m_interleaved.resize(size_t(frames) * size_t(n));
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < n; ++c)
            m_interleaved[size_t(i) * size_t(n) + size_t(c)] = channels[c][i];
    return accessor->write(frames, m_interleaved.data(), false) == frames;
}

void PAudioMixdownHost::getProgressTexts(std::string& title, std::string& info)
{
    title = kProgressTitle;
    info = kProgressInfo;
}
