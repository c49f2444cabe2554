#include "project/meventinfocontroller.h"

#include <cmath>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintdefvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "project/mcommand.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/meditmethods.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/msizecommand.h"

CM_REGISTER_CLASS(MEventInfoController, 0)

using Orvantide::IPtr;

namespace {

MEventInfoController::ValueFactory s_factory = nullptr;
bool s_allEventsSameValue = false;

struct Named {
    const char* name;
    int32_t tag;
};
constexpr Named kNames[] = {
    {"name", MEventInfoController::kName},
    {"start", MEventInfoController::kStart},
    {MEventInfoController::kEndName, MEventInfoController::kEnd},
    {"length", MEventInfoController::kLength},
    {"offset", MEventInfoController::kOffset},
    {"muted", MEventInfoController::kMuted},
    {"locked", MEventInfoController::kLocked},
    {"transpose", MEventInfoController::kTranspose},
    {"rootkey", MEventInfoController::kRootKey},
};

int32_t tagOf(const char* name)
{
    if (!name)
        return 0;
    for (const Named& entry : kNames)
        if (std::strcmp(entry.name, name) == 0)
            return entry.tag;
    return 0;
}

IPtr<UValue> plainValue(int32_t tag)
{
    switch (tag) {
    case MEventInfoController::kName:
        return IPtr<UValue>::adopt(new UStringValue);
    case MEventInfoController::kStart:
    case MEventInfoController::kEnd:
    case MEventInfoController::kLength:
    case MEventInfoController::kOffset:
        return IPtr<UValue>::adopt(new UFloatValue(-1.0e9f, 1.0e9f));
    case MEventInfoController::kMuted: {
        static const char* const kTexts[] = {"-", "Muted", nullptr};
        return IPtr<UValue>::adopt(new UStringListValue(kTexts));
    }
    case MEventInfoController::kLocked:
        return IPtr<UValue>::adopt(new UIntValue(0, 7));
    case MEventInfoController::kTranspose:
        return IPtr<UValue>::adopt(new UIntDefValue(-100, 100, 0));
    case MEventInfoController::kRootKey:
        return IPtr<UValue>::adopt(new UIntValue(-1, 127));
    default:
        return {};
    }
}

double numberOf(const UValue* value)
{
    if (!value)
        return 0.0;
    if (const auto* number = dynamic_cast<const UFloatValue*>(value))
        return number->getFloat();
    return value->getValue();
}

// Shows a number without telling the target: showing is no edit.
void showNumber(UValue* value, double number)
{
    if (auto* floating = dynamic_cast<UFloatValue*>(value))
        floating->setFloat(static_cast<float>(number));
    else if (value)
        value->setValue(static_cast<int32_t>(std::lround(number)));
}

bool lockedByContainer(MContext* context)
{
    MEvent* container = context ? context->getEvent() : nullptr;
    return container && container->isLocked();
}

double absoluteStart(MEvent* event, MContext* context)
{
    return context ? context->toAbsolute(event->getStart()) : event->getStart();
}

// The new value for event: the edited one, or with a reference other than the event its own value
// moved by the reference's difference.
double relative(double edited, double own, double referenceOwn, bool hasReference)
{
    return hasReference ? own + edited - referenceOwn : edited;
}

} // namespace

void MEventInfoController::installValueFactory(ValueFactory factory)
{
    s_factory = factory;
}

void MEventInfoController::setAllEventsSameValue(bool on)
{
    s_allEventsSameValue = on;
}

bool MEventInfoController::allEventsSameValue()
{
    return s_allEventsSameValue;
}

MEventInfoController::MEventInfoController() = default;

MEventInfoController::MEventInfoController(MEvent* event, MContext* context)
    : MEventController(event, nullptr), m_flags(0)
{
    setContext(context);
}

MEventInfoController::~MEventInfoController()
{
    for (auto& [tag, value] : m_values)
        if (value->getTarget() == this)
            value->setTarget(nullptr, tag, false);
    setContext(nullptr);
}

void MEventInfoController::setContext(MContext* context)
{
    if (context)
        context->addReference();
    if (m_context)
        m_context->releaseReference();
    m_context = context;
}

void MEventInfoController::setSelection(const std::vector<std::pair<MEvent*, MContext*>>& selection)
{
    m_selection.clear();
    for (const auto& [event, context] : selection)
        if (event)
            m_selection.push_back({IPtr<MEvent>::share(event), IPtr<MContext>::share(context)});
    showValue(kAll, shownEvent(), shownContext());
}

