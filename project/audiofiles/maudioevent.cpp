#include "project/audiofiles/maudioevent.h"

#include <cmath>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/audio/pitchratio.h"
#include "project/audiofiles/paudioclip.h"
#include "project/marchivemodes.h"

CM_REGISTER_CLASS(MAudioEvent, 3)
CM_REGISTER_PERSISTENT(MAudioEvent)

namespace {

constexpr int32_t kAudioEventLinkFlags = 2; // copy-excluded: copies never carry the link

bool isUsableEventFactor(double factor)
{
    return std::isfinite(factor) && factor > 0.0;
}

double storedEventFactor(const FIntIDAttributeList* list, uint32_t key)
{
    double value = 1.0;
    if (!list || !list->getDouble(key, value) || !isUsableEventFactor(value))
        return 1.0;
    return value;
}

// The description's stored form: a 32-bit length with the terminating zero, 0 for no text.
bool readAudioEventDescription(FObjectArchiveBase& archive, FStream& stream, std::string& text)
{
    int32_t length = 0;
    if (!stream.readInt32(length) || length < 0)
        return false;
    text.clear();
    if (length == 0)
        return true;
    const int64_t left = archive.getBytesLeft();
    if (left >= 0 && length > left)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (stream.read(bytes.data(), length) != length)
        return false;
    text.assign(bytes.c_str());
    return true;
}

} // namespace

MAudioEvent::MAudioEvent(PAudioClip* clip)
{
    (void)attach(clip);
}

MAudioEvent::MAudioEvent(const MAudioEvent& other)
    : MEvent(other), m_volume(other.m_volume), m_start(other.m_start), m_length(other.m_length),
      m_offset(other.m_offset), m_snapPoint(other.m_snapPoint), m_priority(other.m_priority),
      m_verticalPosition(other.m_verticalPosition), m_audioFlags(other.m_audioFlags),
      m_description(other.m_description)
{
    if (other.m_fadeIn)
        m_fadeIn = Orvantide::IPtr<MFadeIn>::adopt(new MFadeIn(*other.m_fadeIn));
    if (other.m_fadeOut)
        m_fadeOut = Orvantide::IPtr<MFadeOut>::adopt(new MFadeOut(*other.m_fadeOut));
    if (getAttributes())
        attributes().remove(kNextKey);
    MDataNode::rebindOwner(this, m_clip, other.m_clip);
}

MAudioEvent::~MAudioEvent()
{
    // Either side of a crossfade may go first: the other must not keep pointing here.
    unbindNext();
    if (m_previous && m_previous->m_next == this)
        m_previous->m_next = nullptr;
    m_previous = nullptr;
    MDataNode::rebindOwner(this, m_clip, nullptr);
}

void MAudioEvent::bindNext(MAudioEvent* next)
{
    if (m_next != next)
        unbindNext();
    if (!next)
        return;
    if (MAudioEvent* earlier = next->m_previous; earlier && earlier != this && earlier->m_next == next)
        earlier->m_next = nullptr;
    next->m_previous = this;
    m_next = next;
}

void MAudioEvent::unbindNext()
{
    if (m_next && m_next->m_previous == this)
        m_next->m_previous = nullptr;
    m_next = nullptr;
}

PAudioClip* MAudioEvent::getClip() const
{
    return castTo<PAudioClip>(m_clip);
}

MDataNode* MAudioEvent::getNode() const
{
    return m_clip;
}

bool MAudioEvent::attach(MDataNode* node)
{
    if (node == m_clip)
        return true;
    PAudioClip* next = castTo<PAudioClip>(node);
    if (node && !next)
        return false;
    if (PAudioClip* present = getClip(); present && next) {
        const double before = present->getSampleRate();
        const double after = next->getSampleRate();
        if (before > 0.0 && after > 0.0) {
            // The stored projects scaled by the 32-bit factor; so does this.
            const float factor = static_cast<float>(after / before);
            if (factor != 1.0f && std::isfinite(factor)) {
                FMessage message("Clip Rate Changed");
                message.setFloatArg("Factor", static_cast<double>(factor));
                (void)notify(message);
            }
        }
    }
    MDataNode::rebindOwner(this, m_clip, next);
    return true;
}

