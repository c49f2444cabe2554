#pragma once

#include "foundation/object/funknown.h"
#include "project/mcommand.h"

class PAudioClip;
class PAudioWarpScale;

// Puts a warp scale on a clip (null takes it away). Executing swaps the stored scale with the
// clip's, so undo and redo execute again. Holds the clip and the scale it is to set.
class PWarpScaleSetCommand : public MCommand {
    CM_DECLARE_CLASS(PWarpScaleSetCommand, MCommand)
public:
    PWarpScaleSetCommand() = default;
    PWarpScaleSetCommand(PAudioClip* clip, PAudioWarpScale* scale);
    PWarpScaleSetCommand(const PWarpScaleSetCommand& other);
    PWarpScaleSetCommand& operator=(const PWarpScaleSetCommand&) = delete;
    ~PWarpScaleSetCommand() override;

    void execute() override;
    void undo() override { execute(); }
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    PAudioClip* getClip() const { return m_clip; }
    // The scale the next execution sets; null removes.
    PAudioWarpScale* getScale() const { return m_scale.get(); }

private:
    PAudioClip* m_clip = nullptr; // one reference
    Orvantide::IPtr<PAudioWarpScale> m_scale;
};
