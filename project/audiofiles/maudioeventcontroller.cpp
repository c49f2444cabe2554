#include "project/audiofiles/maudioeventcontroller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "project/audio/pitchratio.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudioeventcommands.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcommand.h"
#include "project/mcontext.h"
#include "project/mrelativetimevalue.h"
#include "project/mroot.h"
#include "project/melementcommands.h"
#include "project/msizecommand.h"
#include "project/pdbvalue.h"
#include "transport/time/ttimevalue.h"

CM_CLASS_WITHOUT_RECORD(MAudioEventController)

namespace {

struct AudioValueName {
    const char* name;
    int32_t tag;
};
constexpr AudioValueName kAudioValueNames[] = {
    {"fileName", MAudioEventController::kFileName},   {"snapPoint", MAudioEventController::kSnapPoint},
    {"eventName", MAudioEventController::kEventName}, {"volume", MAudioEventController::kVolume},
    {"fadeIn", MAudioEventController::kFadeIn},       {"fadeOut", MAudioEventController::kFadeOut},
    {"followGlobalTranspose", MAudioEventController::kFollowGlobalTranspose},
    {"tune", MAudioEventController::kTune},
};

int32_t audioTagOf(const char* name)
{
    for (const AudioValueName& entry : kAudioValueNames)
        if (name && std::strcmp(name, entry.name) == 0)
            return entry.tag;
    return 0;
}

double eventDb(MAudioEvent& event)
{
    return PDbValue::gainToDb(event.getVolume());
}

std::atomic<MAudioEventController::ClipRenamer> s_audioClipRenamer{nullptr};
std::atomic<MAudioEventController::PositionDisplay> s_audioPositionDisplay{nullptr};

bool containerLocked(MContext* context)
{
    MEvent* owner = context ? context->getEvent() : nullptr;
    return owner && owner->isLocked();
}

CmObject* createAudioEventController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    auto* event = castTo<MAudioEvent>(context);
    return event ? new MAudioEventController(event, nullptr) : nullptr;
}

CmObject* createAudioEventMultiController(CmObject* context, FComponentDescription* entry)
{
    (void)entry;
    return castTo<MAudioEvent>(context) ? new MAudioEventController : nullptr;
}

bool registerAudioEventControllers()
{
    MAudioEventController::registerController(FComponentRegistry::global());
    return true;
}

const FInitializer s_audioEventControllerStep(&registerAudioEventControllers, "MAudioEventController");

} // namespace

void MAudioEventController::registerController(FComponentRegistry& registry)
{
    if (!registry.findEntry("EventController", MAudioEvent::kClassName))
        (void)registry.registerClass("EventController", MAudioEvent::kClassName, 1, &createAudioEventController,
                                     nullptr);
    if (!registry.findEntry("MultiEventController", MAudioEvent::kClassName))
        (void)registry.registerClass("MultiEventController", MAudioEvent::kClassName, 2147483647,
                                     &createAudioEventMultiController, nullptr);
}

MAudioEventController::MAudioEventController(MEvent* event, MContext* context) : MEventInfoController(event, context)
{
}

void MAudioEventController::setClipRenamer(ClipRenamer renamer)
{
    s_audioClipRenamer.store(renamer);
}

void MAudioEventController::setPositionDisplay(PositionDisplay display)
{
    s_audioPositionDisplay.store(display);
}

double MAudioEventController::snapSeconds(MAudioEvent& event, MContext& context) const
{
    return context.getEventStartSeconds(&event) + context.eventLengthToSeconds(&event, event.getSnapOffset());
}

void MAudioEventController::stepValue(const char* name, int32_t steps)
{
    const int32_t tag = audioTagOf(name);
    UValue* value = tag ? findValue(name) : nullptr;
    if (!value || steps == 0) {
        if (!tag)
            MEventInfoController::stepValue(name, steps);
        return;
    }
    switch (tag) {
    case kSnapPoint:
        for (int32_t i = 0; i < (steps > 0 ? steps : -steps); ++i)
            steps > 0 ? value->increment() : value->decrement();
        return;
    case kVolume:
        static_cast<PDbValue*>(value)->setFloat(static_cast<PDbValue*>(value)->getFloat() + 0.1f * static_cast<float>(steps));
        break;
    case kFadeIn:
    case kFadeOut:
        static_cast<MRelativeTimeValue*>(value)->step(steps);
        break;
    case kTune:
        value->setValue(value->getValue() + steps);
        break;
    default:
        return;
    }
    value->sendChange();
}