void MAudioEvent::scaleBy(double factor)
{
    m_offset *= factor;
    m_length *= factor;
    m_snapPoint *= factor;
    if (m_fadeIn)
        m_fadeIn->setLength(m_fadeIn->getLength() * factor);
    if (m_fadeOut)
        m_fadeOut->setLength(m_fadeOut->getLength() * factor);
}

bool MAudioEvent::setFadeInLength(double length)
{
    if (!std::isfinite(length) || length < 0.0 || length > m_length)
        return false;
    if (!m_fadeIn)
        m_fadeIn = Orvantide::IPtr<MFadeIn>::adopt(new MFadeIn);
    m_fadeIn->setLength(length);
    return true;
}

bool MAudioEvent::setFadeOutLength(double length)
{
    if (!std::isfinite(length) || length < 0.0 || length > m_length)
        return false;
    if (!m_fadeOut)
        m_fadeOut = Orvantide::IPtr<MFadeOut>::adopt(new MFadeOut);
    m_fadeOut->setLength(length);
    return true;
}

int32_t MAudioEvent::notify(FMessage& message)
{
    if (message.hasName("Clip Rate Changed")) {
        const double factor = message.getFloatArg("Factor");
        if (message.hasArg("Factor") && std::isfinite(factor) && factor > 0.0 && !getContentDomain().isMusical())
            scaleBy(factor);
        return 1;
    }
    if (message.hasName("AdjustTimeDomain")) {
        const TTimeDomain& domain = getContentDomain();
        if (getClip() && domain.getFormat() != TTimeDomain::kSeconds) {
            m_length = domain.fromSeconds(m_length);
            m_offset = domain.fromSeconds(m_offset);
            m_snapPoint = domain.fromSeconds(m_snapPoint);
            if (m_fadeIn)
                m_fadeIn->setLength(domain.fromSeconds(m_fadeIn->getLength()));
            if (m_fadeOut)
                m_fadeOut->setLength(domain.fromSeconds(m_fadeOut->getLength()));
        }
        return 1;
    }
    return MEvent::notify(message);
}

bool MAudioEvent::getTimeRange(double& start, double& end, bool withContent)
{
    const bool answer = MEvent::getTimeRange(start, end, withContent);
    const double stretch = getStretchFactor();
    if (withContent && stretch != 1.0) {
        start *= stretch;
        end *= stretch;
    }
    return answer;
}

bool MAudioEvent::isAudible() const
{
    if (s_mutedAsDeleted.load(std::memory_order_relaxed))
        return !hasFlag(kMuted | kRecord);
    return !hasFlag(kRecord);
}

int16_t MAudioEvent::getTranspose() const
{
    return static_cast<int16_t>(factorToSemitones(getPitchFactor()));
}

int16_t MAudioEvent::getRootKey() const
{
    PAudioClip* clip = getClip();
    return clip ? static_cast<int16_t>(clip->getRootKey()) : int16_t(-1);
}

bool MAudioEvent::isTransposeLocked() const
{
    PAudioClip* clip = getClip();
    return clip && clip->isTransposeLocked();
}

bool MAudioEvent::setVolume(float volume)
{
    if (!std::isfinite(volume) || volume < 0.0f)
        return false;
    m_volume = volume;
    return true;
}

double MAudioEvent::getSnapOffset() const
{
    if (m_snapPoint <= m_offset)
        return 0.0;
    return m_snapPoint > m_offset + m_length ? m_length : m_snapPoint - m_offset;
}

double MAudioEvent::getSnapPointInClip(bool unclamped) const
{
    if (m_snapPoint <= m_offset)
        return m_offset;
    return unclamped ? m_snapPoint : std::min(m_snapPoint, m_offset + m_length);
}

