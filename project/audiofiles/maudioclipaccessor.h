#pragma once

#include "project/mlistnode.h"

class MEventFilter;
class PAudioClip;

// The accessor over an audio clip's child events (markers, hitpoints, regions). Every such
// accessor counts as open on its clip for its whole life, so the clip refuses audio edits while
// any of them still reads. Mode 1 holds the project root's lock, as every list accessor does.
class MAudioClipAccessor : public MListAccessor {
    CM_DECLARE_CLASS(MAudioClipAccessor, MListAccessor)
public:
    MAudioClipAccessor() = default;
    // With a filter (not owned), the accessor starts at the first child the filter accepts.
    MAudioClipAccessor(PAudioClip* clip, MLockMode mode, MEventFilter* filter);
    MAudioClipAccessor(const MAudioClipAccessor& other);
    ~MAudioClipAccessor() override;

    PAudioClip* getClip() const;

private:
    bool m_counted = false;
};
