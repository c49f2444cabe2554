// The stored form of CmString: its text as a counted string, or the attribute "s".

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fstream.h"

// Attributes archive their owned texts as CmString objects, so files may create one.
CM_REGISTER_PERSISTENT(CmString)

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
    return attributes.setBorrowedText("s", getText());
}

bool CmString::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getText("s");
    if (!text)
        return false;
    assign(text);
    return true;
}