void MAudioEvent::validateSnapPoint()
{
    if (m_snapPoint < m_offset || m_snapPoint > m_offset + m_length)
        m_snapPoint = 0.0;
}

void MAudioEvent::setCrossfadeActive(bool on)
{
    m_audioFlags = on ? static_cast<uint16_t>(m_audioFlags & ~kCrossfadeOff)
                      : static_cast<uint16_t>(m_audioFlags | kCrossfadeOff);
}

std::string MAudioEvent::getDisplayName() const
{
    const char* name = MEvent::getName();
    if (m_description.empty())
        return name ? name : "";
    std::string text = m_description;
    if (name)
        text += std::string(" (") + name + ")";
    return text;
}

MInterpolator* MAudioEvent::getVolumeCurve() const
{
    const FIntIDAttributeList* list = getAttributes();
    return list ? castTo<MInterpolator>(list->getObject(kVolumeCurveKey, MInterpolator::kClassName)) : nullptr;
}

void MAudioEvent::setVolumeCurve(Orvantide::IPtr<MInterpolator> curve)
{
    if (!curve) {
        if (getAttributes())
            attributes().remove(kVolumeCurveKey);
        return;
    }
    attributes().setObject(kVolumeCurveKey, curve.take(), 1);
}

double MAudioEvent::getPitchFactor() const
{
    return storedEventFactor(getAttributes(), kPitchKey);
}

bool MAudioEvent::setPitchFactor(double factor)
{
    if (!isUsableEventFactor(factor))
        return false;
    if (factor == 1.0)
        attributes().remove(kPitchKey);
    else
        attributes().setDouble(kPitchKey, factor);
    return true;
}

double MAudioEvent::getStretchFactor() const
{
    return storedEventFactor(getAttributes(), kStretchKey);
}

bool MAudioEvent::setStretchFactor(double factor)
{
    if (!isUsableEventFactor(factor))
        return false;
    if (factor == 1.0)
        attributes().remove(kStretchKey);
    else
        attributes().setDouble(kStretchKey, factor);
    return true;
}

void MAudioEvent::dropInvalidFactors()
{
    if (!getAttributes())
        return;
    for (uint32_t key : {kPitchKey, kStretchKey}) {
        double value = 0.0;
        if (getAttributes()->hasKey(key) && (!getAttributes()->getDouble(key, value) || !isUsableEventFactor(value)))
            attributes().remove(key);
    }
}

MAudioEvent* MAudioEvent::getCrossfadeNext() const
{
    const FIntIDAttributeList* list = getAttributes();
    return list ? castTo<MAudioEvent>(list->getObject(kNextKey, kClassName)) : nullptr;
}

void MAudioEvent::linkCrossfade(MAudioEvent* next)
{
    if (!next) {
        unbindNext();
        if (getAttributes())
            attributes().remove(kNextKey);
        return;
    }
    // The new next leaves any earlier partner first, so that no event is the next of two.
    if (MAudioEvent* earlier = next->m_previous; earlier && earlier != this)
        earlier->linkCrossfade(nullptr);
    const auto keep = Orvantide::IPtr<MAudioEvent>::share(next);
    attributes().setObject(kNextKey, next, 2, kAudioEventLinkFlags);
    bindNext(next);
}

double MAudioEvent::getCrossfadeOverlap() const
{
    MAudioEvent* next = getCrossfadeNext();
    return next ? m_start + m_length - next->getStart() : 0.0;
}

// ---- binary form

