#include "studio/automation/mautomationnode.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MAutomationNode, 0)
CM_REGISTER_PERSISTENT(MAutomationNode)

bool MAutomationNode::setExpanded(bool on)
{
    if (on == m_expanded)
        return false;
    m_expanded = on;
    return true;
}

bool MAutomationNode::writeObject(FObjectArchiveBase& archive)
{
    if (!MListNode::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_displayFlags) || !stream->writeInt8(m_expanded ? 1 : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MAutomationNode::readObject(FObjectArchiveBase& archive)
{
    if (!MListNode::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t flags = -1;
    uint8_t expanded = 0;
    if (!stream || !stream->readInt32(flags) || !stream->readUInt8(expanded)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_displayFlags = flags;
    m_expanded = expanded != 0;
    return true;
}

bool MAutomationNode::storeAttributes(FAttributes& attributes)
{
    if (!MListNode::storeAttributes(attributes))
        return false;
    if (m_displayFlags != -1)
        (void)attributes.setInt64("Display Flags", m_displayFlags);
    if (m_expanded)
        (void)attributes.setInt64("Expanded", 1);
    return true;
}

bool MAutomationNode::restoreAttributes(FAttributes& attributes)
{
    const bool ok = MListNode::restoreAttributes(attributes);
    int32_t flags = -1;
    m_displayFlags = attributes.getInt32("Display Flags", flags) ? flags : -1;
    bool expanded = false;
    m_expanded = attributes.getBool("Expanded", expanded) && expanded;
    return ok;
}