bool MAudioEventController::showValuePosition(int32_t tag)
{
    const PositionDisplay display = s_audioPositionDisplay.load();
    auto* event = castTo<MAudioEvent>(shownEvent());
    MContext* context = shownContext();
    if (!display || !event || !context)
        return false;
    double seconds = 0.0;
    switch (tag) {
    case kSnapPoint:
        seconds = snapSeconds(*event, *context);
        break;
    case kFadeIn:
        seconds = context->getEventStartSeconds(event) + context->eventLengthToSeconds(event, event->getFadeInLength());
        break;
    case kFadeOut:
        seconds = context->getEventEndSeconds(event) -
                  context->durationBeforeEndToSeconds(event, event->getFadeOutLength());
        break;
    default:
        return false;
    }
    return display(seconds);
}

MAudioEventController::~MAudioEventController()
{
    for (auto& [tag, value] : m_audioValues) {
        if (auto* relative = castTo<MRelativeTimeValue>(value.get()))
            relative->detach();
        if (value->getTarget() == this)
            value->setTarget(nullptr, tag, false);
    }
}

UValue* MAudioEventController::ownValue(int32_t tag) const
{
    for (const auto& [own, value] : m_audioValues)
        if (own == tag)
            return value.get();
    return nullptr;
}

UValue* MAudioEventController::findValue(const char* name)
{
    const int32_t tag = audioTagOf(name);
    if (!tag)
        return MEventInfoController::findValue(name);
    if (UValue* existing = ownValue(tag))
        return existing;
    Orvantide::IPtr<UValue> value;
    switch (tag) {
    case kFileName:
    case kEventName:
        value = Orvantide::IPtr<UValue>::adopt(new UStringValue);
        break;
    case kSnapPoint:
        value = Orvantide::IPtr<UValue>::adopt(new TTimeValue); // seconds, no negatives
        break;
    case kVolume:
        value = Orvantide::IPtr<UValue>::adopt(new PDbValue(-60.0f, 24.0f));
        break;
    case kFadeIn:
    case kFadeOut:
        value = Orvantide::IPtr<UValue>::adopt(
            new MRelativeTimeValue(getEvent(), getContext(), tag == kFadeIn ? 0 : 1, true));
        break;
    case kTune:
        value = Orvantide::IPtr<UValue>::adopt(new UIntDefValue(-49, 50, 0));
        break;
    case kFollowGlobalTranspose: {
        static const char* const kEntries[] = {"Independent", "Follow", nullptr};
        value = Orvantide::IPtr<UValue>::adopt(new UStringListValue(kEntries));
        break;
    }
    default:
        return nullptr;
    }
    value->setTarget(this, tag, false);
    m_audioValues.emplace_back(tag, value);
    MEventInfoController::update(nullptr, 0); // shows every value, this one too
    return value.get();
}

const char* MAudioEventController::getValueDescription(int32_t tag) const
{
    switch (tag) {
    case kFileName:
    case kEventName:
        return "Set Event Description";
    case kSnapPoint:
        return "Move Events";
    case kVolume:
        return "Set Volume";
    case kFadeIn:
        return "Modify Fade In";
    case kFadeOut:
        return "Modify Fade Out";
    case kTune:
        return "Set Finetune";
    case kFollowGlobalTranspose:
        return "Set Follow Global Transpose";
    default:
        return MEventInfoController::getValueDescription(tag);
    }
}

