#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A small stored record of a format: rate, bits per sample and channel count. A value object.
class AudioFormat : public CmObject {
    CM_DECLARE_CLASS(AudioFormat, CmObject)
public:
    AudioFormat() = default;
    AudioFormat(float rate, int16_t sampleSize, int16_t channels)
        : m_rate(rate), m_sampleSize(sampleSize), m_channels(channels)
    {
    }
    AudioFormat(const AudioFormat& other) = default;

    float getRate() const { return m_rate; }
    int16_t getSampleSize() const { return m_sampleSize; }
    int16_t getChannels() const { return m_channels; }

    bool isEqual(const CmObject* other) const override;
    // Rate as a 4-byte float, then sample size and channels as 16-bit integers.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "rate", "sampleSize", "channels"; a missing key leaves its field.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    float m_rate = 0.0f;
    int16_t m_sampleSize = 0;
    int16_t m_channels = 0;
};