bool MAudioEvent::writeShortForm(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const int32_t handle = m_clip ? MArchiveModes::handleOf(m_clip) : 0;
    if (!stream || !stream->writeInt16(static_cast<int16_t>(getFlags() & typeFlags())) ||
        !stream->writeDouble(m_start) || !stream->writeDouble(m_length) || !stream->writeDouble(m_offset) ||
        !stream->writeInt64(handle)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const bool written = getAttributes() ? getAttributes()->write(archive) : stream->writeInt32(0);
    if (!written)
        archive.setError(FObjectArchiveBase::kStreamError);
    return written;
}

bool MAudioEvent::readShortForm(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int16_t flags = 0;
    double start = 0.0, length = 0.0, offset = 0.0;
    int64_t handle = 0;
    if (!stream || !stream->readInt16(flags) || !stream->readDouble(start) || !stream->readDouble(length) ||
        !stream->readDouble(offset) || !stream->readInt64(handle)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(start) || !std::isfinite(length) || !std::isfinite(offset)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // The number means something only as a handle of this very copy, and only for a clip.
    PAudioClip* clip = nullptr;
    if (handle != 0) {
        CmObject* object = (handle > 0 && handle <= INT32_MAX && MArchiveModes::isInProcessCopy())
                               ? MArchiveModes::objectOfHandle(static_cast<int32_t>(handle))
                               : nullptr;
        clip = castTo<PAudioClip>(object);
        if (!clip) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    addFlags(static_cast<uint16_t>(flags));
    m_start = start;
    m_length = length;
    m_offset = offset;
    (void)attach(clip);
    return attributes().read(archive);
}

bool MAudioEvent::writeObject(FObjectArchiveBase& archive)
{
    if (m_audioFlags != 0)
        attributes().setInt64(kFlagsKey, m_audioFlags);
    const bool shortForm = MArchiveModes::isInProcessCopy();
    const bool head = shortForm ? writeShortForm(archive) : MEvent::writeObject(archive);
    if (getAttributes())
        attributes().remove(kFlagsKey);
    if (!head)
        return false;
    FStream* stream = archive.getStream();
    if (!stream->writeInt32(m_priority) || !archive.writeObject(m_fadeIn.get()) || !archive.writeObject(m_fadeOut.get()) ||
        !stream->writeDouble(m_snapPoint) ||
        !stream->writeStringWithLength(m_description.empty() ? nullptr : m_description.c_str()) ||
        !stream->writeInt32(m_verticalPosition) || !stream->writeFloat(m_volume) || !stream->writeInt32(0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MAudioEvent::readObject(FObjectArchiveBase& archive)
{
    const bool head = MArchiveModes::isInProcessCopy() ? readShortForm(archive) : MEvent::readObject(archive);
    if (!head)
        return false;
    if (getAttributes()) {
        int64_t flags = 0;
        if (getAttributes()->getInt64(kFlagsKey, flags))
            m_audioFlags = static_cast<uint16_t>(flags);
        attributes().remove(kFlagsKey);
    }
    dropInvalidFactors();
    FStream* stream = archive.getStream();
    int32_t priority = 0;
    if (!stream->readInt32(priority)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    auto fadeIn = castTo<MFadeIn>(archive.readObject(MFadeIn::kClassName));
    auto fadeOut = castTo<MFadeOut>(archive.readObject(MFadeOut::kClassName));
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    m_fadeIn = std::move(fadeIn);
    m_fadeOut = std::move(fadeOut);
    if (archive.getClassVersion(kClassName) >= 3) {
        bindNext(getCrossfadeNext());
    } else {
        auto crossfade = castTo<MCrossFade>(archive.readObject(MCrossFade::kClassName));
        if (archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        if (MAudioEvent* linked = crossfade ? castTo<MAudioEvent>(crossfade->getLinkedEvent()) : nullptr) {
            linkCrossfade(linked);
            if (!m_fadeOut)
                m_fadeOut = Orvantide::IPtr<MFadeOut>::adopt(new MFadeOut);
            m_fadeOut->setCurve(crossfade->takeLeftCurve().take());
            if (!linked->m_fadeIn)
                linked->m_fadeIn = Orvantide::IPtr<MFadeIn>::adopt(new MFadeIn);
            linked->m_fadeIn->setCurve(crossfade->takeRightCurve().take());
        }
    }
    double snap = 0.0;
    int32_t vertical = 0;
    if (!stream->readDouble(snap)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    std::string description;
    if (!readAudioEventDescription(archive, *stream, description) || !stream->readInt32(vertical)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    float volume = m_volume;
    if (archive.getVersion() > 0) {
        int32_t spare = 0;
        if (!stream->readFloat(volume) || !stream->readInt32(spare)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
    }
    if (!std::isfinite(snap) || !std::isfinite(volume) || volume < 0.0f) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_priority = priority;
    m_snapPoint = snap;
    m_description = std::move(description);
    m_verticalPosition = vertical;
    m_volume = volume;
    if (archive.getVersion() < 2)
        if (PAudioClip* clip = getClip())
            clip->addFlags(PAudioClip::kChangeAdjustDomain);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

// ---- attribute form

bool MAudioEvent::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Start", m_start);
    attributes.setDouble("Length", m_length);
    if (m_offset != 0.0)
        attributes.setDouble("Offset", m_offset);
    if (m_snapPoint != 0.0)
        attributes.setDouble("SnapPoint", m_snapPoint);
    attributes.setInt64("Priority", m_priority);
    if (m_verticalPosition != 0)
        attributes.setInt64("Vertical", m_verticalPosition);
    if (m_volume != 1.0f)
        attributes.setDouble("Volume", m_volume);
    if (!m_description.empty())
        attributes.setText("Description", m_description.c_str());
    if (m_clip)
        attributes.setObject("AudioClip", Orvantide::IPtr<CmObject>::share(m_clip));
    if (const uint16_t flags = getFlags() & typeFlags())
        attributes.setInt64("Flags", flags);
    if (m_audioFlags != 0)
        attributes.setInt64("AudioEventFlags", m_audioFlags);
    if (m_fadeIn)
        attributes.setObject("FadeIn", m_fadeIn);
    if (m_fadeOut)
        attributes.setObject("FadeOut", m_fadeOut);
    if (getAttributes())
        attributes.storeIdAttributes(*getAttributes());
    return true;
}

bool MAudioEvent::restoreAttributes(FAttributes& attributes)
{
    Orvantide::IPtr<PAudioClip> clip;
    if (attributes.contains("AudioClip")) {
        clip = castTo<PAudioClip>(attributes.getObject("AudioClip", PAudioClip::kClassName));
        if (!clip)
            return false; // another class under the clip's key: nothing of the event changes
    }
    double value = 0.0;
    if (attributes.getDouble("Start", value) && std::isfinite(value))
        m_start = value;
    if (attributes.getDouble("Length", value) && std::isfinite(value))
        m_length = value;
    m_offset = attributes.getDouble("Offset", value) && std::isfinite(value) ? value : 0.0;
    m_snapPoint = attributes.getDouble("SnapPoint", value) && std::isfinite(value) ? value : 0.0;
    int32_t number = 0;
    if (attributes.getInt32("Priority", number))
        m_priority = number;
    m_verticalPosition = attributes.getInt32("Vertical", number) ? number : 0;
    float volume = 1.0f;
    m_volume = attributes.getFloat("Volume", volume) && std::isfinite(volume) && volume >= 0.0f ? volume : 1.0f;
    const char* description = attributes.getText("Description");
    m_description = description ? description : "";
    uint16_t audioFlags = 0;
    if (attributes.getInt16("AudioEventFlags", audioFlags))
        m_audioFlags = audioFlags;
    int64_t flags = 0;
    if (attributes.getInt64("Flags", flags))
        addFlags(static_cast<uint16_t>(flags) & typeFlags());
    if (clip)
        (void)attach(clip.get());
    m_fadeIn = castTo<MFadeIn>(attributes.getObject("FadeIn", MFadeIn::kClassName));
    m_fadeOut = castTo<MFadeOut>(attributes.getObject("FadeOut", MFadeOut::kClassName));
    (void)attributes.restoreIdAttributes(this->attributes(), nullptr, true);
    dropInvalidFactors();
    bindNext(getCrossfadeNext());
    return true;
}
