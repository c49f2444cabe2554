#include "foundation/graphics/upoint.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UPoint, 0)
CM_REGISTER_PERSISTENT(UPoint)

bool UPoint::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(x) || !stream->writeInt32(y)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UPoint::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t px = 0, py = 0;
    if (!stream || !stream->readInt32(px) || !stream->readInt32(py)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    x = px;
    y = py;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UPoint::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("H", x) && attributes.setInt64("V", y);
}

bool UPoint::restoreAttributes(FAttributes& attributes)
{
    int32_t value = 0;
    if (attributes.getInt32("H", value))
        x = value;
    if (attributes.getInt32("V", value))
        y = value;
    return true;
}
