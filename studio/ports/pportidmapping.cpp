#include "studio/ports/pportidmapping.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(PPortIDMapping)

bool PPortIDMapping::storeAttributes(FAttributes& attributes)
{
    attributes.setString("SourceID", m_source);
    attributes.setString("DestID", m_destination);
    return true;
}

bool PPortIDMapping::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.contains("SourceID") || !attributes.contains("DestID"))
        return false;
    m_source = attributes.getText("SourceID");
    m_destination = attributes.getText("DestID");
    return true;
}
