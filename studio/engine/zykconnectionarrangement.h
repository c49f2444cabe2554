#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/engine/zykspeakerconnection.h"
#include "studio/ports/aspeakerarrangement.h"

// An operator's pin: its speaker arrangement and, per speaker at the same index, the connection to
// the peer at the other end of that speaker's wire. Speakers are found by type under the speaker
// comparison (0 equals 1, -k equals k). Configuration thread only.
class ZykConnectionArrangement : public CmObject {
    CM_DECLARE_CLASS(ZykConnectionArrangement, CmObject)
public:
    ZykConnectionArrangement() : m_arrangement(-1) {}
    ZykConnectionArrangement(const ZykConnectionArrangement& other);

    // Empties the pin, copies the speakers and gives each an unconnected connection.
    void setArrangement(const ASpeakerArrangement& arrangement);
    void clear();

    const ASpeakerArrangement& getArrangement() const { return m_arrangement; }
    int32_t getSpeakerCount() const { return static_cast<int32_t>(m_connections.size()); }
    // The speaker type at a position; ZykSpeakerConnection::kNoSpeaker outside the pin.
    int32_t speakerTypeAt(int32_t index) const;
    // The position of a speaker type, -1 when the pin lacks it.
    int32_t indexOf(int32_t speakerType) const;

    // Null outside the pin or for a speaker it lacks: callers treat that as unconnected.
    ZykSpeakerConnection* connectionAt(int32_t index);
    ZykSpeakerConnection* connectionFor(int32_t speakerType);
    // False when the pin lacks the speaker.
    bool setConnection(int32_t speakerType, ZykOperator* peer, int32_t peerPin, int32_t peerSpeaker);

private:
    ASpeakerArrangement m_arrangement;
    std::vector<ZykSpeakerConnection> m_connections;
};
