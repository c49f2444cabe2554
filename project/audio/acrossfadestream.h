#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/audio/audiobuffer.h"
#include "project/audio/audioprocessingstream.h"
#include "project/audio/sharedcurve.h"
#include "project/minterpolator.h"

class AudioAccessor;

// The overlap of two events crossfaded into one stream: the end of the first source under its
// fade-out curve mixed with the start of the second under its fade-in curve (times the second
// gain). offset is the frames by which the second fade starts after the first (negative: before).
// Gains follow the curves as in AudioCurveStream. Frames a source cannot deliver at its end read as
// silence; only a negative result of a source is an error. One thread at a time.
class ACrossfadeStream : public AudioProcessingStreamBase {
    CM_DECLARE_CLASS(ACrossfadeStream, AudioProcessingStreamBase)
public:
    // From the rebuild pools (audiopool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    // Keeps copies of the curves and a reference to each source.
    ACrossfadeStream(AudioStream* first, int64_t firstStart, const MInterpolator* firstCurve, int32_t firstLength,
                     AudioStream* second, int64_t secondStart, const MInterpolator* secondCurve,
                     int32_t secondLength, int32_t offset, float secondGain);
    // The same over curves that nobody edits any more (a flattener's snapshot of a track's curves):
    // they are shared, and copied only when the stream first opens, so that building many streams
    // costs no copies.
    ACrossfadeStream(AudioStream* first, int64_t firstStart, SharedCurve firstCurve, int32_t firstLength,
                     AudioStream* second, int64_t secondStart, SharedCurve secondCurve, int32_t secondLength,
                     int32_t offset, float secondGain);
    ~ACrossfadeStream() override;

    AudioStream* getSourceStream() override { return m_first; }
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int64_t getFrameCount() override;
    bool getSpeakerArrangement(ASpeakerArrangement& arrangement) override;

    // Null for a write mode; every open is matched by one close.
    AudioAccessStream* openAccess(int32_t mode) override;
    // -1 while closed; a negative result of a source is answered as it is and the position stays.
    [[nodiscard]] int32_t read(int32_t frames, void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override { return m_position; }
    bool close() override;

    // The frame of the first source at crossfade position 0, and of the second where the fade ends.
    int64_t getFirstSourceStart() const;
    int64_t getSecondSourceEnd() const;

private:
    int32_t leadFirst() const { return m_offset < 0 ? -m_offset : 0; }
    int32_t leadSecond() const { return m_offset > 0 ? m_offset : 0; }
    float firstGain(double x) const;
    float secondGain(double x) const;
    void closeAccessors();

    AudioStream* m_first = nullptr; // referenced
    int64_t m_firstStart = 0;
    // Fitted on a copy at the first open while the curve is shared.
    void ownCurves();

    bool m_sharedCurves = false;
    Orvantide::IPtr<MInterpolator> m_firstCurve;
    int32_t m_firstLength = 0;
    AudioAccessor* m_firstAccessor = nullptr;
    AudioStream* m_second = nullptr; // referenced
    int64_t m_secondStart = 0;
    Orvantide::IPtr<MInterpolator> m_secondCurve;
    int32_t m_secondLength = 0;
    AudioAccessor* m_secondAccessor = nullptr;
    int32_t m_offset = 0;
    float m_secondGain = 1.0f;
    int64_t m_position = 0;
    int32_t m_openCount = 0;
    AudioBuffer m_scratch;
};
