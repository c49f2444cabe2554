#include "studio/mixer/pmixergroupvalue.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(PMixerGroupValue, 1)
CM_REGISTER_PERSISTENT(PMixerGroupValue)

PMixerGroupValue::PMixerGroupValue(float minimum, float maximum) : UFloatValue(minimum, maximum) {}

void PMixerGroupValue::setFloat(float value)
{
    value = clampFloat(value);
    if (value == m_value)
        return;
    m_value = value;
    const double range = static_cast<double>(m_max) - m_min;
    const double tenth = static_cast<float>(range / 10.0);
    // An empty range has no scale to speak of; dividing would give infinity.
    m_scale = tenth - range != 0.0 ? (value - m_min + tenth) / (tenth - range) : 0.0;
    changed(kMessageChanged);
}

void PMixerGroupValue::setNormalized(float x) { setFloat(m_min + (m_max - m_min) * x); }

bool PMixerGroupValue::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Value", m_value);
    attributes.setDouble("Scale", m_scale);
    attributes.setDouble("Ratio", m_ratio);
    return true;
}

bool PMixerGroupValue::restoreAttributes(FAttributes& attributes)
{
    float value = m_value;
    const bool hasValue = attributes.getFloat("Value", value);
    (void)attributes.getDouble("Scale", m_scale);
    (void)attributes.getDouble("Ratio", m_ratio);
    if (hasValue)
        setFloat(value);
    return true;
}

bool PMixerGroupValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeFloat(m_value) && stream->writeDouble(m_scale) && stream->writeDouble(m_ratio);
}

bool PMixerGroupValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    float value = 0.0f;
    double scale = 0.0;
    double ratio = 0.0;
    if (!stream || !stream->readFloat(value) || !stream->readDouble(scale) || !stream->readDouble(ratio))
        return false;
    m_scale = scale;
    m_ratio = ratio;
    setFloat(value);
    return true;
}
