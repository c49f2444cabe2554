#pragma once

#include <cstdint>

#include "foundation/stream/fmemorystream.h"

// A node path in an older binary form, only ever read (readNodeIDPath): entries of a 32-bit "CONT"
// tag followed by a name (int32 length counting the terminator, then the bytes). Big-endian by
// default; data whose first tag reads reversed is read in the other order. One thread at a time.
class FNodeID : public FMemoryStream {
    CM_DECLARE_CLASS(FNodeID, FMemoryStream)
public:
    // The tag "CONT" built from its bytes, as read in the stream's order.
    static constexpr uint32_t kTag = (uint32_t('C') << 24) | (uint32_t('O') << 16) | (uint32_t('N') << 8) | uint32_t('T');
    static constexpr uint32_t kReversedTag =
        (uint32_t('T') << 24) | (uint32_t('N') << 16) | (uint32_t('O') << 8) | uint32_t('C');

    FNodeID() { setSwap(1); }
    FNodeID(const FNodeID& other) = default;

    // Equal byte counts and equal bytes.
    bool isEqual(const CmObject* other) const override;
};
