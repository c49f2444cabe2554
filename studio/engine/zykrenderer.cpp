#include "studio/engine/zykrenderer.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "studio/engine/izykrenderchannel.h"
#include "studio/engine/zykoperator.h"

CM_REGISTER_ABSTRACT_CLASS(ZYKRenderer, 1)

ZYKRenderer::ZYKRenderer(int64_t start, int64_t length, CmObject* owner)
    : m_start(start), m_length(length), m_owner(owner)
{
}

void ZYKRenderer::setPosition(int64_t position)
{
    if (!hasFlag(kFollowTimeline))
        m_position = position;
}

void ZYKRenderer::attachChannel(IZykRenderChannel* channel)
{
    const ZykOperator* track = channel ? channel->getRenderTrackOperator() : nullptr;
    const ASpeakerArrangement* speakers = track ? track->getOutputArrangement(0) : nullptr;
    if (speakers)
        m_arrangement.assign(*speakers);
}

void ZYKRenderer::silence(float** buffers, int32_t channels, int64_t from, int64_t to)
{
    if (to <= from)
        return;
    for (int32_t c = 0; c < channels; ++c)
        if (buffers[c])
            std::memset(buffers[c] + from, 0, size_t(to - from) * sizeof(float));
}
