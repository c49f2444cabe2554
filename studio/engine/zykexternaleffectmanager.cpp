#include "studio/engine/zykexternaleffectmanager.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(ZykExternalEffectManager, 1)

bool ZykExternalEffectManager::readEffectCount(FStream& stream)
{
    int32_t count = 0;
    return stream.readInt32(count) && count < 1;
}

bool ZykExternalEffectManager::skipEffectBlock(FStream& stream)
{
    int32_t unused = 0;
    int32_t length = 0;
    if (!stream.readInt32(unused) || !stream.readInt32(length))
        return false;
    if (length < 0)
        return false;
    const int64_t here = stream.tell();
    const int64_t end = stream.seek(0, FEndianStream::kSeekEnd);
    if (here < 0 || end < 0 || int64_t(length) > end - here) {
        (void)stream.seek(here, FEndianStream::kSeekSet);
        return false;
    }
    return stream.seek(here + length, FEndianStream::kSeekSet) == here + length;
}
