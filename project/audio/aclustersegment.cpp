#include "project/audio/aclustersegment.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "studio/devices/audiostream.h"

CM_REGISTER_CLASS(AClusterSegment, 0)

bool AClusterSegment::readObject(FObjectArchiveBase& archive)
{
    // The one archive read of a segment's stream; the archive keeps the reference it hands out, the
    // cluster's substream list the one that keeps the stream alive.
    auto stream = archive.readObject("AudioStream");
    if (stream && archive.retainObject(stream.get()))
        (void)stream.take();
    FStream* in = archive.getStream();
    int64_t offset = 0, length = 0, start = 0;
    if (in == nullptr || !in->readInt64(offset) || !in->readInt64(length) || !in->readInt64(start)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (offset < 0 || length < 0 || start < 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_stream = static_cast<AudioStream*>(stream.get());
    m_offset = offset;
    m_length = length;
    m_start = start;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AClusterSegment::writeObject(FObjectArchiveBase& archive)
{
    FStream* out = archive.getStream();
    const bool ok = archive.writeObject(m_stream) && out != nullptr && out->writeInt64(m_offset) &&
                    out->writeInt64(m_length) && out->writeInt64(m_start);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return archive.getError() == FObjectArchiveBase::kNoError;
}