void MAudioEventController::showValue(int32_t tag, MEvent* object, MContext* context)
{
    auto* event = castTo<MAudioEvent>(object);
    if (tag == kAll) {
        if (event)
            for (const auto& [own, value] : m_audioValues)
                showValue(own, object, context);
        MEventInfoController::showValue(tag, object, context);
        return;
    }
    UValue* value = ownValue(tag);
    if (!value) {
        MEventInfoController::showValue(tag, object, context);
        return;
    }
    if (!event)
        return;
    const bool editable = !containerLocked(context) && !event->hasFlag(MEvent::kOtherLocked);
    switch (tag) {
    case kFileName:
        static_cast<UStringValue*>(value)->setText(event->getName() ? event->getName() : "");
        value->setEnabled(editable);
        break;
    case kSnapPoint:
        if (context)
            (void)static_cast<TTimeValue*>(value)->setTime(TTime(gSecondsDomain, snapSeconds(*event, *context)));
        value->setEnabled(!containerLocked(context) && !event->hasFlag(MEvent::kPositionLocked));
        break;
    case kEventName: {
        const char* description = event->getDescription();
        static_cast<UStringValue*>(value)->setText(description ? description : event->getName());
        value->setEnabled(editable);
        break;
    }
    case kVolume:
        static_cast<PDbValue*>(value)->setGain(event->getVolume());
        value->setEnabled(editable);
        break;
    case kFadeIn:
        static_cast<MRelativeTimeValue*>(value)->setLength(event->getFadeInLength());
        value->setEnabled(editable && !event->hasFlag(MEvent::kMuted));
        break;
    case kFadeOut:
        static_cast<MRelativeTimeValue*>(value)->setLength(event->getFadeOutLength());
        value->setEnabled(editable && !event->hasFlag(MEvent::kMuted));
        break;
    case kFollowGlobalTranspose:
        value->setValue(event->isTransposeLocked() ? 0 : 1);
        value->setEnabled(editable && event->getClip());
        break;
    case kTune:
        value->setValue(factorToCents(event->getPitchFactor()));
        value->setEnabled(editable && !event->hasFlag(MEvent::kMuted));
        break;
    default:
        break;
    }
}

Orvantide::IPtr<MCommand> MAudioEventController::makeEditCommand(int32_t tag, MEvent* object, MContext* context,
                                                                 bool& error, MEvent* reference,
                                                                 MContext* referenceContext)
{
    UValue* value = ownValue(tag);
    if (!value && (tag == kOffset || tag == kRootKey)) {
        auto* event = castTo<MAudioEvent>(object);
        auto* master = reference ? castTo<MAudioEvent>(reference) : nullptr;
        if (event && !(reference && !master) && !containerLocked(context)) {
            error = false;
            if (tag == kOffset)
                return makeOffsetCommand(*event, context, error, master, referenceContext);
            UValue* key = MEventInfoController::findValue("rootkey");
            PAudioClip* clip = event->getClip();
            if (!key || !clip || clip->getRootKey() == key->getValue())
                return {};
            return Orvantide::IPtr<MCommand>::adopt(new PAudioRootKeyCommand(clip, key->getValue()));
        }
    }
    if (!value)
        return MEventInfoController::makeEditCommand(tag, object, context, error, reference, referenceContext);
    error = false;
    auto* event = castTo<MAudioEvent>(object);
    auto* master = reference ? castTo<MAudioEvent>(reference) : nullptr;
    if (!event || (reference && !master) || containerLocked(context) || event->hasFlag(MEvent::kOtherLocked))
        return {};
    const bool relative = master && referenceContext;
    const bool isMaster = master == event;
    MDataNode* container = context ? context->getNode() : event->getParentNode();
    switch (tag) {
    case kFileName: {
        const FString& text = static_cast<UStringValue*>(value)->getText();
        const char* entered = text.getText() ? text.getText() : "";
        const char* name = event->getName() ? event->getName() : "";
        const ClipRenamer renamer = s_audioClipRenamer.load();
        if (std::strcmp(entered, name) != 0 && event->getClip() && renamer)
            (void)renamer(event->getClip(), entered);
        showValue(kFileName, event, context); // the name as it is now
        return {};
    }
    case kSnapPoint: {
        if (event->hasFlag(MEvent::kPositionLocked) || !context)
            return {};
        const double delta = static_cast<TTimeValue*>(value)->getTime().getSeconds() - snapSeconds(*event, *context);
        const double newStart = context->fromSeconds(context->getEventStartSeconds(event) + delta);
        if (newStart < 0.0) {
            error = true;
            return {};
        }
        if (newStart == event->getStart())
            return {};
        return Orvantide::IPtr<MCommand>::adopt(
            new MMoveInsideCommand(event, container, newStart, event->getPriority(), -1));
    }
    case kEventName: {
        const FString& text = static_cast<UStringValue*>(value)->getText();
        const char* name = event->getName();
        const char* entered = text.getText() ? text.getText() : "";
        if (name && std::strcmp(entered, name) == 0)
            entered = ""; // the clip's own name is no description
        const char* present = event->getDescription();
        if (std::strcmp(entered, present ? present : "") == 0)
            return {};
        return Orvantide::IPtr<MCommand>::adopt(new MAEDescriptionCommand(event, container, entered));
    }
    case kVolume: {
        double db = static_cast<PDbValue*>(value)->getFloat();
        if (relative && !isMaster)
            db = db - eventDb(*master) + eventDb(*event);
        const auto gain = static_cast<float>(PDbValue::dbToGain(db));
        if (gain == event->getVolume())
            return {};
        return Orvantide::IPtr<MCommand>::adopt(new MAudioVolumeCommand(event, container, gain));
    }
    case kFadeIn:
    case kFadeOut: {
        if (event->hasFlag(MEvent::kMuted))
            return {};
        const bool in = tag == kFadeIn;
        double length = static_cast<MRelativeTimeValue*>(value)->getLength();
        const double present = in ? event->getFadeInLength() : event->getFadeOutLength();
        if (relative && !isMaster)
            length = present + (length - (in ? master->getFadeInLength() : master->getFadeOutLength()));
        length = std::clamp(length, 0.0, std::max(event->getLength(), 0.0));
        if (!relative || isMaster)
            static_cast<MRelativeTimeValue*>(value)->setLength(length);
        if (length == present)
            return {};
        if (in)
            return Orvantide::IPtr<MCommand>::adopt(new MFadeInLengthCommand(event, container, length));
        return Orvantide::IPtr<MCommand>::adopt(new MFadeOutLengthCommand(event, container, length));
    }
    case kFollowGlobalTranspose: {
        PAudioClip* clip = event->getClip();
        const bool lock = value->getValue() < 1;
        if (!clip || clip->isTransposeLocked() == lock)
            return {};
        return Orvantide::IPtr<MCommand>::adopt(new PAudioClipTransposeLockCommand(clip, lock));
    }
    case kTune: {
        const double factor = event->getPitchFactor();
        const int32_t semis = factorToSemitones(factor);
        int32_t cents = value->getValue();
        if (relative && !isMaster)
            cents += factorToCents(factor) - factorToCents(master->getPitchFactor());
        const double newFactor = std::pow(2.0, cents / 1200.0) * std::pow(2.0, semis / 12.0);
        if (newFactor == factor)
            return {};
        return Orvantide::IPtr<MCommand>::adopt(new PAudioPitchCommand(event, container, newFactor));
    }
    default:
        return {};
    }
}

