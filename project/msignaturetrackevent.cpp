#include "project/msignaturetrackevent.h"

#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "project/maccessor.h"
#include "project/mroot.h"
#include "project/msignaturetracknode.h"
#include "project/mtimesignatureevent.h"

CM_REGISTER_CLASS(MSignatureTrackEvent, 2)

namespace {

Orvantide::FUnknown* createFreeSignatureTrack()
{
    return static_cast<Orvantide::ISignatureTrack*>(new MSignatureTrackEvent(4, 4));
}

void registerSignatureHostClasses()
{
    MSignatureTrackEvent::registerHostClass();
}

[[maybe_unused]] const int32_t s_signatureHostClassToken =
    registerStartupFunction(0, &registerSignatureHostClasses);

bool keepsSignIn32Bits(int64_t value)
{
    return (static_cast<int32_t>(value) < 0) == (value < 0);
}

int32_t narrowed(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

MSignatureTrackEvent::MSignatureTrackEvent()
{
    auto node = Orvantide::IPtr<MSignatureTrackNode>::adopt(new MSignatureTrackNode);
    attach(node.get());
    addFlags(kNotEditable);
    setTrackFlags(getTrackFlags() | kGlobalTrack);
}

MSignatureTrackEvent::MSignatureTrackEvent(int16_t numerator, int16_t denominator) : MSignatureTrackEvent()
{
    auto first =
        Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(0, numerator, denominator));
    if (getSignatureNode()->insert(first.get()))
        (void)first.take();
}

MSignatureTrackEvent::MSignatureTrackEvent(const MSignatureTrackEvent& other) : MTrackEvent(other)
{
    if (!getNode()) {
        MSignatureTrackNode* source = other.getSignatureNode();
        auto node = Orvantide::IPtr<MSignatureTrackNode>::adopt(source ? new MSignatureTrackNode(*source)
                                                                       : new MSignatureTrackNode);
        attach(node.get());
    }
    publishMap();
}

MSignatureTrackEvent::~MSignatureTrackEvent() = default;

Orvantide::tresult MSignatureTrackEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* track = static_cast<Orvantide::ISignatureTrack*>(this);
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::ISignatureTrack::iid, track}, {Orvantide::ISignatureTrack::obsoleteIid, track}}))
        return Orvantide::kResultOk;
    return MTrackEvent::queryInterface(iid, obj);
}

MSignatureTrackNode* MSignatureTrackEvent::getSignatureNode() const
{
    return castTo<MSignatureTrackNode>(getNode());
}

void MSignatureTrackEvent::publishMap()
{
    std::vector<MSignaturePoint> points;
    if (MSignatureTrackNode* node = getSignatureNode()) {
        points.reserve(static_cast<size_t>(node->getCount()));
        for (CmIDLink* link = node->events().getFirst(); link; link = link->getNext())
            if (auto* event = castTo<MTimeSignatureEvent>(static_cast<MEvent*>(link)))
                points.push_back({event->getPosition(), event->getNumerator(), event->getDenominator()});
    }
    m_publisher.publish(std::make_unique<const MSignatureMap>(std::move(points)));
    deferChanged(1);
}

// ---- queries: the published map only

bool MSignatureTrackEvent::getBarPosition(double ticks, Orvantide::BarPosition* out)
{
    if (!out)
        return false;
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->ticksToBars(ticks, *out);
}

double MSignatureTrackEvent::barsToTicks(int64_t bar, int32_t beat, double tick)
{
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->barsToTicks(bar, beat, tick);
}

int64_t MSignatureTrackEvent::snapToBar(int64_t position, int32_t mode, int32_t threshold)
{
    const MSignatureMapPublisher::Reader map(m_publisher);
    return map->snapToBar(position, mode, threshold);
}

bool MSignatureTrackEvent::isSignatureMapModified()
{
    const MDataNode* node = getNode();
    return node && node->isModified();
}

bool MSignatureTrackEvent::ticksToBars32(double ticks, Orvantide::BarPosition32* out)
{
    Orvantide::BarPosition wide;
    if (!out || !getBarPosition(ticks, &wide))
        return false;
    if (!keepsSignIn32Bits(wide.barStart) || !keepsSignIn32Bits(wide.bar) ||
        !keepsSignIn32Bits(wide.signaturePosition) || wide.nextBarStart < 0)
        return false;
    out->barStart = static_cast<int32_t>(wide.barStart);
    out->nextBarStart = narrowed(wide.nextBarStart);
    out->bar = static_cast<int32_t>(wide.bar);
    out->beat = wide.beat;
    out->tick = wide.tick;
    out->signaturePosition = static_cast<int32_t>(wide.signaturePosition);
    out->nextSignaturePosition = narrowed(wide.nextSignaturePosition);
    out->numerator = wide.numerator;
    out->denominator = wide.denominator;
    return true;
}

double MSignatureTrackEvent::barsToTicks32(int32_t bar, int32_t beat, double tick)
{
    return barsToTicks(bar, beat, tick);
}

void MSignatureTrackEvent::setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator)
{
    setSignatureAt(position, numerator, denominator);
}

int32_t MSignatureTrackEvent::snapToBar32(int32_t position, int32_t mode, int32_t threshold)
{
    const int64_t snapped = snapToBar(position, mode, threshold);
    return keepsSignIn32Bits(snapped) && snapped == static_cast<int32_t>(snapped)
               ? static_cast<int32_t>(snapped)
               : position;
}

// ---- edits

void MSignatureTrackEvent::setSignatureAt(int64_t position, int32_t numerator, int32_t denominator)
{
    MSignatureTrackNode* node = getSignatureNode();
    if (!node)
        return;
    const auto n = static_cast<int16_t>(numerator);
    const auto d = static_cast<int16_t>(denominator);
    MTimeSignatureEvent* existing = nullptr;
    {
        const auto accessor = node->newAccessor(MLockMode::kRead);
        existing = castTo<MTimeSignatureEvent>(accessor->nearest(static_cast<double>(position)));
    }
    if (existing && existing->getPosition() == position) {
        existing->setSignature(n, d);
        return;
    }
    auto event = Orvantide::IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(position, n, d));
    if (node->insert(event.get()))
        (void)event.take();
}

void MSignatureTrackEvent::setRoot(MRoot* root)
{
    if (MDataNode* node = getNode())
        node->setDomain(
            root ? TTimeDomain(root->getTempoTrack(), static_cast<Orvantide::ISignatureTrack*>(this))
                 : TTimeDomain());
    MTrackEvent::setRoot(root);
}

void MSignatureTrackEvent::registerHostClass()
{
    (void)::registerHostClass(FUID(Orvantide::ISignatureTrack::iid), &createFreeSignatureTrack);
    (void)::registerHostClass(FUID(Orvantide::ISignatureTrack::obsoleteIid), &createFreeSignatureTrack);
}
