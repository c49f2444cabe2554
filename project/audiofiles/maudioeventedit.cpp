// The editing operations of an audio event that the editors reach through MEvent.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/object/cmlinkedlist.h"
#include "project/audio/maudiopart.h"
#include "project/audiofiles/maudioeventcommands.h"
#include "project/audiofiles/msnappointcommand.h"
#include "project/maccessor.h"
#include "project/mmacrocommand.h"
#include "project/mdatanode.h"
#include "project/mroot.h"
#include "project/meditmethods.h"
#include "project/mtrack.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audio/paudiowarpscale.h"
#include "project/mcontext.h"
#include "transport/time/ttime.h"
#include "transport/time/twarpcontext.h"
#include "transport/time/twarpscales.h"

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

bool MAudioEvent::applyWarp(MContext& context, TWarpContext& warp) const
{
    auto* self = const_cast<MAudioEvent*>(this);
    if (PAudioClip* clip = getClip())
        if (PAudioWarpScale* scale = clip->getWarpScale())
            warp.addScale(scale);
    const double stretch = getStretchFactor();
    if (stretch != 1.0) {
        auto factor = Orvantide::IPtr<PWarpFactor>::adopt(new PWarpFactor(stretch));
        warp.addScale(factor.get());
    }
    if (warp.countScales() == 0)
        return false;
    warp.setOrigin(TTime(gSecondsDomain, clipOriginSeconds(context, *self)));
    return true;
}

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
        return glueIntoPart(context, first, second, *other);
    }
    if (other && other->isA(MAudioPartEvent::kClassName))
        return other->glue(context, this);
    return {};
}

Orvantide::IPtr<MEvent> MAudioEvent::glueIntoPart(MContext& context, MAudioEvent& first, MAudioEvent& second,
                                                  MEvent& other)
{
    // Events that do not continue each other become a part holding copies of both, made by the
    // edit methods of the track or part they lie in.
    MEvent* owner = context.getEvent();
    MEditMethods* methods = owner ? owner->editMethods() : nullptr;
    if (!methods)
        return {};
    CmLinkedList sources;
    (void)sources.add(&first);
    (void)sources.add(&second);
    CmLinkedList copies;
    if (!copies.setOwnership(CmContainer::kCounted) || !methods->cloneEvents(context.getRoot(), sources, copies, 0) ||
        copies.count() != 2)
        return {};
    std::string name;
    if (first.getDescription())
        name = first.getDescription();
    else if (second.getDescription())
        name = second.getDescription();
    else
        name = ownerNameOf(*owner);
    auto part = Orvantide::IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent(name.c_str(), context.getTimeFormat()));
    MDataNode* node = part->getNode();
    if (!node)
        return {};
    const double starts[2] = {context.getEventStartSeconds(&first), context.getEventStartSeconds(&second)};
    const double end = std::max(context.getEventEndSeconds(&first), context.getEventEndSeconds(&second));
    part->setRoot(getProjectRoot());
    context.setEventStartSeconds(part.get(), starts[0], false);
    context.setEventEndSeconds(part.get(), end);
    part->setVerticalPosition(other.getVerticalPosition());
    const MContext inner(context, part.get());
    for (int32_t i = 0; i < 2; ++i) {
        auto* copy = dynamic_cast<MEvent*>(copies.at(i));
        if (!copy)
            return {};
        inner.setEventStartSeconds(copy, starts[i], false);
        copy->addRef(); // the node takes over this reference
        if (!node->insert(copy)) {
            copy->release();
            return {};
        }
    }
    node->markAllChanged(false);
    node->deferChanged(1);
    return Orvantide::IPtr<MEvent>(part);
}

std::string MAudioEvent::ownerNameOf(MEvent& owner)
{
    // A folder-like owner whose first element is a track is named by that track.
    if (MDataNode* node = owner.getNode()) {
        Orvantide::IPtr<MAccessor> accessor = node->newAccessor(MLockMode::kRead);
        MEvent* element = accessor ? accessor->next() : nullptr;
        if (element && element->isTrack() && element->getName())
            return element->getName();
    }
    return owner.getName() ? owner.getName() : "";
}

bool MAudioEvent::getSnapPoint(MContext& context, double& position)
{
    PAudioClip* clip = getClip();
    if (!clip)
        return true;
    // Frames of the clip: at its own rate, which is the project's unless the clip is yet to be
    // converted (the project's rate would then point at the wrong frame).
    MRoot* root = context.getRoot();
    const double projectRate = root && root->getSampleRate() > 0.0 ? root->getSampleRate() : 44100.0;
    const double rate = clip->getSampleRate() > 0.0 ? clip->getSampleRate() : projectRate;
    const double start = context.getEventStartSeconds(this);
    const double offset = context.getEventOffsetSeconds(this);
    auto warp = Orvantide::IPtr<TWarpContext>::adopt(new TWarpContext);
    const bool warped = applyWarp(context, *warp);
    const TTimeDomain frames(TTimeDomain::kSamples, rate);
    if (warped)
        warp->setDomain(frames);
    double framePosition = (position - start + offset) * rate;
    if (warped)
        framePosition = warp->warpPosition(framePosition);
    const auto asked = static_cast<int64_t>(std::llround(framePosition));
    const int64_t found = clip->findZeroCrossing(asked);
    if (found == asked)
        return true;
    double back = static_cast<double>(found);
    if (warped)
        back = warp->unwarpPosition(back);
    position = back / rate - offset + start;
    return true;
}

bool MAudioEvent::changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                                      std::vector<MDataNode*>& visited)
{
    PAudioClip* clip = getClip();
    // What the fades and the snap point span, taken before anything changes.
    const double start = context.getEventStartSeconds(this);
    const double end = context.getEventEndSeconds(this);
    const double fadeIn = getFadeInLength() > 0.0 ? context.eventLengthToSeconds(this, getFadeInLength()) : 0.0;
    const double fadeOut = getFadeOutLength() > 0.0 ? context.durationBeforeEndToSeconds(this, getFadeOutLength()) : 0.0;
    const double snap = m_snapPoint > 0.0 ? context.eventLengthToSeconds(this, m_snapPoint) : 0.0;
    const bool sameDomain = clip && clip->getDomain() == domain;
    if (!MEvent::changeContentDomain(context, macro, domain, visited))
        return false;
    if (!clip || sameDomain)
        return true;
    const auto span = [&domain](double from, double to) {
        return gSecondsDomain.convert(domain, to) - gSecondsDomain.convert(domain, from);
    };
    MDataNode* container = getParentNode();
    if (fadeIn > 0.0)
        macro.addCommand(new MFadeInLengthCommand(this, container, span(start, start + fadeIn)));
    if (fadeOut > 0.0)
        macro.addCommand(new MFadeOutLengthCommand(this, container, span(end - fadeOut, end)));
    if (snap > 0.0)
        macro.addCommand(new MSnapPointCommand(this, container, span(start, start + snap)));
    return true;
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
