#include "foundation/graphics/ufontdesc.h"

#include <cstring>
#include <strings.h>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UFontDesc, 0)
CM_REGISTER_PERSISTENT(UFontDesc)

namespace {

const char* faceOf(const CmObject* other)
{
    if (!other || !other->isA("UFont"))
        return nullptr;
    const char* face = static_cast<const UFont*>(other)->getFaceName();
    return face ? face : "";
}

} // namespace

bool UFontDesc::isEqual(const CmObject* other) const
{
    const char* face = faceOf(other);
    return face && std::strcmp(face, getFaceName()) == 0;
}

int32_t UFontDesc::compare(const CmObject* other) const
{
    const char* face = faceOf(other);
    if (!face)
        return -1;
    const int result = std::strcmp(getFaceName(), face);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool UFontDesc::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const char* face = getFaceName();
    if (!stream || !stream->writeInt32(int32_t(uint16_t(getFaceCode())))
        || !stream->writeStringWithLength(face && *face ? face : nullptr)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UFontDesc::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t word = 0;
    if (!stream || !stream->readInt32(word)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // A stored length of 0 is no name; anything else must arrive whole.
    const int64_t before = stream->tell();
    int32_t length = 0;
    if (!stream->readInt32(length)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::unique_ptr<char[]> name;
    if (length != 0) {
        if (stream->seek(before, FStream::kSeekSet) != before || !(name = stream->readStringWithLength())) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
    }
    const char* text = name ? name.get() : "";
    if (strcasecmp(text, "Orvantide Notation") == 0)
        text = "Orvantide Vemli Legacy";
    setFace(int16_t(uint16_t(word & 0xFFFF)), text);
    return archive.getError() == FObjectArchiveBase::kNoError;
}
