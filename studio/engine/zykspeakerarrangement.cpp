#include "studio/engine/zykspeakerarrangement.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(ZYKSpeakerArrangement, 1)

namespace {

// The first character of a translated name, or the whole name when the language writes with
// multi-byte characters (its first byte lies outside ASCII).
std::string zykSpeakerShortName(const char* translated)
{
    if (!translated || !*translated)
        return {};
    if (static_cast<unsigned char>(translated[0]) >= 0x80)
        return translated;
    return std::string(1, translated[0]);
}

} // namespace

ZYKSpeakerArrangement::ZYKSpeakerArrangement()
{
    for (int32_t i = 0; i < kMaxSpeakers; ++i) {
        m_speakers[size_t(i)] = std::make_unique<ZYKSpeakerProperties>();
        m_speakers[size_t(i)]->setIndex(i);
    }
    const char* left = translateText("Left");
    const char* right = translateText("Right");
    m_speakers[0]->setName(left);
    m_speakers[0]->setShortName(zykSpeakerShortName(left).c_str());
    m_speakers[0]->setAzimuth(120.0f, false);
    m_speakers[1]->setName(right);
    m_speakers[1]->setShortName(zykSpeakerShortName(right).c_str());
    m_speakers[1]->setAzimuth(60.0f, false);
}

ZYKSpeakerArrangement::ZYKSpeakerArrangement(const ZYKSpeakerArrangement& other)
    : CmObject(other), m_name(other.m_name), m_type(other.m_type), m_count(other.m_count)
{
    for (int32_t i = 0; i < kMaxSpeakers; ++i) {
        m_speakers[size_t(i)] = std::make_unique<ZYKSpeakerProperties>();
        if (i < m_count)
            *m_speakers[size_t(i)] = *other.m_speakers[size_t(i)];
        m_speakers[size_t(i)]->setIndex(i);
    }
}

void ZYKSpeakerArrangement::setCount(int32_t count)
{
    m_count = std::clamp(count, 0, kMaxSpeakers);
}

ZYKSpeakerProperties* ZYKSpeakerArrangement::getSpeaker(int32_t index) const
{
    return index >= 0 && index < kMaxSpeakers ? m_speakers[size_t(index)].get() : nullptr;
}

int32_t ZYKSpeakerArrangement::classifyAzimuth(float azimuthValue, int32_t taken)
{
    const double a = azimuthValue;
    auto free = [taken](int32_t bit) { return (taken & bit) == 0; };
    if (std::fabs(a - 90.0) < 4.0 && free(kCentre))
        return kCentre;
    if ((std::fabs(a + 90.0) < 4.0 || std::fabs(a - 270.0) < 4.0) && free(kSurroundCentre))
        return kSurroundCentre;
    if (a >= -10.0 && a <= 30.0 && free(kSideRight))
        return kSideRight;
    if (((a >= 150.0 && a <= 180.0) || (a >= -180.0 && a <= -170.0)) && free(kSideLeft))
        return kSideLeft;
    if (a > -90.0 && a < 0.0)
        return kRightSurround;
    if (a > 180.0 && a < 270.0)
        return kLeftSurround;
    if (a >= 60.1 && a < 90.0 && free(kRightOfCentre))
        return kRightOfCentre;
    if (a > 90.0 && a <= 119.9 && free(kLeftOfCentre))
        return kLeftOfCentre;
    if (a > 10.0 && a < 90.0)
        return kRight;
    if (a > 90.0 && a <= 170.0)
        return kLeft;
    if (a >= 360.0)
        return kLowFrequencyEffects;
    return 0;   // also for an azimuth that is not a number: every comparison above is false
}

int32_t ZYKSpeakerArrangement::classifySpeakers(int32_t* mask, int32_t* order) const
{
    std::array<int32_t, kMaxSpeakers> bits{};
    int32_t taken = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        bits[size_t(i)] = classifyAzimuth(m_speakers[size_t(i)]->getAzimuth(false), taken);
        taken |= bits[size_t(i)];
    }
    if (order) {
        for (int32_t i = 0; i < kMaxSpeakers; ++i)
            order[i] = i;
        for (int32_t i = 0; i < m_count; ++i) {
            // Equal bits (speakers that took none, or surrounds) keep their slot order.
            int32_t rank = 0;
            for (int32_t j = 0; j < m_count; ++j)
                if (bits[size_t(j)] < bits[size_t(i)] || (bits[size_t(j)] == bits[size_t(i)] && j < i))
                    ++rank;
            order[rank] = i;
        }
    }
    if (mask)
        *mask = taken;
    return taken;
}

bool ZYKSpeakerArrangement::isEqual(const CmObject* other) const
{
    if (!other || !other->isA(kClassName))
        return false;
    const auto* o = static_cast<const ZYKSpeakerArrangement*>(other);
    if (m_name != o->m_name || m_count != o->m_count)
        return false;
    for (int32_t i = 0; i < m_count; ++i)
        if (!m_speakers[size_t(i)]->isEqual(o->m_speakers[size_t(i)].get()))
            return false;
    return true;
}

bool ZYKSpeakerArrangement::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    std::unique_ptr<char[]> name = stream ? stream->readStringWithLength() : nullptr;
    int32_t type = 0;
    int32_t count = 0;
    if (!name || !stream->readInt32(type) || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (count < 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Every speaker takes at least 20 bytes: a count the record cannot hold is refused before reading.
    if (int64_t(count) * 20 > archive.getBytesLeft() && archive.getBytesLeft() > 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_name = name.get();
    m_type = type;
    m_count = std::min(count, kMaxSpeakers);
    ZYKSpeakerProperties scratch;
    for (int32_t i = 0; i < count; ++i) {
        ZYKSpeakerProperties& target = i < kMaxSpeakers ? *m_speakers[size_t(i)] : scratch;
        if (!target.readObject(archive))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool ZYKSpeakerArrangement::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringWithLength(m_name.c_str()) || !stream->writeInt32(m_type) ||
        !stream->writeInt32(m_count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (int32_t i = 0; i < m_count; ++i)
        if (!m_speakers[size_t(i)]->writeObject(archive))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}
