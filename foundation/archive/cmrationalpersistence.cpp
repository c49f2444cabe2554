// The stored forms of CmRational: the 64-bit attributes "Numerator" and "Denominator", or both
// as 64-bit integers in a binary archive.

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmrational.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_PERSISTENT(CmRational)

bool CmRational::storeAttributes(FAttributes& attributes)
{
    const bool numerator = attributes.setInt64("Numerator", m_numerator);
    const bool denominator = attributes.setInt64("Denominator", m_denominator);
    return numerator && denominator;
}

bool CmRational::restoreAttributes(FAttributes& attributes)
{
    if (!attributes.getInt64("Numerator", m_numerator))
        return false;
    return attributes.getInt64("Denominator", m_denominator);
}

// Binary archives keep both fields too, so a fraction stored there is not lost.
bool CmRational::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt64(m_numerator) && stream->writeInt64(m_denominator);
}

bool CmRational::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int64_t numerator = 0, denominator = 0;
    if (!stream || !stream->readInt64(numerator) || !stream->readInt64(denominator))
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    return true;
}
