// The stored form of CmUID: 32 hex digits as a counted string, or the attribute "GUID".

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(CmUID)

bool CmUID::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    Orvantide::String text;
    if (stream && text.readFromStream(*stream))
        fromHexText(text.getText());
    return true;
}

bool CmUID::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    char digits[kHexTextSize];
    toHexText(digits);
    return stream && Orvantide::String(digits).writeToStream(*stream);
}

bool CmUID::storeAttributes(FAttributes& attributes)
{
    char digits[FUID::kStringSize];
    m_uid.toString(digits);
    return attributes.setText("GUID", digits);
}

bool CmUID::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getText("GUID");
    return m_uid.fromString(text ? text : "");
}
