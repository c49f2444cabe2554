#include "project/mmarkertrackevent.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/ftranslationtable.h"
#include "project/maccessor.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mlistnode.h"
#include "project/mmarkertrackeditmethods.h"
#include "project/mmacrocommand.h"
#include "project/mnodedomaincommand.h"
#include "project/mmarkerevent.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackclasses.h"
#include "project/msizecommand.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(MMarkerTrackEvent, 0)
CM_REGISTER_PERSISTENT(MMarkerTrackEvent)

namespace {

std::atomic<MMarkerTrackEvent::WindowHook> s_windowHook{nullptr};

// The class under which components make a new range marker.
constexpr Orvantide::TUID kRangeMarkerClass = {0x42, 0xC6, 0x2F, 0xB5, 0x6F, 0xAA, 0x32, 0x4D,
                                               0xAF, 0xA2, 0x7C, 0xE2, 0x72, 0xC1, 0xF8, 0x1B};

Orvantide::FUnknown* createPositionMarker()
{
    return static_cast<Orvantide::IMarkerObject*>(new MMarkerEvent);
}

Orvantide::FUnknown* createRangeMarker()
{
    return static_cast<Orvantide::IMarkerObject*>(new MRangeMarkerEvent);
}

void registerMarkerHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IMarkerObject::iid), &createPositionMarker);
    (void)registerHostClass(FUID(kRangeMarkerClass), &createRangeMarker);
    MMarkerTrackEvent::registerTrackClass(FComponentRegistry::global());
}

CmObject* createMarkerTrackFor(CmObject* owner, FComponentDescription* entry)
{
    (void)entry;
    if (!castTo<MRoot>(owner))
        return nullptr;
    auto* track = new MMarkerTrackEvent;
    track->setName(translateText("Marker"));
    return track;
}

[[maybe_unused]] const int32_t s_markerHostClassToken = registerStartupFunction(0, &registerMarkerHostClasses);

MMarkerEvent* markerOf(CmIDLink* link)
{
    return link ? castTo<MMarkerEvent>(static_cast<MEvent*>(link)) : nullptr;
}

bool isPositionMarker(const MMarkerEvent* marker)
{
    return marker && marker->isZeroLength();
}

bool nearlyEqual(double a, double b, double within)
{
    return std::fabs(a - b) <= within;
}

} // namespace

MMarkerTrackEvent::MMarkerTrackEvent()
{
    auto node = Orvantide::IPtr<MListNode>::adopt(new MListNode(translateText("Marker")));
    attach(node.get());
    // The track base stores and restores its height and settings only beside a device link.
    auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
    setTrack(link.get());
    setTrackFlags(getTrackFlags() | kGlobalTrack);
}

MMarkerTrackEvent::~MMarkerTrackEvent()
{
    if (MDataNode* node = getNode())
        node->removeDependent(this);
}

bool MMarkerTrackEvent::attach(MDataNode* node)
{
    return attachFollowingNode(node);
}

void MMarkerTrackEvent::update(CmObject* sender, int32_t message)
{
    if (sender && sender == getNode())
        changed(message);
}

void MMarkerTrackEvent::registerTrackClass(FComponentRegistry& registry)
{
    if (!registry.findEntry(MTrackClasses::kCategory, kTrackClassName))
        (void)registry.registerClass(MTrackClasses::kCategory, kTrackClassName, kTrackClassOrder,
                                     &createMarkerTrackFor, nullptr);
}

void MMarkerTrackEvent::setRoot(MRoot* root)
{
    MTrackEvent::setRoot(root);
    auto* node = castTo<MListNode>(getNode());
    if (!node)
        return;
    for (CmIDLink* link = node->events().getFirst(); link; link = link->getNext())
        if (auto* locator = castTo<MCycleEvent>(static_cast<MEvent*>(link)))
            root ? locator->bind() : locator->unbind();
}

Orvantide::tresult MMarkerTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IMarkerTrack::iid, static_cast<Orvantide::IMarkerTrack*>(this)}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

double MMarkerTrackEvent::toTrack(double seconds) const
{
    const MDataNode* node = getNode();
    return node ? TTimeDomain().convert(node->getDomain(), seconds) : seconds;
}

double MMarkerTrackEvent::toSeconds(double position) const
{
    const MDataNode* node = getNode();
    return node ? node->getDomain().convert(TTimeDomain(), position) : position;
}

void MMarkerTrackEvent::performCommand(MCommand* command, const char* description)
{
    auto held = Orvantide::IPtr<MCommand>::adopt(command);
    MRoot* root = getProjectRoot();
    if (root && !root->hasFlag(kOtherLocked))
        (void)held->perform(translateText(description), root);
    else
        held->executeWithoutHistory();
}

