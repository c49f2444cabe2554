#include "studio/engine/zykconnectionarrangement.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykSpeakerConnection, 1)
CM_REGISTER_CLASS(ZykConnectionArrangement, 1)

ZykConnectionArrangement::ZykConnectionArrangement(const ZykConnectionArrangement& other)
    : CmObject(other), m_arrangement(other.m_arrangement), m_connections(other.m_connections)
{
}

void ZykConnectionArrangement::setArrangement(const ASpeakerArrangement& arrangement)
{
    clear();
    m_arrangement.assign(arrangement);
    m_connections.assign(static_cast<size_t>(m_arrangement.getSpeakerCount()), ZykSpeakerConnection());
}

void ZykConnectionArrangement::clear()
{
    m_arrangement.clearSpeakers();
    m_connections.clear();
}

int32_t ZykConnectionArrangement::speakerTypeAt(int32_t index) const
{
    const ASpeakerProperty* speaker = m_arrangement.getSpeaker(index);
    return speaker ? speaker->getType() : ZykSpeakerConnection::kNoSpeaker;
}

int32_t ZykConnectionArrangement::indexOf(int32_t speakerType) const
{
    if (speakerType == ZykSpeakerConnection::kNoSpeaker)
        return -1;
    return m_arrangement.indexOfSpeaker(speakerType);
}

ZykSpeakerConnection* ZykConnectionArrangement::connectionAt(int32_t index)
{
    if (index < 0 || index >= getSpeakerCount())
        return nullptr;
    return &m_connections[static_cast<size_t>(index)];
}

ZykSpeakerConnection* ZykConnectionArrangement::connectionFor(int32_t speakerType)
{
    return connectionAt(indexOf(speakerType));
}

bool ZykConnectionArrangement::setConnection(int32_t speakerType, ZykOperator* peer, int32_t peerPin,
                                             int32_t peerSpeaker)
{
    ZykSpeakerConnection* connection = connectionFor(speakerType);
    if (!connection)
        return false;
    connection->set(peer, peerPin, peerSpeaker);
    return true;
}
