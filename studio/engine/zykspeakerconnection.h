#pragma once

#include <climits>
#include <cstdint>

#include "foundation/object/cmobject.h"

class ZykOperator;

// One end of a wire between two operators' pins, held by the pin of the other end: the peer
// operator, the peer's pin and the peer's speaker type. A plain value; the operators keep both ends
// consistent. Configuration thread only (the engine is suspended while wires change).
class ZykSpeakerConnection : public CmObject {
    CM_DECLARE_CLASS(ZykSpeakerConnection, CmObject)
public:
    // The speaker type of an unconnected end.
    static constexpr int32_t kNoSpeaker = INT32_MAX;

    ZykSpeakerConnection() = default;
    ZykSpeakerConnection(const ZykSpeakerConnection& other) = default;
    ZykSpeakerConnection& operator=(const ZykSpeakerConnection& other) = default;

    ZykOperator* getPeer() const { return m_peer; }
    int32_t getPeerPin() const { return m_peerPin; }
    int32_t getPeerSpeaker() const { return m_peerSpeaker; }
    bool isConnected() const { return m_peer != nullptr; }

    void set(ZykOperator* peer, int32_t peerPin, int32_t peerSpeaker)
    {
        m_peer = peer;
        m_peerPin = peerPin;
        m_peerSpeaker = peerSpeaker;
    }
    void reset() { set(nullptr, 0, kNoSpeaker); }

private:
    ZykOperator* m_peer = nullptr;
    int32_t m_peerPin = 0;
    int32_t m_peerSpeaker = kNoSpeaker;
};
