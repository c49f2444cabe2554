#include "studio/mixer/zykdeck.h"

#include <cmath>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykmixerdevice.h"

CM_CLASS_WITHOUT_RECORD(ZykDeck)

bool ZykDeck::setSampleRate(double rate)
{
    if (!std::isfinite(rate) || !(rate > 0.0))
        return false;
    m_rate = rate;
    return true;
}

bool ZykDeck::setSpeedFactor(double factor)
{
    if (!std::isfinite(factor) || !(factor > 0.0))
        return false;
    m_speed = factor;
    return true;
}

double ZykDeck::getPreRecordSeconds() const
{
    return ZykOpRecorder::getPreRecordSeconds();
}

bool ZykDeck::setPreRecordSeconds(double seconds)
{
    if (!ZykOpRecorder::setPreRecordSeconds(seconds))
        return false;
    ZykProcessRoot* root = m_mixer ? m_mixer->getProcessRoot() : nullptr;
    if (root)
        root->suspendEngine();
    for (int32_t i = 0; m_mixer && i < m_mixer->getChannelCount(); ++i) {
        PDeviceNode* node = m_mixer->getChannel(i);
        if (node && node->isA(ZYKAudioChannel::kClassName))
            if (ZykOpRecorder* recorder = static_cast<ZYKAudioChannel*>(node)->getRecorder())
                recorder->updateRingSize();
    }
    if (root)
        (void)root->requestResume();
    return true;
}

bool ZykDeck::setRecordSampleSize(int32_t bits)
{
    if (bits != 16 && bits != 24 && bits != 32)
        return false;
    m_recordBits = bits;
    return true;
}

void ZykDeck::storeSettings(FAttributes& settings) const
{
    (void)settings.setDouble(kPreRecordKey, getPreRecordSeconds());
    (void)settings.setInt64(kRecordSizeKey, m_recordBits);
}

bool ZykDeck::restoreSettings(const FAttributes& settings)
{
    bool all = true;
    double seconds = 0.0;
    if (settings.getDouble(kPreRecordKey, seconds))
        all = setPreRecordSeconds(seconds) && all;
    int64_t bits = 0;
    if (settings.getInt64(kRecordSizeKey, bits))
        all = (bits >= 0 && bits <= 64 && setRecordSampleSize(int32_t(bits))) && all;
    return all;
}
