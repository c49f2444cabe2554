#include "project/audiofiles/maudioclipaccessor.h"

#include "foundation/object/cmclassinfo.h"
#include "project/audiofiles/paudioclip.h"

CM_REGISTER_CLASS(MAudioClipAccessor, 1)

MAudioClipAccessor::MAudioClipAccessor(PAudioClip* clip, MLockMode mode, MEventFilter* filter)
    : MListAccessor(clip, mode)
{
    if (clip) {
        clip->accessorOpened();
        m_counted = true;
    }
    if (filter)
        setFilter(filter); // moves to the first child it accepts
}

MAudioClipAccessor::MAudioClipAccessor(const MAudioClipAccessor& other) : MListAccessor(other)
{
    if (PAudioClip* clip = getClip()) {
        clip->accessorOpened();
        m_counted = true;
    }
}

MAudioClipAccessor::~MAudioClipAccessor()
{
    if (m_counted)
        if (PAudioClip* clip = getClip())
            clip->accessorClosed();
}

PAudioClip* MAudioClipAccessor::getClip() const
{
    return castTo<PAudioClip>(getNode());
}
