#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

// Changes the sample rate of interleaved blocks, one block per call, carrying its state so that a
// signal cut into blocks of any size comes out as if converted in one piece. Quality 0 interpolates
// linearly (previews, scrubbing); quality 3 (any positive request) uses a Kaiser-windowed sinc table
// of L = 64 taps a side, 512 points per input sample.
//
// Design notes:
// - Unused input stays in a per-channel history. A call writes at most `capacity` frames; what it
//   could not write stays in the history and comes first on the next call, so nothing is lost and
//   nothing overruns the caller's buffer (hasPending tells when output waits).
// - The first sinc output is centred on the first input sample (the history starts with L copies of
//   it); the end call appends L copies of the last sample and stops at trunc(target / source ×
//   frames given), so every output frame comes once.
// - New rates take effect through updateRatio without a reset; only a real change of channel count
//   or quality, or reset itself, starts a new signal.
//
// Owned by one thread at a time; no lock. After the first block of a size, a call allocates nothing.
class ALSampleRateConverter : public CmObject {
    CM_DECLARE_CLASS(ALSampleRateConverter, CmObject)
public:
    static constexpr int32_t kTablePoints = 512;
    static constexpr int32_t kInitialCapacity = 65536;
    // More channels than any bus or file carries: refused as bad input.
    static constexpr int32_t kMaxChannels = 256;

    ALSampleRateConverter(int32_t channels, double sourceRate, double targetRate, int32_t quality);
    // A copy owns its own tables and history.
    ALSampleRateConverter(const ALSampleRateConverter& other) = default;
    ~ALSampleRateConverter() override = default;

    // Resets only when the count really changes. A count below 1 or above kMaxChannels disables
    // the converter until a valid count is set.
    void setChannelCount(int32_t channels);
    int32_t getChannelCount() const { return m_channels; }
    // Stores the rates and runs updateRatio when either changed (no reset).
    void setRates(double sourceRate, double targetRate);
    // Ratio = source / target; 0 (disabled) for a rate that is not finite and positive, or a ratio
    // outside 0.01 to 100. In sinc quality a changed ratio designs the filter anew.
    void updateRatio();
    // Any positive quality becomes 3. Resets only when the quality really changes.
    void setQuality(int32_t quality);
    int32_t getQuality() const { return m_quality; }
    // Back to the start of a signal: history, phase and totals cleared.
    void reset();

    double getRatio() const { return m_ratio; }
    double getSourceRate() const { return m_sourceRate; }
    double getTargetRate() const { return m_targetRate; }
    int32_t getTaps() const { return m_taps; }

    // Each answers the frames written to out (at most capacity), 0 when disabled or for an
    // unsupported combination. in and out are different buffers of interleaved frames; channels
    // differing from the current count set it first. atEnd marks the last block of the signal
    // (further calls with atEnd and no input drain what is left).
    [[nodiscard]] int32_t processFloat(const float* in, float* out, int32_t frames, int32_t channels,
                                       bool atEnd, int32_t capacity);
    // Sinc output is rounded half away from zero and clipped; linear output is truncated toward zero.
    // Linear quality takes 1 or 2 channels only.
    [[nodiscard]] int32_t process16(const int16_t* in, int16_t* out, int32_t frames, int32_t channels,
                                    bool atEnd, int32_t capacity);
    // Unsigned 8-bit, always linear, 1 or 2 channels; rounded to nearest, ties to even.
    [[nodiscard]] int32_t process8(const uint8_t* in, uint8_t* out, int32_t frames, int32_t channels,
                                   int32_t capacity);

    // True when output can be produced from what the history holds, without more input.
    bool hasPending() const;

    // The most frames a block of frames can give: trunc(r × (frames + 10)) linear, trunc(r ×
    // (frames + 64) + 20) sinc, r = toRate / fromRate. 0 for rates that are not finite and positive.
    static int64_t outputBound(int64_t frames, double fromRate, double toRate, int32_t quality);

private:
    enum class Sample { Float, Int16, UInt8 };

    int32_t process(const void* in, void* out, int32_t frames, int32_t channels, bool atEnd, int32_t capacity,
                    Sample kind);
    void append(const void* in, int32_t frames, Sample kind);
    void appendEndPadding();
    int32_t runLinear(void* out, int32_t capacity, Sample kind);
    int32_t runSinc(void* out, int32_t capacity, Sample kind);
    void dropConsumed(int64_t keepFrom);
    bool designFilter(double cutoff);
    void allocateHistory();
    static void store(void* out, int64_t index, float value, Sample kind, bool sinc);

    double m_sourceRate = 0.0;
    double m_targetRate = 0.0;
    double m_ratio = 0.0;
    double m_designedRatio = 0.0; // the ratio the table was designed for
    int32_t m_channels = 0;
    int32_t m_quality = 0;
    int32_t m_taps = 16;
    double m_beta = 8.96;

    // The filter, transposed: row n (0..512) holds the L coefficients table[n + 512 j].
    std::vector<float> m_table;
    std::vector<float> m_diff;
    std::vector<float> m_coef; // 2 L coefficients of the output being computed

    std::vector<std::vector<float>> m_history;
    std::vector<float> m_last; // the last input sample of each channel
    int64_t m_historyFrames = 0;
    // Linear: the next output's position in history frames. Sinc: the centre's history index and
    // the sinc time (0 to below 512) towards the next sample.
    double m_position = 0.0;
    int64_t m_centre = 0;
    double m_time = 0.0;
    bool m_firstBlock = true;
    bool m_endPadded = false;
    int64_t m_inputTotal = 0;
    int64_t m_outputTotal = 0;
};
