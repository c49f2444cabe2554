#pragma once

#include "project/mlistnode.h"

class MSignatureTrackNode;

// An accessor of a signature node. Inserts keep the position order and, like removes, move the later
// signatures so that they stay at their bars; opened for writing, its release
// publishes the new map while it still holds the lock.
class MSignatureTrackAccessor : public MListAccessor {
    CM_DECLARE_CLASS(MSignatureTrackAccessor, MListAccessor)
public:
    MSignatureTrackAccessor() = default;
    MSignatureTrackAccessor(MSignatureTrackNode* node, MLockMode mode);
    MSignatureTrackAccessor(const MSignatureTrackAccessor& other);
    ~MSignatureTrackAccessor() override;

    // After every signature at or before the event's position; adopts the caller's reference.
    bool insert(MEvent* event) override;
    bool remove(MEvent* event) override;
    bool removeCurrent() override;

private:
    MSignatureTrackNode* m_signatureNode = nullptr; // for writers; the base holds the reference
};
