#include "ui/control/uanimation.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/control/ublendanimation.h"
#include "ui/control/urotateanimation.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"

CM_REGISTER_CLASS(UAnimation, 0)

UAnimation::UAnimation(CmObject* view, int32_t interval) : m_interval(interval), m_view(view) {}

UAnimation::UAnimation(const UAnimation& other)
    : CmObject(other), IFrameDrawer(other), m_interval(other.m_interval), m_view(other.m_view), m_flags(other.m_flags)
{
}

UAnimation::~UAnimation()
{
    m_flags |= kStopped;
    killTimer();
}

uint16_t UAnimation::direction() const
{
    const uint16_t mode = m_flags & (kBackward | kPingPong);
    return mode == kBackward || mode == kPingPong ? mode : 0;
}

bool UAnimation::draw(IBitmapDevice& device, const URect& source, const URect& destination)
{
    (void)device;
    (void)source;
    (void)destination;
    return false;
}

void UAnimation::start()
{
    m_flags &= ~kStopped;
    if (m_timer || !prepare())
        return;
    if (UController* controller = UController::instance())
        m_timer = controller->addTimer(this, 0, std::max(m_interval, 1));
}

void UAnimation::stopNow()
{
    m_flags |= kStopped;
    killTimer();
}

void UAnimation::killTimer()
{
    if (!m_timer)
        return;
    UTimer* timer = m_timer;
    m_timer = nullptr;
    if (UController* controller = UController::instance())
        controller->removeTimer(timer);
}

void UAnimation::redrawView(bool paintNow)
{
    if (!m_view || !m_view->isA("UView"))
        return;
    auto* view = static_cast<UView*>(m_view);
    view->invalidate();
    if (!paintNow)
        return;
    UViewHost* host = UView::host();
    if (UView* window = view->getWindow(); host && window)
        (void)host->paintWindow(window);
}

int32_t UAnimation::notify(FMessage& message)
{
    if (!message.hasName("Timer"))
        return 0;
    if (!m_timer || message.getObjectArg("Timer") != m_timer)
        return 0;
    if (step())
        return 1;
    killTimer();
    // The view or a dependent may let go of this animation while hearing of its end.
    Orvantide::IPtr<UAnimation> keep = Orvantide::IPtr<UAnimation>::share(this);
    if (m_view) {
        FMessage done("AnimationDone");
        done.setObjectArg("Animation", this);
        (void)m_view->notify(done);
    }
    changed(1);
    return 1;
}

Orvantide::IPtr<UAnimation> createBitmapAnimation(const char* name, CmObject* view, UBitmap* bitmap)
{
    if (!name || !bitmap || !bitmap->isA("UAnimatedBitmap"))
        return nullptr;
    auto* animated = static_cast<UAnimatedBitmap*>(bitmap);
    if (std::strcmp(name, "blend") == 0) {
        auto blend = Orvantide::IPtr<UBlendAnimation>::adopt(new UBlendAnimation(view, animated));
        blend->setFlags(uint16_t((blend->getFlags() & ~UAnimation::kModeMask) | UAnimation::kPingPong));
        return blend;
    }
    if (std::strcmp(name, "rotate") == 0)
        return Orvantide::IPtr<UAnimation>::adopt(new URotateAnimation(view, animated));
    return nullptr;
}