void MEventInfoController::setStartResizes(bool on)
{
    m_flags = on ? (m_flags | kStartResizes) : (m_flags & ~uint32_t{kStartResizes});
}

MEvent* MEventInfoController::shownEvent() const
{
    if ((m_flags & kSelectionMode) && !m_selection.empty())
        return m_selection.front().event.get();
    return m_event;
}

MContext* MEventInfoController::shownContext() const
{
    if ((m_flags & kSelectionMode) && !m_selection.empty())
        return m_selection.front().context.get();
    return m_context;
}

const char* MEventInfoController::getEditDescription(int32_t tag)
{
    switch (tag) {
    case kName:
        return "Rename Events";
    case kStart:
        return "Move Events";
    case kEnd:
    case kLength:
        return "Size Events";
    case kOffset:
        return "Set Offset";
    case kMuted:
        return "Mute Events";
    case kLocked:
        return "Lock Event";
    case kTranspose:
        return "Transpose";
    case kRootKey:
        return "Root Key";
    default:
        return "";
    }
}

const char* MEventInfoController::getValueDescription(int32_t tag) const
{
    return getEditDescription(tag);
}

bool MEventInfoController::appliesToCurrentOnly(int32_t tag) const
{
    (void)tag;
    return false;
}

UValue* MEventInfoController::valueOf(int32_t tag) const
{
    for (const auto& [held, value] : m_values)
        if (held == tag)
            return value.get();
    return nullptr;
}

UValue* MEventInfoController::makeValue(int32_t tag)
{
    if (UValue* existing = valueOf(tag))
        return existing;
    IPtr<UValue> value = s_factory ? s_factory(tag) : IPtr<UValue>();
    if (!value)
        value = plainValue(tag);
    if (!value)
        return nullptr;
    value->setTarget(this, tag, false);
    m_values.emplace_back(tag, value);
    showValue(tag, shownEvent(), shownContext());
    return value.get();
}

UValue* MEventInfoController::findValue(const char* name)
{
    const int32_t tag = tagOf(name);
    if (!tag || !shownEvent())
        return nullptr;
    return makeValue(tag);
}

void MEventInfoController::showValue(int32_t tag, MEvent* event, MContext* context)
{
    if (!event)
        return;
    if (tag == kAll) {
        for (const Named& entry : kNames)
            if (valueOf(entry.tag))
                showValue(entry.tag, event, context);
        return;
    }
    UValue* value = valueOf(tag);
    if (!value)
        return;
    const bool locked = lockedByContainer(context);
    const bool enabled = !locked;
    const bool otherLocked = event->hasFlag(MEvent::kOtherLocked);
    const bool positionLocked = event->hasFlag(MEvent::kPositionLocked);
    const bool sizeLocked = event->hasFlag(MEvent::kSizeLocked);
    switch (tag) {
    case kName:
        if (auto* text = dynamic_cast<UStringValue*>(value))
            text->setText(event->getName());
        value->setEnabled(enabled && !otherLocked);
        break;
    case kStart:
        showNumber(value, absoluteStart(event, context));
        value->setEnabled(enabled && !positionLocked);
        break;
    case kEnd:
        showNumber(value, absoluteStart(event, context) + event->getLength());
        value->setEnabled(enabled && !sizeLocked);
        break;
    case kLength:
        showNumber(value, event->getLength());
        value->setEnabled(enabled && !sizeLocked);
        break;
    case kOffset:
        showNumber(value, event->getOffset());
        value->setEnabled(enabled && !positionLocked);
        break;
    case kMuted:
        showNumber(value, event->hasFlag(MEvent::kMuted) ? 1 : 0);
        value->setEnabled(enabled && !otherLocked);
        break;
    case kLocked:
        showNumber(value, MEditLockCommand::lockOf(*event));
        value->setEnabled(enabled);
        break;
    case kTranspose:
        if (context && context->getEditMethods()) {
            showNumber(value, event->getTranspose());
            value->setEnabled(enabled && !otherLocked);
        }
        break;
    case kRootKey:
        showNumber(value, event->getRootKey());
        break;
    default:
        break;
    }
}

