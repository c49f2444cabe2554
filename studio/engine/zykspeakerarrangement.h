#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object/cmobject.h"
#include "studio/engine/zykspeakerproperties.h"

// A channel layout as the engine stores it: a named list of up to 32 speakers with their positions.
// From the azimuths it derives the standard positions it covers (a mask of the position bits below)
// and the channel order that sorts the speakers by position. Not the data model's
// ASpeakerArrangement. Persistent (created by class name). One thread at a time.
class ZYKSpeakerArrangement : public CmObject {
    CM_DECLARE_CLASS(ZYKSpeakerArrangement, CmObject)
public:
    static constexpr int32_t kMaxSpeakers = 32;
    enum Position : int32_t {
        kLeft = 1,
        kRight = 2,
        kCentre = 4,
        kLowFrequencyEffects = 8,
        kLeftSurround = 16,
        kRightSurround = 32,
        kLeftOfCentre = 64,
        kRightOfCentre = 128,
        kSurroundCentre = 256,
        kSideLeft = 512,
        kSideRight = 1024,
    };

    // Stereo: "Left" at 120 degrees and "Right" at 60.
    ZYKSpeakerArrangement();
    ZYKSpeakerArrangement(const ZYKSpeakerArrangement& other);
    ZYKSpeakerArrangement& operator=(const ZYKSpeakerArrangement&) = delete;

    void setName(const char* name) { m_name = name ? name : ""; }
    const char* getName() const { return m_name.c_str(); }
    void setType(int32_t type) { m_type = type; }
    int32_t getType() const { return m_type; }
    // Clamped to 0 to 32.
    void setCount(int32_t count);
    int32_t getCount() const { return m_count; }
    // Null outside 0 to 31.
    ZYKSpeakerProperties* getSpeaker(int32_t index) const;

    // The position bit one speaker at this azimuth takes, given the bits taken already (0: none).
    static int32_t classifyAzimuth(float azimuth, int32_t taken);
    // The mask of the speakers in use; with order, order[rank] = the slot of the speaker with the
    // rank-th smallest bit (order must hold 32 entries).
    int32_t classifySpeakers(int32_t* mask, int32_t* order) const;

    bool isEqual(const CmObject* other) const override;
    // Name, type, count, then the speakers in use. A stored count above 32 reads the first 32
    // speakers and steps over the rest; a negative one is refused.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    std::string m_name;
    int32_t m_type = 0;
    int32_t m_count = 2;
    std::array<std::unique_ptr<ZYKSpeakerProperties>, kMaxSpeakers> m_speakers;
};
