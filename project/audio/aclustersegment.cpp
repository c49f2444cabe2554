#include "project/audio/aclustersegment.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiopool.h"
#include "foundation/stream/fstream.h"
#include "studio/devices/audiostream.h"

CM_REGISTER_CLASS(AClusterSegment, 0)

void* AClusterSegment::operator new(std::size_t size)
{
    return audiopool::allocate<AClusterSegment, 512>(size);
}

void AClusterSegment::operator delete(void* element, std::size_t size)
{
    audiopool::release<AClusterSegment, 512>(element, size);
}
CM_REGISTER_PERSISTENT(AClusterSegment)

namespace {

// Silence reads no source, so its offset stays 0 whatever is cut off its front.
int64_t advancedOffset(const AClusterSegment& segment, int64_t frames)
{
    return segment.getStream() ? segment.getOffset() + frames : 0;
}

} // namespace

bool AClusterSegment::overlaps(const AClusterSegment& other) const
{
    return m_length > 0 && other.m_length > 0 && m_start <= other.getEnd() && other.m_start <= getEnd();
}

bool AClusterSegment::contains(const AClusterSegment& other) const
{
    return other.m_start >= m_start && other.getEnd() <= getEnd();
}

bool AClusterSegment::enclosedBy(const AClusterSegment& other) const
{
    return other.m_start < m_start && other.getEnd() > getEnd();
}

bool AClusterSegment::containsStartOf(const AClusterSegment& other) const
{
    return other.m_start >= m_start && other.m_start <= getEnd();
}

bool AClusterSegment::startsInside(const AClusterSegment& other) const
{
    return other.containsStartOf(*this);
}

bool AClusterSegment::precededBy(const AClusterSegment& other) const
{
    return other.m_start + other.m_length == m_start;
}

Orvantide::IPtr<AClusterSegment> AClusterSegment::headOf(const AClusterSegment& other) const
{
    return Orvantide::IPtr<AClusterSegment>::adopt(
        new AClusterSegment(other.getStream(), other.m_offset, other.m_start, m_start - other.m_start));
}

Orvantide::IPtr<AClusterSegment> AClusterSegment::tailOf(const AClusterSegment& other) const
{
    const int64_t skipped = getEnd() + 1 - other.m_start;
    return Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(
        other.getStream(), advancedOffset(other, skipped), getEnd() + 1, other.getEnd() - getEnd()));
}

void AClusterSegment::trimHeadOf(AClusterSegment& other) const
{
    const int64_t skipped = getEnd() + 1 - other.m_start;
    other.m_offset = advancedOffset(other, skipped);
    other.m_start += skipped;
    other.m_length -= skipped;
}

void AClusterSegment::trimTailOf(AClusterSegment& other) const
{
    other.m_length = m_start - other.m_start;
}

bool AClusterSegment::plausible(int64_t offset, int64_t length, int64_t start)
{
    return offset >= 0 && length >= 0 && start >= 0 && offset <= INT64_MAX - length &&
           start <= INT64_MAX - length;
}

bool AClusterSegment::readObject(FObjectArchiveBase& archive)
{
    auto stream = archive.readObject("AudioStream");
    FStream* in = archive.getStream();
    int64_t offset = 0, length = 0, start = 0;
    if (in == nullptr || !in->readInt64(offset) || !in->readInt64(length) || !in->readInt64(start)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!plausible(offset, length, start)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_stream = Orvantide::IPtr<AudioStream>::share(static_cast<AudioStream*>(stream.get()));
    m_offset = offset;
    m_length = length;
    m_start = start;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AClusterSegment::writeObject(FObjectArchiveBase& archive)
{
    FStream* out = archive.getStream();
    const bool ok = archive.writeObject(m_stream.get()) && out != nullptr && out->writeInt64(m_offset) &&
                    out->writeInt64(m_length) && out->writeInt64(m_start);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AClusterSegment::storeAttributes(FAttributes& attributes)
{
    if (m_stream)
        (void)attributes.setPlainObject("Stream", m_stream.get());
    (void)attributes.setInt64("Offset", m_offset);
    (void)attributes.setInt64("Length", m_length);
    (void)attributes.setInt64("Start", m_start);
    return true;
}

bool AClusterSegment::restoreAttributes(FAttributes& attributes)
{
    const auto stream = attributes.getObject("Stream", AudioStream::kClassName);
    if (attributes.contains("Stream") && !stream)
        return false; // something that is no stream
    int64_t offset = 0, length = 0, start = 0;
    if (!attributes.getInt64("Offset", offset) || !attributes.getInt64("Length", length) ||
        !attributes.getInt64("Start", start) || !plausible(offset, length, start))
        return false;
    m_stream = Orvantide::IPtr<AudioStream>::share(static_cast<AudioStream*>(stream.get()));
    m_offset = offset;
    m_length = length;
    m_start = start;
    return true;
}
