#pragma once

#include <cstdint>

#include "foundation/graphics/ufont.h"

// One font face the system offers: the face word (character set high, pitch and family low) and its
// name, kept by the font table. Equal to any font of the same face name; ordered by face name. Stored
// as the face word (32-bit) and the name (length-prefixed text). One thread at a time.
class UFontDesc : public UFont {
    CM_DECLARE_CLASS(UFontDesc, UFont)
public:
    UFontDesc() { setFace(0, ""); }
    UFontDesc(uint16_t faceWord, const char* name) { setFace(int16_t(faceWord), name ? name : ""); }
    UFontDesc(const UFontDesc& other) = default;
    UFontDesc& operator=(const UFontDesc& other) = default;
    ~UFontDesc() override = default;

    // Another UFont whose face name is byte for byte this one's.
    bool isEqual(const CmObject* other) const override;
    // The face names' byte order; -1 when the other is not a UFont.
    int32_t compare(const CmObject* other) const override;

    // The old notation face's name reads as its successor's.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
};