Orvantide::IPtr<MCommand> MAudioEventController::makeOffsetCommand(MAudioEvent& event, MContext* context, bool& error,
                                                                   MAudioEvent* master, MContext* masterContext)
{
    PAudioClip* clip = event.getClip();
    UValue* value = MEventInfoController::findValue("offset");
    if (event.hasFlag(MEvent::kPositionLocked) || !clip || event.isPointEvent() || !value || !context)
        return {};
    const auto* number = dynamic_cast<const UFloatValue*>(value);
    const double edited = number ? number->getFloat() : value->getValue();
    const bool relative = master && masterContext;
    double offset = edited;
    if (relative && master != &event) {
        // The master's move, carried over through seconds into this event's domain.
        const double moved = masterContext->eventLengthToSeconds(master, master->getOffset() - edited);
        offset = event.getOffset() - context->secondsToEventLength(&event, moved);
    }
    // The clip's frames at its own rate (the project's, once the clip is converted to it).
    MRoot* root = context->getRoot();
    const double projectRate = root && root->getSampleRate() > 0.0 ? root->getSampleRate() : 44100.0;
    const double rate = clip->getSampleRate() > 0.0 ? clip->getSampleRate() : projectRate;
    const double clipLength = context->secondsToEventLength(&event, static_cast<double>(clip->getLength()) / rate);
    const double highest = std::max(clipLength - event.getLength(), 0.0);
    if (relative && (offset < 0.0 || offset > highest)) {
        error = true;
        return {};
    }
    offset = std::clamp(offset, 0.0, highest);
    if (offset != event.getOffset())
        return Orvantide::IPtr<MCommand>::adopt(new MOffsetCommand(&event, context->getNode() ? context->getNode()
                                                                                            : event.getParentNode(),
                                                                  offset));
    if (!relative)
        MEventInfoController::showValue(kOffset, &event, context);
    return {};
}
