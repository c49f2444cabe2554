#include "ui/control/ufilmstripanimation.h"

#include <algorithm>

#include "files/image/ufilmstrip.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UFilmStripAnimation, 0)

UFilmStripAnimation::UFilmStripAnimation() : UAnimation(nullptr, 1000) {}

UFilmStripAnimation::UFilmStripAnimation(CmObject* view, UFilmStrip* filmStrip)
    : UAnimation(view, filmStrip ? int32_t(std::min<uint32_t>(filmStrip->getExtraValue(), INT32_MAX)) : 1000),
      m_filmStrip(filmStrip), m_frame(filmStrip ? filmStrip->getFrame() : 0)
{
    if (m_filmStrip)
        m_filmStrip->addReference();
}

UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other)
    : UAnimation(other), m_filmStrip(other.m_filmStrip), m_frame(other.m_frame), m_direction(other.m_direction)
{
    if (m_filmStrip)
        m_filmStrip->addReference();
}

UFilmStripAnimation::~UFilmStripAnimation()
{
    if (m_filmStrip)
        m_filmStrip->releaseReference();
}

int32_t UFilmStripAnimation::frameCount() const
{
    return m_filmStrip ? m_filmStrip->getFrameCount() : 0;
}

bool UFilmStripAnimation::prepare()
{
    if (direction() == kBackward) {
        m_direction = kBackwardDirection;
        m_frame = frameCount() - 1;
    } else {
        m_direction = kForward;
        m_frame = 0;
    }
    return true;
}

bool UFilmStripAnimation::draw(IBitmapDevice& device, const URect& source, const URect& destination)
{
    (void)source;
    if (m_frame < 0 || m_frame >= frameCount())
        return false;
    if (getFlags() & (kStopped | kDrawNothing))
        return true;
    const URect frame = m_filmStrip->getFrameRect(m_frame);
    const UPoint at{destination.left + (destination.getWidth() - frame.getWidth()) / 2,
                    destination.top + (destination.getHeight() - frame.getHeight()) / 2};
    const int32_t mode = (getFlags() & kAlternateDrawMode) ? 0x100 : UBitmap::kModeNormal;
    return m_filmStrip->drawFrame(device, at, m_frame, mode);
}

bool UFilmStripAnimation::step()
{
    const bool stopped = isStopped();
    if ((getFlags() & kStopAtNextStep) && stopped)
        return false;
    const int32_t count = frameCount();
    const bool pingPong = direction() == kPingPong;
    if (m_direction == kForward && m_frame >= count) {
        if (pingPong) {
            m_direction = kBackwardDirection;
            // The last frame was just shown: go on from the one before it.
            m_frame = std::max(count - 2, 0);
        } else {
            m_frame = 0;
            if (!loops() || stopped)
                return false;
        }
    } else if (m_direction == kBackwardDirection && m_frame < 0) {
        if (pingPong) {
            m_direction = kForward;
            // Likewise the first frame: a turn shows no frame twice.
            m_frame = std::min(1, std::max(count - 1, 0));
        } else {
            m_frame = count - 1;
        }
        if (!loops() || stopped)
            return false;
    }
    redrawView(true);
    m_frame += m_direction == kForward ? 1 : -1;
    return true;
}
