// The audio event's plug-in face, Orvantide::IAudioEvent.
#include <cmath>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioeventcommands.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/meditcontext.h"
#include "project/pprojectedit.h"

namespace Orvantide {
const TUID IAudioEvent::iid = {0x91, 0x9D, 0x4D, 0xBF, 0xA7, 0x1A, 0x06, 0x4E,
                               0xA8, 0x86, 0x47, 0xC7, 0xAD, 0x65, 0xD1, 0x35};
} // namespace Orvantide

namespace {

Orvantide::FUnknown* createEventFace()
{
    return (new MAudioEvent)->getEventInterface();
}

void registerEventClass()
{
    (void)registerHostClass(FUID(Orvantide::IAudioEvent::iid), &createEventFace);
}

const int32_t s_eventClass = registerStartupFunction(0, &registerEventClass);

MContext* contextOf(Orvantide::FUnknown* context)
{
    return context ? castTo<MContext>(cmObjectOf(context)) : nullptr;
}

// An open edit takes the change as an undoable command (the edit adopts it).
Orvantide::tresult handToEdit(PProjectEdit& edit, MCommand* command)
{
    return edit.submit(command);
}

} // namespace

Orvantide::tresult MAudioEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioEvent::iid, &m_eventFace}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

Orvantide::tresult MAudioEvent::EventFace::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_event.queryInterface(iid, obj);
}

uint32_t MAudioEvent::EventFace::addRef()
{
    return m_event.addRef();
}

uint32_t MAudioEvent::EventFace::release()
{
    return m_event.release();
}

Orvantide::IAudioClip* MAudioEvent::EventFace::getAudioClip()
{
    PAudioClip* clip = m_event.getClip();
    return clip ? clip->getClipInterface() : nullptr;
}

Orvantide::tresult MAudioEvent::EventFace::setAudioClip(Orvantide::FUnknown* context,
                                                        Orvantide::FUnknown* clip, Orvantide::FUnknown* edit)
{
    CmObject* object = clip ? cmObjectOf(clip) : nullptr;
    auto* audioClip = castTo<PAudioClip>(object);
    if (clip && !audioClip)
        return Orvantide::kInvalidArgument;
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        auto* editContext = context ? castTo<MEditContext>(cmObjectOf(context)) : nullptr;
        if (!editContext)
            return Orvantide::kInvalidArgument;
        return handToEdit(*open, new MAudioClipReplaceCommand(&m_event, editContext->getNode(), audioClip, 1));
    }
    if (m_event.getLength() == 0.0 && audioClip)
        m_event.setLength(static_cast<double>(audioClip->getLength()));
    return m_event.attach(audioClip) ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
}

const char* MAudioEvent::EventFace::getDescription()
{
    const char* text = m_event.getDescription();
    return text ? text : "";
}

Orvantide::tresult MAudioEvent::EventFace::setDescription(Orvantide::FUnknown* context, const char* text,
                                                          Orvantide::FUnknown* edit)
{
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        MContext* frame = contextOf(context);
        if (!frame)
            return Orvantide::kInvalidArgument;
        return handToEdit(*open, new MAEDescriptionCommand(&m_event, frame->getNode(), text));
    }
    m_event.setDescription(text);
    return Orvantide::kResultOk;
}

double MAudioEvent::EventFace::getVolume()
{
    return m_event.getVolume();
}

Orvantide::tresult MAudioEvent::EventFace::setVolume(Orvantide::FUnknown* context, float volume,
                                                     Orvantide::FUnknown* edit)
{
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        MContext* frame = contextOf(context);
        if (!frame || !std::isfinite(volume) || volume < 0.0f)
            return Orvantide::kInvalidArgument;
        return handToEdit(*open, new MAudioVolumeCommand(&m_event, frame->getNode(), volume));
    }
    return m_event.setVolume(volume) ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
}

double MAudioEvent::EventFace::getFadeInLength(Orvantide::FUnknown* context)
{
    MContext* frame = contextOf(context);
    return frame ? frame->eventLengthToSeconds(&m_event, m_event.getFadeInLength()) : 0.0;
}

Orvantide::tresult MAudioEvent::EventFace::setFadeInLength(Orvantide::FUnknown* context, double seconds,
                                                           Orvantide::FUnknown* edit)
{
    MContext* frame = contextOf(context);
    if (!frame || !std::isfinite(seconds))
        return Orvantide::kInvalidArgument;
    const double length = frame->secondsToEventLength(&m_event, seconds);
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        if (length < 0.0 || length > m_event.getLength())
            return Orvantide::kInvalidArgument;
        return handToEdit(*open, new MFadeInLengthCommand(&m_event, frame->getNode(), length));
    }
    return m_event.setFadeInLength(length) ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
}

double MAudioEvent::EventFace::getFadeOutLength(Orvantide::FUnknown* context)
{
    MContext* frame = contextOf(context);
    return frame ? frame->durationBeforeEndToSeconds(&m_event, m_event.getFadeOutLength()) : 0.0;
}

Orvantide::tresult MAudioEvent::EventFace::setFadeOutLength(Orvantide::FUnknown* context, double seconds,
                                                            Orvantide::FUnknown* edit)
{
    MContext* frame = contextOf(context);
    if (!frame || !std::isfinite(seconds))
        return Orvantide::kInvalidArgument;
    const double end = frame->getEventEndSeconds(&m_event);
    const double length =
        frame->secondsToEventPosition(&m_event, end) - frame->secondsToEventPosition(&m_event, end - seconds);
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        if (length < 0.0 || length > m_event.getLength())
            return Orvantide::kInvalidArgument;
        return handToEdit(*open, new MFadeOutLengthCommand(&m_event, frame->getNode(), length));
    }
    return m_event.setFadeOutLength(length) ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
}

Orvantide::IAudioEvent* MAudioEvent::EventFace::getCrossfadeNext()
{
    MAudioEvent* next = m_event.getCrossfadeNext();
    return next ? next->getEventInterface() : nullptr;
}

Orvantide::IAudioEvent* MAudioEvent::EventFace::getCrossfadePrevious()
{
    MAudioEvent* previous = m_event.getCrossfadePrevious();
    return previous ? previous->getEventInterface() : nullptr;
}

Orvantide::tresult MAudioEvent::EventFace::setCrossfade(Orvantide::FUnknown* context,
                                                        Orvantide::FUnknown* other, Orvantide::FUnknown* edit)
{
    auto* partner = other ? castTo<MAudioEvent>(cmObjectOf(other)) : nullptr;
    if (partner == &m_event)
        return Orvantide::kInvalidArgument;
    if (PProjectEdit* open = PProjectEdit::openEditOf(edit)) {
        MContext* frame = contextOf(context);
        if (!frame)
            return Orvantide::kInvalidArgument;
        if (partner)
            return handToEdit(*open, new MCrossfadeCommand(&m_event, partner, frame, 1));
        return handToEdit(*open, new MCrossFadeRemoveCommand(&m_event, frame->getNode()));
    }
    m_event.linkCrossfade(partner);
    return Orvantide::kResultOk;
}
