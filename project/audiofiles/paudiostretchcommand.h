#pragma once

#include "project/melementcommands.h"

class MAudioEvent;
class PAudioClip;

// Sets an audio event's stretch factor. Executing swaps the stored factor with the event's, so undo
// and redo execute again; a factor that is not finite and positive counts as 1, as everywhere else.
// The event's container hears of the change (includeEvent) and is held, as is the event; the clip
// is named only as a target.
class PAudioStretchCommand : public MElementCommand {
    CM_DECLARE_CLASS(PAudioStretchCommand, MElementCommand)
public:
    PAudioStretchCommand() = default;
    PAudioStretchCommand(MAudioEvent* event, PAudioClip* clip, double factor);
    PAudioStretchCommand(const PAudioStretchCommand& other) = default;

    void execute() override;
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;

    PAudioClip* getClip() const { return m_clip; }
    // The factor the next execution sets.
    double getFactor() const { return m_factor; }

private:
    PAudioClip* m_clip = nullptr; // not held: the event holds it
    double m_factor = 1.0;
};
