// The stored form of CmArray: its growth step, then the container's record.

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmarray.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(CmArray)

bool CmArray::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt32(m_growStep) && CmContainer::writeObject(archive);
}

bool CmArray::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t step = 0;
    if (!stream || !stream->readInt32(step))
        return false;
    // The step sizes a later allocation: one from a file must not ask for gigabytes at the first add.
    if (step > kMaxStoredGrowStep) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    setGrowStep(step);
    // The elements read must find room even in an array stored with step 0.
    const int32_t savedStep = m_growStep;
    if (m_growStep == 0)
        m_growStep = 10;
    const bool ok = CmContainer::readObject(archive);
    m_growStep = savedStep;
    return ok;
}
