#include "studio/engine/zykoutputrenderer.h"

#include <algorithm>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykrenderchannel.h"
#include "studio/engine/zykoperator.h"

CM_REGISTER_CLASS(ZYKOutputRenderer, 1)

ZYKOutputRenderer::ZYKOutputRenderer(PAudioSegmentPlaylist* playlist, int64_t start, int64_t length, CmObject* owner,
                                     double projectRate)
    : ZYKRenderer(start, length, owner), m_playlist(Orvantide::IPtr<PAudioSegmentPlaylist>::share(playlist))
{
    if (length == 0 && playlist && projectRate > 0.0 && playlist->getEndTime() > 0.0)
        m_length = int64_t(playlist->getEndTime() * projectRate);
}

ZYKOutputRenderer::ZYKOutputRenderer(const ZYKOutputRenderer& other)
    : ZYKRenderer(other), m_channel(nullptr), m_playlist(other.m_playlist)
{
}

ZYKOutputRenderer::~ZYKOutputRenderer()
{
    if (m_channel)
        m_channel->setPlaylist(nullptr);
}

void ZYKOutputRenderer::attachChannel(IZykRenderChannel* channel)
{
    ZYKRenderer::attachChannel(channel);
    // A channel left behind stops playing the playlist.
    if (m_channel && m_channel != channel)
        m_channel->setPlaylist(nullptr);
    m_channel = channel;
    if (m_channel)
        m_channel->setPlaylist(m_playlist.get());
}

bool ZYKOutputRenderer::getSpeakerArrangement(ASpeakerArrangement& out)
{
    CmObject* owner = m_playlist ? m_playlist->getOwner() : nullptr;
    if (!owner || !owner->isA("ZYKAudioChannel"))
        return false;
    const auto* channel = dynamic_cast<IZykRenderChannel*>(owner);
    const ZykOperator* track = channel ? channel->getRenderTrackOperator() : nullptr;
    const ASpeakerArrangement* speakers = track ? track->getOutputArrangement(0) : nullptr;
    if (!speakers)
        return false;
    out.assign(*speakers);
    return true;
}

bool ZYKOutputRenderer::render(int64_t from, int64_t to, int16_t channels, float** buffers)
{
    if (!m_channel || channels < 1 || channels != m_arrangement.getSpeakerCount() || to < from)
        return false;
    if (hasFlag(kFollowTimeline))
        return m_channel->renderTrack(from, to, channels, buffers) > 0;
    const int64_t n = to - from;
    if (hasFlag(kEnded)) {
        silence(buffers, channels, 0, n);
        return true;
    }
    std::vector<float*> at(buffers, buffers + channels);
    const int64_t end = m_start + m_length;
    int64_t done = 0;
    while (done < n) {
        if (m_start + m_position >= end) {
            if (!hasFlag(kLoop)) {
                setFlag(kEnded, true);
                break;
            }
            m_position = 0;
        }
        const int64_t a = m_start + m_position;
        const int64_t b = std::min(a + (n - done), end);
        for (int16_t c = 0; c < channels; ++c)
            at[size_t(c)] = buffers[c] + done;
        const int32_t rendered = b > a ? m_channel->renderTrack(a, b, channels, at.data()) : 0;
        if (rendered < 1)
            break;
        m_position += rendered;
        done += rendered;
    }
    silence(buffers, channels, done, n);
    return true;
}
