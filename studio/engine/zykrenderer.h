#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "studio/engine/iaudioplaybackstream.h"
#include "studio/ports/aspeakerarrangement.h"

class IZykRenderChannel;

// The base of the renderers: one source of audio turned into float blocks on request, for the
// preview channel's loader. Keeps the source range (start, length), the next position, the flags
// (loop, ended, follow the timeline) and the output arrangement.
//
// Threads: made, positioned and released on the user-interface thread; rendered from on a loader
// thread. Never two threads at once (the previewer pauses the preload around positioning).
class ZYKRenderer : public CmObject, public IAudioPlaybackStream {
    CM_DECLARE_CLASS(ZYKRenderer, CmObject)
public:
    enum Flags : uint32_t {
        kLoop = 2,
        kEnded = 4,
        kFollowTimeline = 8,   // the `from` of each request is the source position
    };

    ZYKRenderer() = default;
    ZYKRenderer(int64_t start, int64_t length, CmObject* owner);

    bool render(int64_t from, int64_t to, int16_t channels, float** buffers) override
    {
        (void)from; (void)to; (void)channels; (void)buffers;
        return false;
    }
    virtual void setPosition(int64_t position);
    virtual bool isReady() { return true; }
    virtual bool getSpeakerArrangement(ASpeakerArrangement& out) { (void)out; return false; }
    // Takes the output layout of the channel's track operator.
    virtual void attachChannel(IZykRenderChannel* channel);
    virtual int64_t getContextOffset() { return 0; }
    virtual void setContextPosition(int64_t position) { (void)position; }

    void setArrangement(const ASpeakerArrangement& arrangement) { m_arrangement.assign(arrangement); }
    const ASpeakerArrangement& getArrangement() const { return m_arrangement; }
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
    int64_t getPosition() const { return m_position; }
    int64_t getStart() const { return m_start; }
    int64_t getLength() const { return m_length; }
    CmObject* getOwner() const { return m_owner; }

protected:
    // Zeros from frame `from` to `to` of every buffer.
    static void silence(float** buffers, int32_t channels, int64_t from, int64_t to);

    int64_t m_position = 0;
    int64_t m_start = 0;
    int64_t m_length = 0;
    uint32_t m_flags = 0;
    CmObject* m_owner = nullptr;
    ASpeakerArrangement m_arrangement{-1};
};