IPtr<MCommand> MEventInfoController::makeEditCommand(int32_t tag, MEvent* event, MContext* context,
                                                     bool& error, MEvent* reference,
                                                     MContext* referenceContext)
{
    error = false;
    UValue* value = valueOf(tag);
    if (!event || !value)
        return {};
    MDataNode* node = context && context->getNode() ? context->getNode() : event->getParentNode();
    const bool hasReference = reference && reference != event;
    MContext* refContext = referenceContext ? referenceContext : context;
    const double edited = numberOf(value);
    const uint16_t flags = event->getFlags();
    switch (tag) {
    case kName: {
        const auto* text = dynamic_cast<UStringValue*>(value);
        if ((flags & MEvent::kOtherLocked) || !text)
            return {};
        const char* name = event->getName();
        if (std::strcmp(name ? name : "", text->getText().getText()) == 0)
            return {};
        return IPtr<MCommand>::adopt(new MRenameCommand(event, node, text->getText().getText()));
    }
    case kStart: {
        const double own = absoluteStart(event, context);
        const double referenceOwn = hasReference ? absoluteStart(reference, refContext) : own;
        const double start = relative(edited, own, referenceOwn, hasReference);
        const double local = context ? context->toLocal(start) : start;
        if (isStartResizes()) {
            if ((flags & (MEvent::kPositionLocked | MEvent::kSizeLocked)) || event->isPointEvent() ||
                !context)
                return {};
            double minStart = 0.0, maxStart = 0.0, minEnd = 0.0, maxEnd = 0.0;
            const double seconds = context->toSeconds(local);
            if (!event->getResizeLimits(*context, 0, minStart, maxStart, minEnd, maxEnd) ||
                seconds < minStart || seconds > maxStart) {
                error = true;
                return {};
            }
            return IPtr<MCommand>::adopt(new MSizeStartCommand(event, context, local));
        }
        if ((flags & MEvent::kPositionLocked) || local == event->getStart())
            return {};
        return IPtr<MCommand>::adopt(new MMoveInsideCommand(event, node, local, event->getPriority(), -1));
    }
    case kEnd: {
        if ((flags & MEvent::kSizeLocked) || event->isPointEvent() || !context)
            return {};
        const double own = absoluteStart(event, context) + event->getLength();
        const double referenceOwn =
            hasReference ? absoluteStart(reference, refContext) + reference->getLength() : own;
        const double end = relative(edited, own, referenceOwn, hasReference);
        if (end == own)
            return {};
        return IPtr<MCommand>::adopt(new MSizeEndCommand(event, context, context->toLocal(end)));
    }
    case kLength: {
        if ((flags & MEvent::kSizeLocked) || event->isPointEvent())
            return {};
        const double own = event->getLength();
        const double length =
            relative(edited, own, hasReference ? reference->getLength() : own, hasReference);
        // Too short or unchanged: the old length shows again.
        if (!(length > MEvent::kMinimumLength) || length == own) {
            error = true;
            return {};
        }
        return IPtr<MCommand>::adopt(new MLengthCommand(event, node, length));
    }
    case kOffset: {
        if ((flags & MEvent::kPositionLocked) || !event->hasContent())
            return {};
        const double own = event->getOffset();
        const double offset =
            relative(edited, own, hasReference ? reference->getOffset() : own, hasReference);
        if (offset == own) {
            error = true;
            return {};
        }
        return IPtr<MCommand>::adopt(new MOffsetCommand(event, node, offset));
    }
    case kMuted: {
        if ((flags & MEvent::kOtherLocked) || !event->canMute())
            return {};
        const bool muted = edited != 0.0;
        if (muted == event->hasFlag(MEvent::kMuted))
            return {};
        return IPtr<MCommand>::adopt(new MMuteCommand(event, node, muted));
    }
    case kLocked: {
        const auto lock = static_cast<uint16_t>(static_cast<int32_t>(edited) & 0x7);
        if (lock == MEditLockCommand::lockOf(*event))
            return {};
        return IPtr<MCommand>::adopt(new MEditLockCommand(event, node, lock));
    }
    case kTranspose: {
        MEditMethods* methods = context ? context->getEditMethods() : nullptr;
        if (!methods || (flags & MEvent::kOtherLocked))
            return {};
        const double own = event->getTranspose();
        const double transpose =
            relative(edited, own, hasReference ? reference->getTranspose() : own, hasReference);
        if (transpose < -100.0 || transpose > 100.0) {
            error = true;
            return {};
        }
        if (transpose == own)
            return {};
        bool refused = false;
        IPtr<MCommand> command =
            methods->createTransposeCommand(event, node, static_cast<int32_t>(transpose - own), refused);
        error = refused;
        return command;
    }
    default:
        return {};
    }
}

