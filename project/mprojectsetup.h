#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "transport/time/ttime.h"

// The settings of one project that are not events: start, length, frame rate and display format,
// display offsets and the audio format. The project document owns one and stores it in the file.
// Belongs to the user-interface thread.
class PArrangeSetup : public CmObject {
    CM_DECLARE_CLASS(PArrangeSetup, CmObject)
public:
    static constexpr const char* kDefaultsName = "Arrangement Setup";
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr double kMinSampleRate = 10000.0;
    static constexpr double kMaxSampleRate = 1024000.0;
    static constexpr int32_t kRateCount = 8;
    static constexpr int32_t kSampleRates[kRateCount] = {11025, 22050, 32000, 44100, 48000, 64000, 88200, 96000};

    // The program's defaults are read only when asked (new projects with a folder).
    explicit PArrangeSetup(bool readDefaults = false);
    PArrangeSetup(const PArrangeSetup& other);
    PArrangeSetup& operator=(const PArrangeSetup&) = delete;

    const TTime& getStart() const { return m_start; }
    void setStart(double seconds) { m_start.setValue(seconds); }
    const TTime& getLength() const { return m_length; }
    void setLength(double seconds) { m_length.setValue(seconds); }
    const TTime& getDisplayOffset() const { return m_displayOffset; }
    void setDisplayOffset(double seconds) { m_displayOffset.setValue(seconds); }
    int32_t getFrameType() const { return m_frameType; }
    void setFrameType(int32_t code) { m_frameType = code; }
    int32_t getTimeType() const { return m_timeType; }
    void setTimeType(int32_t code) { m_timeType = code; }
    int32_t getBarOffset() const { return m_barOffset; }
    void setBarOffset(int32_t bars) { m_barOffset = bars; }
    float getSampleRate() const { return m_sampleRate; }
    // A rate outside 10,000 .. 1,024,000 Hz (or not a number) becomes 44,100.
    void setSampleRate(double rate) { m_sampleRate = checkedSampleRate(rate); }
    double getPullFactor() const { return m_pullFactor; }
    // Taken only when finite and positive.
    bool setPullFactor(double factor);
    double getEffectiveSampleRate() const { return static_cast<double>(m_sampleRate) * m_pullFactor; }
    int32_t getSampleSize() const { return m_sampleSize; }
    void setSampleSize(int32_t bits) { m_sampleSize = bits; }
    int32_t getPanLaw() const { return m_panLaw; }
    void setPanLaw(int32_t code) { m_panLaw = code; }
    int32_t getRecordFileType() const { return m_recordFileType; }
    void setRecordFileType(int32_t index) { m_recordFileType = index; }
    // The project's timecode offset.
    double getTimecodeOffset() const { return m_start.getSeconds() - m_displayOffset.getSeconds(); }

    void getPanLawText(std::string& text) const;
    static float checkedSampleRate(double rate);
    // Index of the rate in the rate table; 0 when it is not listed.
    static int32_t rateIndexOf(float rate);

    void readDefaults();
    void storeAsDefaults() const;

    bool writeObject(FObjectArchiveBase& archive) override;
    // False, and nothing changed, for a record cut short.
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    TTime m_start;
    TTime m_length;
    int32_t m_frameType = 5;
    int32_t m_timeType = 5;
    TTime m_displayOffset;
    int32_t m_barOffset = 0;
    float m_sampleRate = kDefaultSampleRate;
    double m_pullFactor = 1.0;
    int32_t m_sampleSize = 16;
    int32_t m_panLaw = 6;
    int32_t m_recordFileType = 0;
};
