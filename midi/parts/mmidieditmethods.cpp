#include "midi/parts/mmidieditmethods.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/events/mmidievent.h"
#include "midi/parts/mmidipart.h"
#include "midi/parts/mmidipartfunctions.h"
#include "project/melementcommands.h"
#include "project/mmacrocommand.h"
#include "midi/setup/pmidisetup.h"
#include "project/mcontext.h"
#include "project/mtrackevent.h"
#include "project/mtransfertrack.h"

#include <algorithm>
#include <cstring>

CM_REGISTER_CLASS(MShouldSplitFilter, 0)

namespace midieditmethods_functions {
constexpr const char* kThinOut = "Thin Out";
constexpr const char* kDissolvePart = "Dissolve Part";
constexpr int32_t kDissolveBars = 2;
} // namespace midieditmethods_functions

bool MMidiEditMethods::knowsFunction(const char* name)
{
    using namespace midieditmethods_functions;
    return name && (std::strcmp(name, kThinOut) == 0 || std::strcmp(name, kDissolvePart) == 0);
}

bool MMidiEditMethods::runFunction(const char* name, MMidiPartEvent& part, MContext& context, MMacroCommand& macro)
{
    using namespace midieditmethods_functions;
    if (!knowsFunction(name))
        return false;
    if (std::strcmp(name, kThinOut) == 0)
        return MMidiPartFunctions::thinOut(part, macro, context);
    // The new parts take the place of the dissolved one: it leaves its track in the same macro.
    MDataNode* track = part.getParentNode();
    if (!track || !MMidiPartFunctions::dissolveAtSilences(part, context, macro, kDissolveBars))
        return false;
    (void)macro.addCommand(new MRemoveCommand(&part, track));
    return true;
}

namespace midieditmethods_detail {

constexpr double kLengthOfPointEvent = 0.5;

MTransferTrack* midiTransferOf(CmObject* object)
{
    auto* transfer = castTo<MTransferTrack>(object);
    if (!transfer || !transfer->getTrackClassName() ||
        std::strcmp(transfer->getTrackClassName(), "MMidiTrackEvent") != 0 || transfer->getEvents().empty())
        return nullptr;
    const Orvantide::IPtr<MEvent>& first = transfer->getEvents().front();
    return first && first->isA(MMidiEvent::kClassName) ? transfer : nullptr;
}

} // namespace midieditmethods_detail

MMidiPartEditMethods& MMidiPartEditMethods::instance()
{
    static MMidiPartEditMethods methods;
    return methods;
}

bool MMidiPartEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)context;
    return event &&
           (event->isA(MMidiEvent::kClassName) || event->isA("MSmfEvent") || event->isA("MScoreEvent"));
}

MMidiTrackEditMethods& MMidiTrackEditMethods::instance()
{
    static MMidiTrackEditMethods methods;
    return methods;
}

bool MMidiTrackEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    if (!event || isSharedPartOfOtherDomain(event, context))
        return false;
    return event->isA(MMidiPartEvent::kClassName);
}

bool MMidiTrackEditMethods::acceptsObject(CmObject* object, MContext& context)
{
    if (auto* event = castTo<MEvent>(object))
        return acceptsEvent(event, context);
    return midieditmethods_detail::midiTransferOf(object) != nullptr;
}

Orvantide::IPtr<MEvent> MMidiTrackEditMethods::createFromDrop(MContext& context, CmObject* object,
                                                              double seconds)
{
    MTransferTrack* transfer = midieditmethods_detail::midiTransferOf(object);
    if (!transfer)
        return {};
    MTrackEvent* track = context.getTrack();
    const char* name = track ? track->getName() : nullptr;
    auto part = Orvantide::IPtr<MMidiPartEvent>::adopt(new MMidiPartEvent(name, context.getTimeFormat()));
    context.setEventStartSeconds(part.get(), seconds, false);
    MDataNode* content = part->getNode();
    double end = 0.0;
    for (const Orvantide::IPtr<MEvent>& event : transfer->getEvents()) {
        if (!event)
            continue;
        Orvantide::IPtr<MEvent> copy = static_cast<const MEvent*>(event.get())->clone(0);
        if (!copy)
            continue;
        auto* midi = castTo<MMidiEvent>(copy.get());
        const double start = copy->getStart();
        const bool hasLength = midi && midi->getMidiStatus() == 144;
        end = std::max(end,
                       start + (hasLength ? copy->getLength() : midieditmethods_detail::kLengthOfPointEvent));
        if (content && content->insert(copy.get()))
            (void)copy.take();
    }
    part->setLength(end);
    return part;
}

MShouldSplitFilter& MShouldSplitFilter::instance()
{
    static MShouldSplitFilter filter;
    return filter;
}

bool MShouldSplitFilter::accept(MEvent* event)
{
    auto* midi = castTo<MMidiEvent>(event);
    if (!midi)
        return false;
    const PMidiSetup& setup = PMidiSetup::instance();
    return midi->getMidiStatus() == 144 ? setup.isSet(PMidiSetup::kSplitEvents)
                                        : setup.isSet(PMidiSetup::kSplitControllers);
}
