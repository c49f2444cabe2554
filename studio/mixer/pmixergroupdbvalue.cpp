#include "studio/mixer/pmixergroupdbvalue.h"

#include <algorithm>
#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(PMixerGroupdBValue, 1)
CM_REGISTER_PERSISTENT(PMixerGroupdBValue)

PMixerGroupdBValue::PMixerGroupdBValue() : UFloatDefValue(0.0f, 1.0f, 1.0f) {}

PMixerGroupdBValue::PMixerGroupdBValue(float minimum, float maximum)
    : UFloatDefValue(minimum, maximum < minimum ? minimum : maximum, maximum < minimum ? minimum : maximum)
{
}

double PMixerGroupdBValue::position() const
{
    const double range = static_cast<double>(m_max) - m_min;
    return range > 0.0 ? (static_cast<double>(m_value) - m_min) / range : 0.0;
}

void PMixerGroupdBValue::captureAnchor()
{
    const double gain = 2.0 * position();
    // A value above silence can still sit at the bottom of a range that does not start at 0.
    m_anchor = m_value < kSilence || gain <= 0.0 ? kSilencedB : 20.0 * std::log10(gain);
}

bool PMixerGroupdBValue::checkHeadroom(double delta, double& allowed) const
{
    if (m_anchor + delta > kTopdB) {
        allowed = kTopdB - m_anchor;
        return false;
    }
    return true;
}

void PMixerGroupdBValue::applyRelative(double delta)
{
    const double position = std::min(0.5 * std::pow(10.0, (m_anchor + delta) * 0.05), 1.0);
    setNormalized(static_cast<float>(position));
}

double PMixerGroupdBValue::relativeLevel() const
{
    const float gain = 2.0f * static_cast<float>(position());
    if (m_value < kSilence || gain <= 0.0f)
        return -m_anchor + kSilencedB;
    return 20.0 * static_cast<double>(std::log10(gain)) - m_anchor;
}

bool PMixerGroupdBValue::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Value", m_value);
    attributes.setDouble("AnchorValue", m_anchor);
    return true;
}

bool PMixerGroupdBValue::restoreAttributes(FAttributes& attributes)
{
    float value = m_value;
    const bool hasValue = attributes.getFloat("Value", value);
    (void)attributes.getDouble("AnchorValue", m_anchor);
    if (hasValue)
        setFloat(value);
    return true;
}

bool PMixerGroupdBValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeFloat(m_value) && stream->writeDouble(m_anchor) && stream->writeDouble(0.0);
}

bool PMixerGroupdBValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    float value = 0.0f;
    double anchor = 0.0;
    double recapture = 0.0;
    if (!stream || !stream->readFloat(value) || !stream->readDouble(anchor) || !stream->readDouble(recapture))
        return false;
    m_anchor = anchor;
    setFloat(value);
    if (recapture != 0.0)
        captureAnchor();
    return true;
}

bool PMixerGroupdBValue::readLegacy(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t level = 0;
    double ignored = 0.0;
    if (!stream || !stream->readInt32(level) || !stream->readDouble(ignored) || !stream->readDouble(ignored))
        return false;
    setFloat(static_cast<float>(level));
    captureAnchor();
    return true;
}
