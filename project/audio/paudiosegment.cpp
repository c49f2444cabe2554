#include "project/audio/paudiosegment.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiopool.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "studio/devices/audiostream.h"

CM_REGISTER_CLASS(PAudioSegment, 0)

void* PAudioSegment::operator new(std::size_t size)
{
    return audiopool::allocate<PAudioSegment, 512>(size);
}

void PAudioSegment::operator delete(void* element, std::size_t size)
{
    audiopool::release<PAudioSegment, 512>(element, size);
}

PAudioSegment::PAudioSegment(AudioStream* stream)
{
    setStream(stream);
}

PAudioSegment::PAudioSegment(const PAudioSegment& other)
    : PEvent(other), m_gain(other.m_gain), m_sourceStream(other.m_sourceStream), m_autoFade(other.m_autoFade)
{
}

PAudioSegment::PAudioSegment(const PAudioSegment& other, bool takeTimes)
    : m_gain(other.m_gain), m_sourceStream(other.m_sourceStream), m_autoFade(other.m_autoFade)
{
    if (takeTimes) {
        setTime(other.getTime());
        setLength(other.getLength());
        setOffset(other.getOffset());
        setStream(other.getStream());
    }
    setSourceObject(other.getSourceObject());
    setFlags(other.getFlags());
    setPriority(other.getPriority());
}

PAudioSegment::~PAudioSegment()
{
    m_autoFade = {};
    m_fade = {};
}

void PAudioSegment::setAutoFadeSetting(MAutoFadeSetting* setting)
{
    m_autoFade = Orvantide::IPtr<MAutoFadeSetting>::share(setting);
    const uint16_t source = setting ? setting->getAutoFadeFlags() : 0;
    uint16_t flags = static_cast<uint16_t>(getFlags() & ~kAutoFadeMask);
    if (source & 0x1)
        flags |= kAutoFadeIn;
    if (source & 0x2)
        flags |= kAutoFadeOut;
    if (source & 0x4)
        flags |= kAutoCrossfade;
    setFlags(flags);
}

void PAudioSegment::setFade(MFade* fade)
{
    m_fade = Orvantide::IPtr<MFade>::adopt(fade);
}

bool PAudioSegment::playbackQuery(int32_t kind) const
{
    if (kind == 0)
        return getStream() == nullptr;
    if (kind == 1)
        return (getFlags() & kCrossfadePiece) != 0;
    return false;
}
