#include "studio/engine/zykspeakerproperties.h"

#include <cmath>
#include <memory>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(ZYKSpeakerProperties, 1)

namespace {
constexpr double kZykSpeakerPi = 3.14159265358979323846;
} // namespace

ZYKSpeakerProperties::ZYKSpeakerProperties(const ZYKSpeakerProperties& other) : CmObject(other)
{
    *this = other;
}

ZYKSpeakerProperties& ZYKSpeakerProperties::operator=(const ZYKSpeakerProperties& other)
{
    m_name = other.m_name;
    m_shortName = other.m_shortName;
    setAzimuth(other.m_azimuth, false);
    m_elevation = other.m_elevation;
    m_distance = other.m_distance;
    m_index = other.m_index;
    return *this;
}

void ZYKSpeakerProperties::setAzimuth(float value, bool radians)
{
    if (radians) {
        m_azimuth = float(double(value) * 180.0 / kZykSpeakerPi);
        return;
    }
    // Only finite values are normalised: a loop over an infinite or NaN value would never end.
    if (std::isfinite(value) && value < 1000.0f) {
        value = std::fmod(value, 360.0f);
        while (value > 270.0f)
            value -= 360.0f;
        while (value <= -90.0f)
            value += 360.0f;
    }
    m_azimuth = value;
}

float ZYKSpeakerProperties::getAzimuth(bool radians) const
{
    return radians ? float(double(m_azimuth) * kZykSpeakerPi / 180.0) : m_azimuth;
}

void ZYKSpeakerProperties::setElevation(float value, bool radians)
{
    m_elevation = radians ? float(double(value) * 180.0 / kZykSpeakerPi) : value;
}

float ZYKSpeakerProperties::getElevation(bool radians) const
{
    return radians ? float(double(m_elevation) * kZykSpeakerPi / 180.0) : m_elevation;
}

bool ZYKSpeakerProperties::isEqual(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return false;
    const auto* o = static_cast<const ZYKSpeakerProperties*>(other);
    return m_name == o->m_name && m_shortName == o->m_shortName && m_azimuth == o->m_azimuth &&
           m_elevation == o->m_elevation && m_distance == o->m_distance;
}

bool ZYKSpeakerProperties::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    std::unique_ptr<char[]> name = stream->readStringWithLength();
    std::unique_ptr<char[]> shortName = name ? stream->readStringWithLength() : nullptr;
    float azimuth = 0.0f, elevation = 0.0f, distance = 0.0f;
    if (!name || !shortName || !stream->readFloat(azimuth) || !stream->readFloat(elevation) ||
        !stream->readFloat(distance)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_name = name.get();
    m_shortName = shortName.get();
    setAzimuth(azimuth, false);
    m_elevation = elevation;
    m_distance = distance;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool ZYKSpeakerProperties::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringWithLength(m_name.c_str()) ||
        !stream->writeStringWithLength(m_shortName.c_str()) || !stream->writeFloat(m_azimuth) ||
        !stream->writeFloat(m_elevation) || !stream->writeFloat(m_distance)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}
