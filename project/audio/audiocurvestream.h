#pragma once

#include <cstddef>
#include "foundation/object/funknown.h"
#include "project/audio/audioprocessingstream.h"
#include "project/audio/sharedcurve.h"
#include "project/minterpolator.h"

// A window of one source under a gain curve (a fade's shape, x in frames of the window, y the gain).
// The curve is sampled exactly every 100 frames and followed by straight lines in between, and
// exactly in the last 100 frames of the window; past the window the gain is 0. Without a curve the
// frames pass unchanged. One thread at a time, as every stream.
class AudioCurveStream : public AudioProcessingStream {
    CM_DECLARE_CLASS(AudioCurveStream, AudioProcessingStream)
public:
    // From the rebuild pools (audiopool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    // Keeps a copy of the curve (null: no gain applied).
    AudioCurveStream(AudioStream* source, int64_t start, const MInterpolator* curve, int64_t length);
    // Shares a curve that nobody edits any more; the copy is made when the stream first opens.
    AudioCurveStream(AudioStream* source, int64_t start, SharedCurve curve, int64_t length);

    MInterpolator* getCurve() const { return m_curve.get(); }
    bool process(float* data, int32_t frames, int32_t channels, int32_t position) override;

protected:
    AudioCurveStream(const AudioCurveStream& other);
    // The curve is fitted to the window whenever the stream opens afresh.
    void opened() override;

private:
    Orvantide::IPtr<MInterpolator> m_curve;
    bool m_sharedCurve = false;
};
