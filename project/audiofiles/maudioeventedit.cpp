// The editing operations of an audio event that the editors reach through MEvent.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "project/audio/maudiopart.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"

namespace {

// The clip's length in seconds: its frames taken in the event's own domain.
double clipSecondsOf(MContext& context, MAudioEvent& event)
{
    PAudioClip* clip = event.getClip();
    return clip ? context.eventLengthToSeconds(&event, static_cast<double>(clip->getLength())) : 0.0;
}

// When clip frame 0 would sound.
double clipOriginSeconds(MContext& context, MAudioEvent& event)
{
    return context.getEventStartSeconds(&event) - context.eventLengthToSeconds(&event, event.getOffset());
}

void setFadeInSeconds(MContext& context, MAudioEvent& event, double seconds)
{
    const double length = std::clamp(context.secondsToEventLength(&event, std::max(seconds, 0.0)), 0.0,
                                     std::max(event.getLength(), 0.0));
    (void)event.setFadeInLength(length);
}

void setFadeOutSeconds(MContext& context, MAudioEvent& event, double seconds)
{
    const double length = std::clamp(context.secondsToEventLength(&event, std::max(seconds, 0.0)), 0.0,
                                     std::max(event.getLength(), 0.0));
    (void)event.setFadeOutLength(length);
}

} // namespace

bool MAudioEvent::split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                        Orvantide::IPtr<MEvent>& right)
{
    if (!getClip())
        return MEvent::split(context, position, left, right);
    MAudioEvent* next = getCrossfadeNext();
    MAudioEvent* previous = getCrossfadePrevious();
    const bool dropRight = next && position >= context.getEventStartSeconds(next);
    const bool dropLeft = previous && position <= context.getEventEndSeconds(previous);
    if (!splitKeepingPieces(context, position, left, right))
        return false;
    if (dropRight)
        right = {};
    if (dropLeft)
        left = {};
    return left || right;
}

bool MAudioEvent::splitKeepingPieces(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                                     Orvantide::IPtr<MEvent>& right)
{
    if (!MEvent::split(context, position, left, right))
        return false;
    if (getFadeInLength() > 0.0 || getFadeOutLength() > 0.0) {
        if (auto* first = castTo<MAudioEvent>(left.get())) {
            const double fadeIn = std::min(first->getFadeInLength(), first->getLength());
            (void)first->setFadeOutLength(0.0);
            (void)first->setFadeInLength(fadeIn);
        }
        if (auto* second = castTo<MAudioEvent>(right.get())) {
            const double fadeOut = std::min(second->getFadeOutLength(), second->getLength());
            (void)second->setFadeInLength(0.0);
            (void)second->setFadeOutLength(fadeOut);
        }
    }
    return true;
}

Orvantide::IPtr<MEvent> MAudioEvent::glue(MContext& context, MEvent* other)
{
    if (other && other->isClass(getClassName())) {
        auto* partner = static_cast<MAudioEvent*>(other);
        const bool thisFirst = context.getEventStartSeconds(this) <= context.getEventStartSeconds(partner);
        MAudioEvent& first = thisFirst ? *this : *partner;
        MAudioEvent& second = thisFirst ? *partner : *this;
        if (first.getClip() && first.getClip() == second.getClip() &&
            std::fabs(clipOriginSeconds(context, first) - clipOriginSeconds(context, second)) < 1e-05) {
            const double end = std::max(context.getEventEndSeconds(&first), context.getEventEndSeconds(&second));
            auto result = Orvantide::IPtr<MAudioEvent>::adopt(new MAudioEvent(first));
            result->setFadeOut({});
            if (MFadeOut* fade = second.getFadeOut())
                result->setFadeOut(Orvantide::IPtr<MFadeOut>::adopt(new MFadeOut(*fade)));
            context.setEventEndSeconds(result.get(), end);
            result->setRoot(getProjectRoot());
            return Orvantide::IPtr<MEvent>(result);
        }
        // Events that do not continue each other become a part: left to the audio part's glue once the
        // owner's edit methods can copy them.
        return {};
    }
    if (other && other->isA(MAudioPartEvent::kClassName))
        return other->glue(context, this);
    return {};
}

bool MAudioEvent::getResizeLimits(MContext& context, int32_t mode, double& minStart, double& maxStart,
                                  double& minEnd, double& maxEnd)
{
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    const double clipLength = clipSecondsOf(context, *this);
    MAudioEvent* next = getCrossfadeNext();
    MAudioEvent* previous = getCrossfadePrevious();
    maxStart = next ? context.getEventStartSeconds(next) : end;
    if (getClip()) {
        const double offset = context.eventLengthToSeconds(this, m_offset);
        if (mode != 0) {
            minStart = start - offset;
            maxEnd = (m_audioFlags & kExtendable) ? DBL_MAX : minStart + clipLength;
        } else {
            minStart = start - (clipLength - offset - (end - start));
            maxEnd = end + offset;
        }
    } else {
        minStart = 0.0;
        maxEnd = DBL_MAX;
    }
    minEnd = previous ? context.getEventEndSeconds(previous) : start + clipLength;
    maxStart -= clipLength;
    return true;
}

bool MAudioEvent::getMoveLimits(MContext& context, double& minimum, double& maximum)
{
    minimum = 0.0;
    maximum = clipSecondsOf(context, *this) - context.getEventLengthSeconds(this);
    return true;
}

void MAudioEvent::resizeStart(MContext& context, double seconds)
{
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    const double newStart = start + seconds;
    double boundary = newStart;
    if (getFadeOutLength() > 0.0) {
        const double fadeOutBegins = end - context.durationBeforeEndToSeconds(this, getFadeOutLength());
        if (fadeOutBegins < newStart)
            setFadeOutSeconds(context, *this, end - newStart);
        else
            boundary = fadeOutBegins;
    }
    const bool hasFadeIn = getFadeInLength() > 0.0;
    if (hasFadeIn)
        boundary = start + context.eventLengthToSeconds(this, getFadeInLength());
    MEvent::resizeStart(context, seconds);
    if (hasFadeIn)
        setFadeInSeconds(context, *this, boundary - context.getEventStartSeconds(this));
}

void MAudioEvent::resizeEnd(MContext& context, double seconds)
{
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    const double newEnd = end - seconds;
    double boundary = newEnd;
    if (getFadeInLength() > 0.0) {
        const double fadeInEnds = start + context.eventLengthToSeconds(this, getFadeInLength());
        if (fadeInEnds > newEnd)
            setFadeInSeconds(context, *this, newEnd - start);
        else
            boundary = fadeInEnds;
    }
    const bool hasFadeOut = getFadeOutLength() > 0.0;
    if (hasFadeOut)
        boundary = end - context.durationBeforeEndToSeconds(this, getFadeOutLength());
    MEvent::resizeEnd(context, seconds);
    if (hasFadeOut)
        setFadeOutSeconds(context, *this, context.getEventEndSeconds(this) - boundary);
}
