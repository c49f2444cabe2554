#include "project/mprojectsetup.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(PArrangeSetup, 2)
CM_REGISTER_PERSISTENT(PArrangeSetup)

namespace {

constexpr double kDefaultLength = 600.0;

int32_t checkedSampleSize(int32_t bits)
{
    return bits == 16 || bits == 24 ? bits : 24;
}

// A nested time in seconds; absent or unreadable gives 0.
double secondsOf(const FAttributes& attributes, const char* key)
{
    TTime time(gSecondsDomain, 0.0);
    if (!attributes.contains(key) || !attributes.restoreObject(key, &time))
        return 0.0;
    const double seconds = time.getSeconds();
    return std::isfinite(seconds) ? seconds : 0.0;
}

} // namespace

PArrangeSetup::PArrangeSetup(bool readDefaultsToo)
    : m_start(gSecondsDomain, 0.0), m_length(gSecondsDomain, kDefaultLength), m_displayOffset(gSecondsDomain, 0.0)
{
    if (readDefaultsToo)
        readDefaults();
}

PArrangeSetup::PArrangeSetup(const PArrangeSetup& other)
    : CmObject(other),
      m_start(other.m_start),
      m_length(other.m_length),
      m_frameType(other.m_frameType),
      m_timeType(other.m_timeType),
      m_displayOffset(other.m_displayOffset),
      m_barOffset(other.m_barOffset),
      m_sampleRate(other.m_sampleRate),
      m_pullFactor(other.m_pullFactor),
      m_sampleSize(other.m_sampleSize),
      m_panLaw(other.m_panLaw),
      m_recordFileType(other.m_recordFileType)
{
}

float PArrangeSetup::checkedSampleRate(double rate)
{
    // Written so that NaN fails the test.
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate))
        return kDefaultSampleRate;
    return static_cast<float>(rate);
}

int32_t PArrangeSetup::rateIndexOf(float rate)
{
    for (int32_t i = 0; i < kRateCount; ++i)
        if (static_cast<float>(kSampleRates[i]) == rate)
            return i;
    return 0;
}

bool PArrangeSetup::setPullFactor(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    m_pullFactor = factor;
    return true;
}

void PArrangeSetup::getPanLawText(std::string& text) const
{
    switch (m_panLaw) {
    case 0:
    case 4:
        text = "0dB";
        break;
    case 1:
        text = "-6dB";
        break;
    case 2:
    case 3:
        text = "-3dB";
        break;
    case 5:
        text = "-4.5dB";
        break;
    default:
        text = translateText("Equal Power");
        break;
    }
}

void PArrangeSetup::readDefaults()
{
    FDefaults* defaults = FDefaultPool::global().getDefaults(kDefaultsName, 0, true);
    double rate = 0.0;
    if (!defaults || !defaults->tryGetFloat("Sample Rate", rate))
        return;
    m_sampleRate = checkedSampleRate(rate);
    double value = 0.0;
    if (defaults->tryGetFloat("Pull Factor", value) && value > 0.5 && value < 1.5)
        m_pullFactor = value;
    int32_t number = 0;
    if (defaults->tryGetInt("Frame Type", number))
        m_frameType = number;
    if (defaults->tryGetFloat("Start Time", value) && std::isfinite(value))
        m_start.setValue(value);
    if (defaults->tryGetFloat("Length", value) && std::isfinite(value))
        m_length.setValue(value);
    if (defaults->tryGetFloat("Display Offset", value) && std::isfinite(value))
        m_displayOffset.setValue(value);
    if (defaults->tryGetInt("Sample Size", number))
        m_sampleSize = number;
    m_sampleSize = checkedSampleSize(m_sampleSize);
    if (defaults->tryGetInt("Record Filetype", number))
        m_recordFileType = number;
    if (defaults->tryGetInt("Panlaw", number))
        m_panLaw = number;
}

void PArrangeSetup::storeAsDefaults() const
{
    FDefaults* defaults = FDefaultPool::global().getDefaults(kDefaultsName, 0, true);
    if (!defaults)
        return;
    defaults->setFloat("Sample Rate", m_sampleRate);
    defaults->setFloat("Pull Factor", m_pullFactor);
    defaults->setInt("Frame Type", m_frameType);
    defaults->setFloat("Start Time", m_start.getSeconds());
    defaults->setFloat("Length", m_length.getSeconds());
    defaults->setFloat("Display Offset", m_displayOffset.getSeconds());
    defaults->setInt("Sample Size", m_sampleSize);
    defaults->setInt("Record Filetype", m_recordFileType);
    defaults->setInt("Panlaw", m_panLaw);
}

