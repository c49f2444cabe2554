#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/devices/audiostream.h"
#include "transport/time/twarpcontext.h"

// What every warp stream shares and is told by whoever builds it (the audio player for pitched,
// transposed and warped events): the pitch factor, the warped range of source frames and, through
// init, the clip with the warp context that maps event time to clip frames (null when the clip is
// not warped). Frames keep the source's numbering, so a range of the stream can be put into a
// cluster in place of the same range of the source.
//
// Least form: the settings are kept and answered; nothing stretches yet, so the stream answers
// unavailable and plays nothing until the warp issue fills it.
// Threads: one at a time; settings are changed before init.
class AudioWarpStreamBase : public AudioStream {
    CM_DECLARE_CLASS(AudioWarpStreamBase, AudioStream)
public:
    static constexpr double kMinPitchFactor = 0.2;
    static constexpr double kMaxPitchFactor = 5.0;

    AudioWarpStreamBase() = default;
    explicit AudioWarpStreamBase(AudioStream* source);
    AudioWarpStreamBase(const AudioWarpStreamBase& other) = default;

    AudioStream* getSource() const { return m_source.get(); }

    // Kept within 0.2 to 5 (zero and negative factors become 0.2); not a number changes nothing.
    void setPitchFactor(double factor);
    double getPitchFactor() const { return m_pitchFactor; }
    // Ignored unless 0 <= start < end; -1 while unset.
    void setRange(int64_t start, int64_t end);
    int64_t getRangeStart() const { return m_rangeStart; }
    int64_t getRangeEnd() const { return m_rangeEnd; }
    // The clip and the warp context (either may be null), both referenced.
    virtual void init(CmObject* clip, TWarpContext* context);
    CmObject* getClip() const { return m_clip.get(); }
    TWarpContext* getWarpContext() const { return m_warp.get(); }

    // Not playable until it stretches.
    bool isAvailable() override { return false; }
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int64_t getFrameCount() override;

private:
    Orvantide::IPtr<AudioStream> m_source;
    double m_pitchFactor = 1.0;
    int64_t m_rangeStart = -1;
    int64_t m_rangeEnd = -1;
    Orvantide::IPtr<CmObject> m_clip;
    Orvantide::IPtr<TWarpContext> m_warp;
};
