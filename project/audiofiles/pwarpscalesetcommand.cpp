#include "project/audiofiles/pwarpscalesetcommand.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audio/paudiowarpscale.h"
#include "project/audiofiles/paudioclip.h"

CM_REGISTER_CLASS(PWarpScaleSetCommand, 0)

PWarpScaleSetCommand::PWarpScaleSetCommand(PAudioClip* clip, PAudioWarpScale* scale)
    : m_clip(clip), m_scale(Orvantide::IPtr<PAudioWarpScale>::share(scale))
{
    if (m_clip)
        m_clip->addReference();
}

PWarpScaleSetCommand::PWarpScaleSetCommand(const PWarpScaleSetCommand& other)
    : MCommand(other), m_clip(other.m_clip), m_scale(other.m_scale)
{
    if (m_clip)
        m_clip->addReference();
}

PWarpScaleSetCommand::~PWarpScaleSetCommand()
{
    if (m_clip)
        m_clip->releaseReference();
}

void PWarpScaleSetCommand::execute()
{
    if (!m_clip || m_clip->getWarpScale() == m_scale.get()) {
        setFlag(kUndoable, false);
        return;
    }
    auto previous = Orvantide::IPtr<PAudioWarpScale>::share(m_clip->getWarpScale());
    m_clip->setWarpScale(std::move(m_scale));
    m_scale = std::move(previous);
    m_clip->addFlags(PAudioClip::kChangeGrid);
    m_clip->markAllChanged(true);
    m_clip->deferChanged(1);
}

void PWarpScaleSetCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)objects;
    addTarget(containers, m_clip);
}