bool PArrangeSetup::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && m_start.writeObject(archive) && m_length.writeObject(archive) &&
           stream->writeInt32(m_frameType) && stream->writeInt32(m_timeType) && stream->writeFloat(m_sampleRate) &&
           stream->writeInt32(m_sampleSize) && m_displayOffset.writeObject(archive) && stream->writeInt32(m_panLaw) &&
           stream->writeInt32(m_recordFileType) && stream->writeInt32(m_barOffset) && stream->writeInt32(0) &&
           stream->writeDouble(m_pullFactor);
}

bool PArrangeSetup::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const int16_t version = archive.getVersion();
    PArrangeSetup read;
    float rate = 0.0f;
    bool ok = stream && read.m_start.readObject(archive) && read.m_length.readObject(archive) &&
              stream->readInt32(read.m_frameType) && stream->readInt32(read.m_timeType) && stream->readFloat(rate) &&
              stream->readInt32(read.m_sampleSize);
    if (ok && version >= 1) {
        int32_t dropped = 0;
        ok = read.m_displayOffset.readObject(archive) && stream->readInt32(read.m_panLaw) &&
             stream->readInt32(read.m_recordFileType) && stream->readInt32(dropped) && stream->readInt32(dropped);
    }
    double pull = 1.0;
    if (ok && version >= 2)
        ok = stream->readDouble(pull);
    if (!ok) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_start = read.m_start;
    m_length = read.m_length;
    m_frameType = read.m_frameType;
    m_timeType = read.m_timeType;
    m_sampleRate = checkedSampleRate(rate);
    m_sampleSize = checkedSampleSize(read.m_sampleSize);
    m_displayOffset = read.m_displayOffset;
    m_panLaw = read.m_panLaw;
    m_recordFileType = read.m_recordFileType;
    m_barOffset = 0;
    m_pullFactor = 1.0;
    (void)setPullFactor(pull);
    return true;
}

bool PArrangeSetup::storeAttributes(FAttributes& attributes)
{
    bool ok = true;
    if (m_start.getSeconds() != 0.0)
        ok = attributes.storeObject("Start", &m_start) && ok;
    ok = attributes.storeObject("Length", &m_length) && ok;
    if (m_displayOffset.getSeconds() != 0.0)
        ok = attributes.storeObject("DisplayOffset", &m_displayOffset) && ok;
    attributes.setInt64("FrameType", m_frameType);
    attributes.setInt64("TimeType", m_timeType);
    attributes.setDouble("SampleRate", m_sampleRate);
    if (m_pullFactor != 1.0)
        attributes.setDouble("PullFactor", m_pullFactor);
    attributes.setInt64("SampleSize", m_sampleSize);
    attributes.setInt64("PanLaw", m_panLaw);
    if (m_recordFileType != 0)
        attributes.setInt64("RecordFile", m_recordFileType);
    return ok;
}

bool PArrangeSetup::restoreAttributes(FAttributes& attributes)
{
    m_start.setValue(secondsOf(attributes, "Start"));
    if (attributes.contains("Length"))
        m_length.setValue(secondsOf(attributes, "Length"));
    m_displayOffset.setValue(secondsOf(attributes, "DisplayOffset"));
    int32_t number = 0;
    m_frameType = attributes.getInt32("FrameType", number) ? number : 0;
    m_timeType = attributes.getInt32("TimeType", number) ? number : 0;
    double rate = 0.0;
    if (attributes.getDouble("SampleRate", rate))
        m_sampleRate = checkedSampleRate(rate);
    if (attributes.getInt32("SampleSize", number))
        m_sampleSize = number;
    if (attributes.getInt32("PanLaw", number))
        m_panLaw = number;
    m_recordFileType = attributes.getInt32("RecordFile", number) ? number : 0;
    double pull = 1.0;
    m_pullFactor = 1.0;
    if (attributes.getDouble("PullFactor", pull))
        (void)setPullFactor(pull);
    return true;
}