bool MEventInfoController::endFitsEveryEvent(const std::vector<std::pair<MEvent*, MContext*>>& events,
                                             MEvent* reference) const
{
    MContext* shownIn = shownContext();
    if (!shownIn)
        return true;
    const double edited = shownIn->toSeconds(shownIn->toLocal(numberOf(valueOf(kEnd))));
    const double referenceEnd = reference ? shownIn->getEventEndSeconds(reference) : 0.0;
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
    for (const auto& [event, context] : events) {
        if (!context || event->isPointEvent() || event->hasFlag(MEvent::kSizeLocked))
            continue;
        double minStart = 0.0, maxStart = 0.0, minEnd = 0.0, maxEnd = 0.0;
        if (!event->getResizeLimits(*context, 0, minStart, maxStart, minEnd, maxEnd))
            continue;
        // Every event moves its end by the same difference, or takes the very value.
        const double difference = reference ? context->getEventEndSeconds(event) - referenceEnd : 0.0;
        lowest = std::fmax(lowest, minEnd - difference);
        highest = std::fmin(highest, maxEnd - difference);
    }
    return lowest <= highest && edited >= lowest && edited <= highest;
}

void MEventInfoController::edit(int32_t tag)
{
    MEvent* shown = shownEvent();
    MContext* shownIn = shownContext();
    if (!shown || lockedByContainer(shownIn)) {
        showValue(kAll, shown, shownIn);
        return;
    }
    std::vector<std::pair<MEvent*, MContext*>> events;
    if ((m_flags & kSelectionMode) && !m_selection.empty() && !appliesToCurrentOnly(tag)) {
        for (const Selected& selected : m_selection)
            events.emplace_back(selected.event.get(), selected.context.get());
    } else {
        events.emplace_back(shown, shownIn);
    }
    MEvent* reference = s_allEventsSameValue ? nullptr : shown;
    if (tag == kEnd && events.size() > 1 && !endFitsEveryEvent(events, reference)) {
        showValue(kAll, shown, shownIn);
        return;
    }
    MRoot* root = shownIn && shownIn->getRoot() ? shownIn->getRoot() : shown->getProjectRoot();
    if (!root && shown->getParentNode())
        root = shown->getParentNode()->getRoot();
    MCommandPreparer preparer(root);
    for (const auto& [event, context] : events) {
        bool error = false;
        IPtr<MCommand> command = makeEditCommand(tag, event, context, error, reference, shownIn);
        if (error) {
            showValue(kAll, shown, shownIn);
            return;
        }
        if (command)
            preparer.addCommand(command.take());
    }
    const char* description = getValueDescription(tag);
    if (tag == kMuted && numberOf(valueOf(kMuted)) == 0.0)
        description = "Unmute Events";
    if (tag == kLocked && numberOf(valueOf(kLocked)) == 0.0)
        description = "Unlock Event";
    if (!preparer.isEmpty())
        (void)preparer.perform(description);
    showValue(kAll, shown, shownIn);
}

void MEventInfoController::stepValue(const char* name, int32_t steps)
{
    const int32_t tag = tagOf(name);
    UValue* value = tag ? makeValue(tag) : nullptr;
    if (!value || steps == 0)
        return;
    if (tag == kName || tag == kRootKey)
        return;
    double number = numberOf(value) + steps;
    if (tag == kMuted)
        number = number > 0 ? 1 : 0;
    else if (tag == kLocked)
        number = std::fmin(7.0, std::fmax(0.0, number));
    showNumber(value, number);
    edit(tag);
}

void MEventInfoController::update(CmObject* sender, int32_t message)
{
    (void)message;
    // Values of derived controllers are bound to this one as well, with their own tags.
    auto* value = castTo<UValue>(sender);
    if (value && value->getTarget() == this) {
        if (!m_editing) {
            m_editing = true;
            edit(value->getTag());
            m_editing = false;
        }
        return;
    }
    showValue(kAll, shownEvent(), shownContext());
}

int32_t MEventInfoController::notify(FMessage& message)
{
    if (message.hasName("invalid")) {
        showValue(kAll, shownEvent(), shownContext());
        return 1;
    }
    return MEventController::notify(message);
}
