#include "studio/devices/audiostream.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/ports/aspeakerarrangement.h"

CM_REGISTER_ABSTRACT_CLASS(AudioStream, 0)

// 0251DA1B 82F743B1 9017504B 587B0623
const Orvantide::TUID Orvantide::IAudioStream::iid = {0x1B, 0xDA, 0x51, 0x02, 0xF7, 0x82, 0xB1, 0x43,
                                                      0x90, 0x17, 0x50, 0x4B, 0x58, 0x7B, 0x06, 0x23};

namespace {

AudioStream::AccessorCreator s_accessorCreator = nullptr;

} // namespace

void AudioStream::setAccessorCreator(AccessorCreator creator)
{
    s_accessorCreator = creator;
}

Orvantide::tresult AudioStream::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::IAudioStream::iid, static_cast<Orvantide::IAudioStream*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

AudioStream* AudioStream::fromInterface(Orvantide::FUnknown* unknown)
{
    return castTo<AudioStream>(cmObjectOf(unknown));
}

void AudioStream::setLocked(bool locked)
{
    if (locked)
        m_flags |= kLocked;
    else
        m_flags &= ~uint32_t(kLocked);
}

bool AudioStream::getSpeakerArrangement(ASpeakerArrangement& arrangement)
{
    arrangement.setForChannelCount(getChannelCount());
    return true;
}

bool AudioStream::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (other == nullptr || !other->isA(kClassName))
        return false;
    // The source questions are not const in the stream's interface.
    auto* self = const_cast<AudioStream*>(this);
    auto* that = const_cast<AudioStream*>(static_cast<const AudioStream*>(other));
    CmObject* mine = self->getSourceObject();
    CmObject* theirs = that->getSourceObject();
    return mine != nullptr && theirs != nullptr && mine->isEqual(theirs);
}

int32_t AudioStream::compare(const CmObject* other) const
{
    if (other != nullptr && other->isA(kClassName)) {
        auto* self = const_cast<AudioStream*>(this);
        auto* that = const_cast<AudioStream*>(static_cast<const AudioStream*>(other));
        CmObject* mine = self->getSourceObject();
        CmObject* theirs = that->getSourceObject();
        if (mine != nullptr && theirs != nullptr)
            return mine->isEqual(theirs) ? 0 : mine->compare(theirs);
    }
    return CmObject::compare(other);
}

bool AudioStream::readObject(FObjectArchiveBase& archive)
{
    return archive.getError() == FObjectArchiveBase::kNoError;
}

Orvantide::FUnknown* AudioStream::getSourceInterface()
{
    CmObject* source = getSourceObject();
    return source;
}

int32_t AudioStream::getSampleSize()
{
    const int32_t channels = getChannelCount();
    if (channels < 1)
        return 0;
    return getFrameSize() / channels * 8;
}

float AudioStream::getBitRate()
{
    return static_cast<float>(getFrameSize() * getSampleRate() * 8.0);
}

Orvantide::IAudioStreamAccessor* AudioStream::createAccessor()
{
    return s_accessorCreator ? s_accessorCreator(this) : nullptr;
}
