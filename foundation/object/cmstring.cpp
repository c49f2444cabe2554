#include "foundation/object/cmstring.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(CmString, 0)

bool CmString::isEqual(const CmObject* other) const
{
    if (other != nullptr && other->isA(kClassName))
        return compareString(*static_cast<const CmString*>(other), Orvantide::kCompareCaseSensitive) == 0;
    return CmObject::isEqual(other);
}

int32_t CmString::compare(const CmObject* other) const
{
    if (other != nullptr && other->isA(kClassName))
        return compareString(*static_cast<const CmString*>(other), Orvantide::kCompareCaseSensitive);
    return CmObject::compare(other);
}

int32_t CmString::hashCode(int32_t n) const
{
    if (n <= 0)
        return 0;
    int64_t h = 0;
    for (const char* p = getText(); *p != 0; ++p)
        h = (h * 64 + static_cast<unsigned char>(*p)) % n;
    return static_cast<int32_t>(h);
}

bool CmString::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && readFromStream(*stream);
}

bool CmString::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && writeToStream(*stream);
}

bool CmString::storeAttributes(FAttributes& attributes)
{
    return attributes.setText("s", getText(), false);
}

bool CmString::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getText("s");
    if (!text)
        return false;
    assign(text);
    return true;
}
