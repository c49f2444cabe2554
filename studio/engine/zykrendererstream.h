#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/engine/zykrenderer.h"

class AudioAccessor;
class AudioStream;

// Plays an audio stream from a start position for a length, optionally looping, converting the
// stream's channel layout to the renderer's (a channel finds the stream channel of its speaker; a
// mono stream feeds every channel; others are silent). Reads in chunks of 44100 frames, so one
// block does not cost one source read; the chunk is allocated once, at construction.
class AStreamRenderer : public ZYKRenderer {
    CM_DECLARE_CLASS(AStreamRenderer, ZYKRenderer)
public:
    static constexpr int32_t kChunkFrames = 44100;

    AStreamRenderer() = default;
    // A length of 0 or below plays to the stream's end. With atProjectRate the accessor converts to
    // projectRate and start and length are scaled to it.
    AStreamRenderer(AudioStream* stream, int64_t start, int64_t length, CmObject* owner, bool atProjectRate = false,
                    double projectRate = 0.0);
    // Shares the stream; has its own accessor and chunk, at the same position.
    AStreamRenderer(const AStreamRenderer& other);
    AStreamRenderer& operator=(const AStreamRenderer&) = delete;
    ~AStreamRenderer() override;

    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override;
    void setPosition(int64_t position) override;
    bool isReady() override;
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;

    bool isOpen() const;

private:
    void open(bool atProjectRate, double projectRate);
    // Converts frames of the chunk (from frame index) into the buffers at offset.
    void convert(int32_t frames, int32_t chunkIndex, int16_t channels, float** buffers, int64_t offset);
    void buildChannelMap(int16_t channels);

    Orvantide::IPtr<AudioStream> m_stream;
    Orvantide::IPtr<AudioAccessor> m_accessor;
    std::vector<float> m_chunk;
    std::vector<int32_t> m_channelMap;   // per output channel: the stream channel, -1 for none
    int32_t m_streamChannels = 0;
    int32_t m_chunkFramesLeft = 0;
    int32_t m_chunkIndex = 0;
};
