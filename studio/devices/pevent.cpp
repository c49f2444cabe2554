#include "studio/devices/pevent.h"

#include <atomic>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/devices/audiostream.h"
#include "studio/devices/iprojectobject2.h"

CM_REGISTER_CLASS(PEvent, 0)

namespace Orvantide {

// 88AB30A8 31784413 8EA2586B F7AA320B
const TUID IPlaybackObject::iid = {0xA8, 0x30, 0xAB, 0x88, 0x78, 0x31, 0x13, 0x44,
                                   0x8E, 0xA2, 0x58, 0x6B, 0xF7, 0xAA, 0x32, 0x0B};

} // namespace Orvantide

namespace {

std::atomic<PEvent::MusicalTimeConverter> s_musicalTimeConverter{nullptr};

using Orvantide::sameIid;

} // namespace

void PEvent::setMusicalTimeConverter(MusicalTimeConverter converter)
{
    s_musicalTimeConverter.store(converter, std::memory_order_release);
}

PEvent::MusicalTimeConverter PEvent::getMusicalTimeConverter()
{
    return s_musicalTimeConverter.load(std::memory_order_acquire);
}

PEvent::PEvent(const PEvent& other)
    : CmIDLink(other), m_priority(other.m_priority), m_sourceObject(other.m_sourceObject),
      m_sequence(other.m_sequence), m_flags(other.m_flags), m_time(other.m_time), m_length(other.m_length),
      m_offset(other.m_offset)
{
    setStream(other.m_stream);
}

PEvent& PEvent::operator=(const PEvent& other)
{
    if (this != &other) {
        CmIDLink::operator=(other);
        m_priority = other.m_priority;
        m_sourceObject = other.m_sourceObject;
        setStream(other.m_stream);
        m_sequence = other.m_sequence;
        m_flags = other.m_flags;
        m_time = other.m_time;
        m_length = other.m_length;
        m_offset = other.m_offset;
    }
    return *this;
}

PEvent::~PEvent()
{
    setStream(nullptr);
}

Orvantide::tresult PEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IPlaybackObject::iid, playback()}}))
        return Orvantide::kResultOk;
    return CmIDLink::queryInterface(iid, obj);
}

PEvent* PEvent::fromPlayback(Orvantide::IPlaybackObject* object)
{
    if (!object)
        return nullptr;
    void* found = nullptr;
    // Answers the object behind the interface without a reference.
    if (object->queryInterface(CmObject::cmObjectIid, &found) != Orvantide::kResultOk)
        return nullptr;
    return castTo<PEvent>(static_cast<CmObject*>(found));
}

void PEvent::setEnd(double value)
{
    const double length = value - m_time;
    setLength(length > 0.0 ? length : 0.0);
}

void PEvent::trimStart(double delta)
{
    setTime(getTime() + delta);
    setLength(getLength() - delta);
    setOffset(getOffset() + delta);
}

void PEvent::trimEnd(double delta)
{
    const double length = getLength() - delta;
    setLength(length > 0.0 ? length : 0.0);
}

void PEvent::setStream(AudioStream* stream)
{
    if (stream == m_stream)
        return;
    if (stream)
        stream->addReference();
    AudioStream* old = m_stream;
    m_stream = stream;
    if (old)
        old->releaseReference();
}

bool PEvent::resolveTime()
{
    if ((m_flags & kMusicalTime) == 0)
        return true;
    const double time = getTime();
    if (time >= 0.0) {
        const MusicalTimeConverter converter = getMusicalTimeConverter();
        if (!converter)
            return false;
        setTime(converter(time));
    }
    m_flags = static_cast<uint16_t>(m_flags & ~kMusicalTime);
    return true;
}

Orvantide::IProjectObject2* PEvent::Playback::getProjectObject()
{
    CmObject* source = m_owner.getSourceObject();
    if (!source)
        return nullptr;
    void* found = nullptr;
    if (source->queryInterface(Orvantide::IProjectObject2::iid, &found) != Orvantide::kResultOk || !found)
        return nullptr;
    auto* project = static_cast<Orvantide::IProjectObject2*>(found);
    // Handed out without a reference: the source object keeps it alive.
    project->release();
    return project;
}

Orvantide::IPlaybackObject* PEvent::Playback::getNext(Orvantide::IPlaybackObject* object)
{
    PEvent* event = PEvent::fromPlayback(object);
    // A link out of any list keeps stale neighbour pointers.
    if (!event || !event->getList())
        return nullptr;
    PEvent* next = castTo<PEvent>(event->getNext());
    return next ? next->playback() : nullptr;
}
