#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/devices/pevent.h"

class AudioStream;
class MAutoFadeSetting;
class MFade;

// One piece of audio as the engine plays it: a span in seconds reading a stream from an offset,
// with a gain, the layer key of PEvent (larger lies on top) and the automatic fades of its track.
// Audio players make one per audible event; flattening and the automatic-fade stage rework them.
// Reference counted; one thread at a time.
class PAudioSegment : public PEvent {
    CM_DECLARE_CLASS(PAudioSegment, PEvent)
public:
    // From the rebuild pools (audiopool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* element, std::size_t size);
    // Flag word bits: the automatic fade-in, fade-out and crossfade into the next segment (mirrors
    // of the auto-fade settings' bits 0x1, 0x2, 0x4), and a piece a crossfade region was split off as.
    static constexpr uint16_t kAutoFadeIn = 0x10;
    static constexpr uint16_t kAutoFadeOut = 0x20;
    static constexpr uint16_t kAutoCrossfade = 0x40;
    static constexpr uint16_t kCrossfadePiece = 0x80;
    static constexpr uint16_t kAutoFadeMask = kAutoFadeIn | kAutoFadeOut | kAutoCrossfade;

    explicit PAudioSegment(AudioStream* stream = nullptr);
    // The fade stays with the original.
    PAudioSegment(const PAudioSegment& other);
    // Everything but the times and the stream, which come along only with takeTimes.
    PAudioSegment(const PAudioSegment& other, bool takeTimes);
    PAudioSegment& operator=(const PAudioSegment&) = delete;
    ~PAudioSegment() override;

    float getGain() const { return m_gain; }
    // Never below 0.
    void setGain(float gain) { m_gain = gain > 0.0f ? gain : 0.0f; }

    // The stream the played one was built around (not held); null when it plays that stream itself.
    AudioStream* getSourceStream() const { return m_sourceStream; }
    void setSourceStream(AudioStream* stream) { m_sourceStream = stream; }
    // What tells whether two neighbours read the same source.
    AudioStream* getIdentityStream() const { return m_sourceStream ? m_sourceStream : getStream(); }

    MAutoFadeSetting* getAutoFadeSetting() const { return m_autoFade.get(); }
    // Holds the settings and mirrors their flags into kAutoFadeMask.
    void setAutoFadeSetting(MAutoFadeSetting* setting);
    bool hasAutoFadeFlags() const { return (getFlags() & kAutoFadeMask) != 0; }

    MFade* getFade() const { return m_fade.get(); }
    // Takes the caller's reference over.
    void setFade(MFade* fade);

    // Kind 0: nothing to play; kind 1: a crossfade piece; false for any other kind.
    bool playbackQuery(int32_t kind) const;

private:
    float m_gain = 1.0f;
    AudioStream* m_sourceStream = nullptr;
    Orvantide::IPtr<MAutoFadeSetting> m_autoFade;
    Orvantide::IPtr<MFade> m_fade;
};
