#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// One speaker as the engine stores it: a name, a short name and a position. The azimuth is in
// degrees, 90 straight ahead and larger values turning left; set in degrees below 1000 it is
// normalised into (-90, 270]; 1000 and above (speakers without a direction) and values that are not
// numbers are kept as given. The index is the speaker's slot in its arrangement (-1 outside one).
// Persistent (created by class name). One thread at a time.
class ZYKSpeakerProperties : public CmObject {
    CM_DECLARE_CLASS(ZYKSpeakerProperties, CmObject)
public:
    ZYKSpeakerProperties() = default;
    ZYKSpeakerProperties(const ZYKSpeakerProperties& other);
    ZYKSpeakerProperties& operator=(const ZYKSpeakerProperties& other);

    void setAzimuth(float value, bool radians);
    float getAzimuth(bool radians) const;
    void setElevation(float value, bool radians);
    float getElevation(bool radians) const;
    void setDistance(float distance) { m_distance = distance; }
    float getDistance() const { return m_distance; }
    void setName(const char* name) { m_name = name ? name : ""; }
    const char* getName() const { return m_name.c_str(); }
    void setShortName(const char* name) { m_shortName = name ? name : ""; }
    const char* getShortName() const { return m_shortName.c_str(); }
    void setIndex(int32_t index) { m_index = index; }
    int32_t getIndex() const { return m_index; }

    // Names, short names, azimuth, elevation and distance; the index is not compared.
    bool isEqual(const CmObject* other) const override;
    // Name, short name, then azimuth, elevation and distance as 32-bit floats.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    std::string m_name;
    std::string m_shortName;
    float m_azimuth = 90.0f;
    float m_elevation = 0.0f;
    float m_distance = 1.0f;
    int32_t m_index = -1;
};
