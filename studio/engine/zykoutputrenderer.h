#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/audio/paudiosegmentplaylist.h"
#include "studio/engine/zykrenderer.h"

class IZykRenderChannel;

// Plays a segment playlist by having the engine-bound audio channel it is attached to render it,
// as the channel would play a track. Without a channel it renders nothing.
//
// Ownership: holds one reference to the playlist; the channel is not owned and plays the playlist
// while the renderer is attached. Threads: as every renderer.
class ZYKOutputRenderer : public ZYKRenderer {
    CM_DECLARE_CLASS(ZYKOutputRenderer, ZYKRenderer)
public:
    ZYKOutputRenderer() = default;
    // A length of 0 plays to the playlist's end, in frames at the project rate.
    ZYKOutputRenderer(PAudioSegmentPlaylist* playlist, int64_t start, int64_t length, CmObject* owner,
                      double projectRate);
    // Shares the playlist; the copy plays through no channel until it is attached.
    ZYKOutputRenderer(const ZYKOutputRenderer& other);
    ZYKOutputRenderer& operator=(const ZYKOutputRenderer&) = delete;
    ~ZYKOutputRenderer() override;

    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override;
    void attachChannel(IZykRenderChannel* channel) override;
    bool getSpeakerArrangement(ASpeakerArrangement& out) override;

    PAudioSegmentPlaylist* getPlaylist() const { return m_playlist.get(); }
    IZykRenderChannel* getChannel() const { return m_channel; }

private:
    IZykRenderChannel* m_channel = nullptr;   // not owned
    Orvantide::IPtr<PAudioSegmentPlaylist> m_playlist;
};
