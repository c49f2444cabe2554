#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// One speaker of an arrangement, by type: 0 mono, 1 front left ... 19 second subbass, negative
// types unnamed channels. Comparisons use the normalised type (0 counts as 1, -k as k), so mono
// and front left take the same place. A value object; one thread at a time.
class ASpeakerProperty : public CmObject {
    CM_DECLARE_CLASS(ASpeakerProperty, CmObject)
public:
    static constexpr int32_t kLastNamedType = 19;

    explicit ASpeakerProperty(int32_t type = 0) : m_type(type) {}
    ASpeakerProperty(const ASpeakerProperty& other) = default;

    int32_t getType() const { return m_type; }
    void setType(int32_t type) { m_type = type; }

    static int64_t normalise(int32_t type);
    // The WAVE extensible channel-mask bit; 0x7FFC0000 for a type without one.
    static uint32_t channelMaskBit(int32_t type);
    // 2 after 0, 0 after INT32_MAX, k - 1 after a negative k, otherwise k + 1.
    static int32_t nextType(int32_t type);
    // "speaker:front:left" and so on; null outside 0 to 19.
    static const char* valueName(int32_t type);
    static bool isFront(int32_t type);
    static bool isRear(int32_t type);

    // The speaker code's names: "L", "Left" (translated; codes 0 to 3 keep their short names as
    // they are), "U3" for the unnamed channel -3, "XXX" for a code without a name.
    std::string getShortName() const;
    std::string getLongName() const;
    // The long name, "Undefined" for INT32_MAX, null for any other code.
    const char* getDisplayName() const;
    // The name files store ("left surround"), null for a code without one.
    const char* getStoredName() const;
    // Sets the code of the stored name, compared without regard to case; false (unchanged) when none.
    bool setFromStoredName(const char* name);
    // 2 for mono, 0 for undefined, code - 1 for unnamed channels, code + 1 otherwise.
    int32_t arrangementRank() const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    int32_t m_type;
};
