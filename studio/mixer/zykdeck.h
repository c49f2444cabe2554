#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class FAttributes;
class ZYKMixerDevice;

// The multitrack audio deck, as far as recording needs it: the engine rate (the deck's rate times
// its speed factor), the pre-record time ("Audio Pre-Record Seconds", 0 to 60 s) and the sample
// size of new record files (WAVE, 16 or 24 bits or 32-bit float). A change of the pre-record time
// suspends the engine, resizes every recorder ring and resumes.
// User-interface thread only.
class ZykDeck : public CmObject {
    CM_DECLARE_CLASS(ZykDeck, CmObject)
public:
    static constexpr const char* kPreRecordKey = "Audio Pre-Record Seconds";
    static constexpr const char* kRecordSizeKey = "Audio Record Sample Size";

    ZykDeck() = default;

    void setMixer(ZYKMixerDevice* mixer) { m_mixer = mixer; }
    // Rates and factors that are not finite and above 0 are refused.
    [[nodiscard]] bool setSampleRate(double rate);
    [[nodiscard]] bool setSpeedFactor(double factor);
    double getSampleRate() const { return m_rate; }
    double getEngineSampleRate() const { return m_rate * m_speed; }

    // Refused (false, nothing changes) outside 0 to 60 s.
    [[nodiscard]] bool setPreRecordSeconds(double seconds);
    double getPreRecordSeconds() const;
    // 16, 24 or 32 (float); anything else is refused.
    [[nodiscard]] bool setRecordSampleSize(int32_t bits);
    int32_t getRecordSampleSize() const { return m_recordBits; }
    static const char* getRecordFileExtension() { return "wav"; }

    void storeSettings(FAttributes& settings) const;
    // Stored values that are out of range keep the current ones; answers whether all were taken.
    bool restoreSettings(const FAttributes& settings);

private:
    ZYKMixerDevice* m_mixer = nullptr;   // not owned
    double m_rate = 44100.0;
    double m_speed = 1.0;
    int32_t m_recordBits = 24;
};
