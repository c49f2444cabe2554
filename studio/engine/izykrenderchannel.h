#pragma once

#include <cstdint>

class CmObject;
class ZykOperator;

// What a renderer asks of the engine-bound audio channel it is attached to: the track operator whose
// output layout it takes, the rendering of a timeline range as the engine would play it, and the
// playlist to play. The mixer's audio channel answers it.
//
// renderTrack runs on the loader threads; the rest on the user-interface thread.
class IZykRenderChannel {
public:
    virtual ZykOperator* getRenderTrackOperator() const = 0;
    // The frames rendered into the buffers (0 or less: nothing).
    virtual int32_t renderTrack(int64_t from, int64_t to, int32_t channels, float** buffers) = 0;
    // The channel plays this playlist from now on; null: none.
    virtual void setPlaylist(CmObject* playlist) = 0;

protected:
    ~IZykRenderChannel() = default;
};