// ---- numbers

int32_t MMarkerTrackEvent::nextFreeId(bool ranges)
{
    MDataNode* node = getNode();
    if (!node)
        return 1;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    const int32_t count = accessor->count();
    std::vector<bool> free(static_cast<size_t>(count) + 1, true);
    for (int32_t i = 0; i < count; ++i) {
        MMarkerEvent* marker = markerOf(accessor->getAt(i));
        if (!marker || (ranges ? !marker->isA(MRangeMarkerEvent::kClassName) : !isPositionMarker(marker)))
            continue;
        const int64_t bit = static_cast<int64_t>(marker->getMarkerId()) - 1;
        if (bit >= 0 && bit < static_cast<int64_t>(free.size()))
            free[static_cast<size_t>(bit)] = false;
    }
    for (size_t bit = 0; bit < free.size(); ++bit)
        if (free[bit])
            return static_cast<int32_t>(bit) + 1;
    return count + 1;
}

int32_t MMarkerTrackEvent::nextFreeMarkerId()
{
    return nextFreeId(false);
}

int32_t MMarkerTrackEvent::nextFreeRangeMarkerId()
{
    return nextFreeId(true);
}

MMarkerEvent* MMarkerTrackEvent::findMarker(int32_t id)
{
    MDataNode* node = getNode();
    if (!node)
        return nullptr;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (MMarkerEvent* marker = markerOf(accessor->getAt(i)); isPositionMarker(marker) && marker->getMarkerId() == id)
            return marker;
    return nullptr;
}

MRangeMarkerEvent* MMarkerTrackEvent::findRangeMarker(int32_t id)
{
    MDataNode* node = getNode();
    if (!node)
        return nullptr;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (auto* range = castTo<MRangeMarkerEvent>(accessor->getAt(i)); range && range->getMarkerId() == id)
            return range;
    return nullptr;
}

bool MMarkerTrackEvent::hasMarkerAt(double position)
{
    MDataNode* node = getNode();
    if (!node)
        return false;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (MMarkerEvent* marker = markerOf(accessor->getAt(i));
            isPositionMarker(marker) && nearlyEqual(marker->getStart(), position, kSameBoundary))
            return true;
    return false;
}

void MMarkerTrackEvent::ensureUniqueMarkerId(MMarkerEvent* marker)
{
    MDataNode* node = getNode();
    if (!node || !marker)
        return;
    bool conflict = false;
    {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        for (int32_t i = 0; i < accessor->count() && !conflict; ++i) {
            MMarkerEvent* other = markerOf(accessor->getAt(i));
            conflict = other && other != marker && std::strcmp(other->getClassName(), marker->getClassName()) == 0 &&
                       other->getMarkerId() == marker->getMarkerId();
        }
    }
    if (conflict)
        marker->setMarkerId(marker->isZeroLength() ? nextFreeMarkerId() : nextFreeRangeMarkerId());
}

// ---- Orvantide::IMarkerTrack

int32_t MMarkerTrackEvent::getMarkerCount()
{
    MDataNode* node = getNode();
    if (!node)
        return 0;
    int32_t count = 0;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        count += isPositionMarker(markerOf(accessor->getAt(i))) ? 1 : 0;
    return count;
}

int32_t MMarkerTrackEvent::getCycleMarkerCount()
{
    MDataNode* node = getNode();
    if (!node)
        return 0;
    int32_t count = 0;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        count += castTo<MRangeMarkerEvent>(accessor->getAt(i)) ? 1 : 0;
    return count;
}

void MMarkerTrackEvent::setMarker(double seconds, int32_t id)
{
    MDataNode* node = getNode();
    if (!node || !std::isfinite(seconds))
        return;
    const double position = toTrack(seconds);
    if (id >= 0 && !isMarkerIdFree(id)) {
        MMarkerEvent* marker = findMarker(id);
        if (marker)
            performCommand(new MMoveInsideCommand(marker, node, position, marker->getPriority(), -1), "Move Events");
        return;
    }
    auto marker = Orvantide::IPtr<MMarkerEvent>::adopt(new MMarkerEvent(position, id >= 0 ? id : nextFreeMarkerId()));
    performCommand(new MInsertCommand(marker.get(), node), "Insert Marker");
}

void MMarkerTrackEvent::setRangeMarker(double start, double end, int32_t id)
{
    MDataNode* node = getNode();
    if (!node || !std::isfinite(start) || !std::isfinite(end))
        return;
    const double s = toTrack(start);
    const double length = toTrack(end) - s;
    MRangeMarkerEvent* existing = id >= 0 ? findRangeMarker(id) : nullptr;
    if (!existing) {
        auto marker = Orvantide::IPtr<MRangeMarkerEvent>::adopt(
            new MRangeMarkerEvent(s, length, id >= 0 ? id : nextFreeRangeMarkerId()));
        performCommand(new MInsertCommand(marker.get(), node), "Insert Marker");
        return;
    }
    if (existing->getStart() == s && existing->getLength() == length)
        return;
    performCommand(new MSizeCommand(existing, node, s, length, 0.0, MSizeCommand::kStart | MSizeCommand::kLength),
                   "Move Events");
}

