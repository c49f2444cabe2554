// The stored forms every container shares: the ownership mode and the elements, in the binary
// archive and in attributes. The lists that add nothing to them are entered for reading here, where
// their records are read.

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(CmLinkedList)
CM_REGISTER_PERSISTENT(CmIDLinkedList)
CM_REGISTER_PERSISTENT(CmIDLink)

bool CmContainer::writeOwnership(FObjectArchiveBase& archive) const
{
    FStream* stream = archive.getStream();
    return stream && stream->writeUInt16(storedOwnership());
}

bool CmContainer::readOwnership(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t mode = 0;
    if (!stream || !stream->readUInt16(mode) || !setOwnership(mode)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    return true;
}

bool CmContainer::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeUInt16(storedOwnership()) || !stream->writeInt32(count()))
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (!archive.writeObject(iterator->next()))
            return false;
    return true;
}

bool CmContainer::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint16_t mode = 0;
    int32_t n = 0;
    if (!stream || !stream->readUInt16(mode) || !stream->readInt32(n))
        return false;
    // Every object takes at least one byte of input.
    if (mode > kCounted || n < 0 || n > archive.getBytesLeft() || (!isEmpty() && mode != m_ownership)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // The reference each read object comes with is the one modes 1 and 2 hold. Nothing else holds
    // what a file made, so a plain container read from one counts its elements.
    m_ownership = kPlain;
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        Orvantide::IPtr<CmObject> object = archive.readObject("CmObject");
        // The container's mode is plain here: on success the held reference becomes its own.
        ok = object && archive.getError() == FObjectArchiveBase::kNoError && add(object.get());
        if (ok)
            (void)object.take();
    }
    // Also after a failure: the elements read so far hold their references under this mode.
    m_ownership = mode == kPlain ? static_cast<uint16_t>(kCounted) : mode;
    m_storedPlain = mode == kPlain;
    return ok;
}

bool CmContainer::storeAttributes(FAttributes& attributes)
{
    if (storedOwnership() != kPlain && !attributes.setInt64("ownership", storedOwnership()))
        return false;
    auto iterator = newIterator();
    while (!iterator->isDone())
        if (!attributes.addPlainListObject("obj", iterator->next()))
            return false;
    return true;
}

bool CmContainer::restoreAttributes(FAttributes& attributes)
{
    int64_t mode = 0;
    if (attributes.contains("ownership") && !attributes.getInt64("ownership", mode))
        return false;
    if (mode < kPlain || mode > kCounted || (!isEmpty() && mode != m_ownership))
        return false;
    // The stored list may be the only holder of its objects and may go first: a plain container
    // restored from one counts its elements.
    const auto newMode = mode == kPlain ? static_cast<uint16_t>(kCounted) : static_cast<uint16_t>(mode);
    m_ownership = kPlain;
    while (Orvantide::IPtr<CmObject> object = attributes.getNextListObject("obj")) {
        // The list keeps its own reference; the one handed out here is the container's.
        if (add(object.get()))
            (void)object.take();
    }
    m_ownership = newMode;
    m_storedPlain = mode == kPlain;
    return true;
}
