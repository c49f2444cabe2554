#include "midi/events/mscaleevent.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "midi/scales/mscaleprocessor.h"

CM_REGISTER_CLASS(MScaleEvent, 0)
CM_REGISTER_PERSISTENT(MScaleEvent)

const char* MScaleEvent::getKindName() const
{
    return MScaleProcessor::scaleKeyOfMask(static_cast<uint32_t>(m_scaleMask));
}

const char* MScaleEvent::getName() const
{
    const char* key = getKindName();
    return key ? translateText(key) : nullptr;
}

bool MScaleEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MMidiEvent::writeObject(archive))
        return false;
    if (!archive.getStream()->writeInt32(m_scaleRoot) || !archive.getStream()->writeInt32(m_scaleMask)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MScaleEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MMidiEvent::readObject(archive))
        return false;
    int32_t root = 0, mask = 0;
    if (!archive.getStream()->readInt32(root) || !archive.getStream()->readInt32(mask)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_scaleRoot = root;
    m_scaleMask = mask;
    return true;
}

bool MScaleEvent::storeAttributes(FAttributes& attributes)
{
    if (!MMidiNote::storeAttributes(attributes))
        return false;
    attributes.setInt64("ScaleRoot", m_scaleRoot);
    attributes.setInt64("ScaleMask", static_cast<uint32_t>(m_scaleMask));
    return true;
}

bool MScaleEvent::restoreAttributes(FAttributes& attributes)
{
    int64_t root = m_scaleRoot, mask = static_cast<uint32_t>(m_scaleMask);
    if ((attributes.contains("ScaleRoot") && !attributes.getInt64("ScaleRoot", root)) ||
        (attributes.contains("ScaleMask") && !attributes.getInt64("ScaleMask", mask)))
        return false;
    if (!MMidiNote::restoreAttributes(attributes))
        return false;
    m_scaleRoot = static_cast<int32_t>(root);
    m_scaleMask = static_cast<int32_t>(static_cast<uint32_t>(mask));
    return true;
}