bool MMarkerTrackEvent::getMarkerPosition(int32_t id, double& seconds)
{
    MMarkerEvent* marker = findMarker(id);
    if (!marker)
        return false;
    seconds = toSeconds(marker->getStart());
    return true;
}

bool MMarkerTrackEvent::getCycleMarkerRange(int32_t id, double& start, double& end)
{
    MRangeMarkerEvent* range = findRangeMarker(id);
    if (!range)
        return false;
    start = toSeconds(range->getStart());
    end = toSeconds(range->getStart() + range->getLength());
    return true;
}

bool MMarkerTrackEvent::getNeighbourMarker(int32_t direction, double& seconds)
{
    return findNearestMarker(direction == kPrevious, seconds);
}

bool MMarkerTrackEvent::findNearestMarker(bool backward, double& seconds)
{
    MDataNode* node = getNode();
    if (!node || std::isnan(seconds))
        return false;
    const double t = toTrack(seconds);
    bool found = false;
    double best = 0.0;
    auto consider = [&](double boundary) {
        if (nearlyEqual(boundary, t, kSameBoundary) || (backward ? boundary > t : boundary < t))
            return;
        if (!found || (backward ? boundary > best : boundary < best))
            best = boundary;
        found = true;
    };
    {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        for (int32_t i = 0; i < accessor->count(); ++i) {
            MEvent* event = accessor->getAt(i);
            consider(event->getStart());
            if (MMarkerEvent* marker = markerOf(event); marker && !marker->isZeroLength())
                consider(event->getStart() + event->getLength());
        }
    }
    if (found)
        seconds = toSeconds(best);
    return found;
}

MRangeMarkerEvent* MMarkerTrackEvent::findRangeMarkerAt(double start, double end)
{
    MDataNode* node = getNode();
    if (!node)
        return nullptr;
    const double s = toTrack(start);
    const double length = toTrack(end) - s;
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (auto* range = castTo<MRangeMarkerEvent>(accessor->getAt(i));
            range && nearlyEqual(range->getStart(), s, 0.00001) && nearlyEqual(range->getLength(), length, 0.00001))
            return range;
    return nullptr;
}

void MMarkerTrackEvent::openMarkerWindow()
{
    if (WindowHook hook = s_windowHook.load())
        hook(*this);
}

void MMarkerTrackEvent::setMarkerWindowHook(WindowHook hook)
{
    s_windowHook.store(hook);
}

// ---- time domain

bool MMarkerTrackEvent::changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                                            std::vector<MDataNode*>& visited)
{
    (void)context;
    MDataNode* node = getNode();
    if (!node || node->getDomain() == domain)
        return true;
    visited.push_back(node);
    const TTimeDomain from = node->getDomain();
    const auto accessor = node->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; accessor && i < accessor->count(); ++i) {
        MEvent* event = accessor->getAt(i);
        MMarkerEvent* marker = markerOf(event);
        if (!marker)
            continue;
        const double start = from.convert(domain, marker->getStart());
        uint32_t changes = MSizeCommand::kStart;
        double length = 0.0;
        if (!marker->isZeroLength()) {
            const double endSeconds = from.toSeconds(marker->getStart() + marker->getLength());
            length = domain.fromSeconds(endSeconds) - start;
            changes |= MSizeCommand::kLength;
        }
        (void)macro.addCommand(new MSizeCommand(marker, node, start, length, 0.0, changes));
    }
    (void)macro.addCommand(new MNodeDomainCommand(node, domain));
    return true;
}

// ---- stored form

bool MMarkerTrackEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MTrackEvent::readObject(archive))
        return false;
    if (auto* node = castTo<MListNode>(getNode())) {
        const auto accessor = node->newAccessor(MLockMode::kWrite);
        int32_t dropped = 0;
        for (CmIDLink* link = node->events().getFirst(); link && dropped < 2;) {
            auto* event = static_cast<MEvent*>(link);
            link = link->getNext();
            // Locators belong to the transport; the reference the list held goes with the marker.
            if (castTo<MCycleEvent>(event) && accessor->remove(event)) {
                event->releaseReference();
                ++dropped;
            }
        }
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

MEditMethods* MMarkerTrackEvent::editMethods() const
{
    return &MMarkerTrackEditMethods::instance();
}
