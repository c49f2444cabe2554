#include "project/audio/audiocurvestream.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiopool.h"

CM_REGISTER_ABSTRACT_CLASS(AudioCurveStream, 1)

void* AudioCurveStream::operator new(std::size_t size)
{
    return audiopool::allocate<AudioCurveStream, 256>(size);
}

void AudioCurveStream::operator delete(void* element, std::size_t size)
{
    audiopool::release<AudioCurveStream, 256>(element, size);
}

namespace {

// A straight line from (x0, y0) to (x1, y1) in single precision, as the gains are kept.
struct CurveGainSegment {
    float slope = 0.0f;
    float intercept = 0.0f;
    void draw(double x0, float y0, double x1, float y1)
    {
        slope = x1 != x0 ? (y1 - y0) / static_cast<float>(x1 - x0) : 0.0f;
        intercept = y0 - static_cast<float>(x0) * slope;
    }
    float at(double x) const { return intercept + static_cast<float>(x) * slope; }
};

} // namespace

AudioCurveStream::AudioCurveStream(AudioStream* source, int64_t start, const MInterpolator* curve, int64_t length)
    : AudioProcessingStream(source, start, length)
{
    if (curve)
        m_curve = castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(curve->clone()));
}

AudioCurveStream::AudioCurveStream(AudioStream* source, int64_t start, SharedCurve curve, int64_t length)
    : AudioProcessingStream(source, start, length), m_curve(Orvantide::IPtr<MInterpolator>::share(curve.curve)),
      m_sharedCurve(curve.curve != nullptr)
{
}

AudioCurveStream::AudioCurveStream(const AudioCurveStream& other) : AudioProcessingStream(other)
{
    if (other.m_curve)
        m_curve = castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(other.m_curve->clone()));
}

void AudioCurveStream::opened()
{
    if (!m_curve)
        return;
    if (m_sharedCurve) {
        m_curve = castTo<MInterpolator>(Orvantide::IPtr<CmObject>::adopt(m_curve->clone()));
        m_sharedCurve = false;
        if (!m_curve)
            return;
    }
    const bool x = m_curve->setXRange(0.0, static_cast<double>(getFrameCount()));
    const bool y = m_curve->setYRange(0.0, 1.0);
    if (x || y)
        m_curve->prepare();
}

bool AudioCurveStream::process(float* data, int32_t frames, int32_t channels, int32_t position)
{
    if (!m_curve || frames <= 0)
        return true;
    const MInterpolator& curve = *m_curve;
    const auto value = [&curve](double x) { return static_cast<float>(curve.getValue(x)); };
    const int64_t length = getFrameCount();
    const double p = position;
    CurveGainSegment segment;
    float end = value(p + 100.0);
    segment.draw(p, value(p), p + 100.0, end);
    const bool nearEnd = static_cast<int64_t>(position) + frames + 100 > length;
    // Frames inside the window, and of those the ones on segments (the rest of the window's last
    // 100 frames of this block are exact).
    const auto live = static_cast<int32_t>(std::clamp<int64_t>(length - position, 0, frames));
    const int32_t exactFrom = nearEnd ? std::max(0, frames - 100) : frames;
    const int32_t onSegments = std::min(live, exactFrom);
    const auto scale = [data, channels](int32_t i, float gain) {
        float* frame = data + static_cast<ptrdiff_t>(i) * channels;
        for (int32_t c = 0; c < channels; ++c)
            frame[c] *= gain;
    };
    int32_t k = 0;
    for (int32_t i = 0; i < onSegments;) {
        if (k == 100) {
            // Re-anchored on the frame the last segment ends at, where its end value is exact.
            const int64_t x = static_cast<int64_t>(position) + i;
            const int64_t xe = std::min<int64_t>(x + 100, length);
            const float next = value(static_cast<double>(xe));
            segment.draw(static_cast<double>(x), end, static_cast<double>(xe), next);
            end = next;
            k = 0;
        }
        const int32_t run = std::min(100 - k, onSegments - i);
        const float slope = segment.slope, intercept = segment.intercept;
        const int32_t x0 = position + i;
        float* block = data + static_cast<ptrdiff_t>(i) * channels;
        // The usual layouts get loops the compiler can vectorise.
        if (channels == 2) {
            for (int32_t j = 0; j < run; ++j) {
                const float gain = intercept + static_cast<float>(x0 + j) * slope;
                block[2 * j] *= gain;
                block[2 * j + 1] *= gain;
            }
        } else if (channels == 1) {
            for (int32_t j = 0; j < run; ++j)
                block[j] *= intercept + static_cast<float>(x0 + j) * slope;
        } else {
            for (int32_t j = 0; j < run; ++j)
                scale(i + j, intercept + static_cast<float>(x0 + j) * slope);
        }
        k += run;
        i += run;
    }
    for (int32_t i = onSegments; i < live; ++i)
        scale(i, value(static_cast<double>(position) + i));
    for (int32_t i = live; i < frames; ++i)
        scale(i, 0.0f);
    return true;
}
