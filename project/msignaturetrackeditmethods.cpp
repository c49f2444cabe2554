#include "project/msignaturetrackeditmethods.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "project/barsoperation.h"
#include "project/gaction.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mbaroperations.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mshufflecommands.h"
#include "project/mtimesignatureevent.h"

using Orvantide::IPtr;

namespace {

std::vector<MSignatureTrackEditMethods::Point> signatureEditPointsOf(MAccessor& accessor)
{
    std::vector<MSignatureTrackEditMethods::Point> points;
    accessor.first();
    while (!accessor.isDone())
        if (auto* event = dynamic_cast<MTimeSignatureEvent*>(accessor.next()))
            points.push_back({event->getPosition(), event->getNumerator(), event->getDenominator(), event});
    return points;
}

const MSignatureTrackEditMethods::Point* signatureEditAt(const std::vector<MSignatureTrackEditMethods::Point>& points,
                                                         int64_t position)
{
    for (const auto& point : points)
        if (point.position == position)
            return &point;
    return nullptr;
}

bool signatureEditUsable(double start, double length)
{
    return std::isfinite(start) && std::isfinite(length) && length > 0.0;
}

int64_t signatureEditBarTicks(const MSignatureMap& map, int64_t bar)
{
    return static_cast<int64_t>(map.barsToTicks(bar, 0, 0.0) + 0.5);
}

} // namespace

MSignatureTrackEditMethods& MSignatureTrackEditMethods::instance()
{
    static MSignatureTrackEditMethods methods;
    return methods;
}

void MSignatureTrackEditMethods::removeFromCopy(std::vector<Point>& points, size_t index)
{
    if (index >= points.size())
        return;
    const Point removed = points[index];
    int64_t shift = 0;
    if (index > 0 && index + 1 < points.size()) {
        const Point& before = points[index - 1];
        const Point& after = points[index + 1];
        const int64_t removedBar = MSignatureMap::barLength(removed.numerator, removed.denominator);
        const int64_t bars = (after.position - removed.position) / removedBar;
        shift = bars * (MSignatureMap::barLength(before.numerator, before.denominator) - removedBar);
    }
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = index; i < points.size(); ++i)
        points[i].position += shift;
}

MSignatureMap MSignatureTrackEditMethods::mapOf(const std::vector<Point>& points)
{
    std::vector<MSignaturePoint> copy;
    copy.reserve(points.size());
    for (const Point& point : points)
        copy.push_back({point.position, point.numerator, point.denominator});
    return MSignatureMap(std::move(copy));
}

int32_t MSignatureTrackEditMethods::interpretAction(CmObject* target, GAction* action, int32_t argument)
{
    const char* name = action && !action->getName().isEmpty() ? action->getName().getText() : nullptr;
    if (!name || std::strcmp(name, "Insert Bars") != 0)
        return 0;
    return MBarOperations::runProcessBarsDialog(target, argument != 0);
}

bool MSignatureTrackEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)context;
    return dynamic_cast<MTimeSignatureEvent*>(event) != nullptr;
}

bool MSignatureTrackEditMethods::insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span,
                                            bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor,
                                            CmObject* extra)
{
    (void)shiftInContext;
    if (auto* bars = dynamic_cast<BarsOperation*>(extra);
        bars && (bars->mode == BarsOperation::kInsert || bars->mode == BarsOperation::kReplace))
        return insertBars(preparer, context, span, testOnly, std::move(accessor), *bars);
    if (!signatureEditUsable(span.seconds.start, span.seconds.length()))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const std::vector<Point> points = signatureEditPointsOf(*walk);
    const MSignatureMap map = mapOf(points);
    Orvantide::BarPosition first;
    Orvantide::BarPosition last;
    if (!map.ticksToBars(context.fromSeconds(span.seconds.start), first) ||
        !map.ticksToBars(context.fromSeconds(span.seconds.end), last) || first.bar == last.bar)
        return false;
    const Point* governing = signatureEditAt(points, first.signaturePosition);
    if (!governing)
        return false;
    const int64_t shift =
        (last.bar - first.bar) * MSignatureMap::barLength(governing->numerator, governing->denominator);
    for (const Point& point : points) {
        if (!(static_cast<double>(point.position) > static_cast<double>(first.barStart) + kAt))
            continue;
        if (testOnly)
            return true;
        preparer.addCommand(new MShiftCommand(point.event, node, static_cast<double>(point.position + shift)));
    }
    return !testOnly;
}

bool MSignatureTrackEditMethods::deleteTime(MCommandPreparer& preparer, MContext& context, double start,
                                            double length, bool testOnly, bool shiftInContext,
                                            IPtr<MAccessor> accessor, CmObject* extra)
{
    (void)shiftInContext;
    if (auto* bars = dynamic_cast<BarsOperation*>(extra); bars && bars->mode == BarsOperation::kReplace) {
        if (!std::isfinite(start) || !std::isfinite(length))
            return false;
        return insertBars(preparer, context, MTimeSpan(0, 0, start, start - length), testOnly, std::move(accessor),
                          *bars);
    }
    if (!signatureEditUsable(start, length))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const double ps = context.fromSeconds(start);
    const double pe = context.fromSeconds(start + length);
    const std::vector<Point> points = signatureEditPointsOf(*walk);
    std::vector<size_t> inside;
    std::vector<size_t> after;
    const Point* lastBefore = nullptr;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto p = static_cast<double>(points[i].position);
        // The first signature is the track's own and never goes.
        if (i == 0 || p < ps)
            lastBefore = &points[i];
        else if (p < pe)
            inside.push_back(i);
        else
            after.push_back(i);
    }
    if (testOnly)
        return !inside.empty() || !after.empty();
    const MSignatureMap full = mapOf(points);
    Orvantide::BarPosition a;
    Orvantide::BarPosition b;
    if (!full.ticksToBars(static_cast<double>(full.snapToBar(static_cast<int64_t>(ps + 0.001), 0, 0)), a) ||
        !full.ticksToBars(static_cast<double>(full.snapToBar(static_cast<int64_t>(pe - 0.001), 0, 0)), b))
        return false;
    const Point* continuing = signatureEditAt(points, b.signaturePosition);
    // What the node will do, done on a copy: the inside signatures go, later ones move as it moves them.
    std::vector<Point> copy = points;
    // In the order the commands will run: the inside signatures are consecutive.
    for (size_t k = 0; k < inside.size(); ++k)
        removeFromCopy(copy, inside.front());
    const MSignatureMap measured = mapOf(copy);
    const int64_t distance = signatureEditBarTicks(measured, b.bar) - signatureEditBarTicks(measured, a.bar);
    for (size_t index : inside)
        preparer.addCommand(new MRemoveCommand(points[index].event, node));
    bool restore = !inside.empty();
    if (!after.empty() && distance > 0) {
        // The copy's index of the first later signature: the inside ones are gone from before it.
        size_t firstLater = after.front() - inside.size();
        if (lastBefore && lastBefore != &points.front() && firstLater < copy.size() &&
            std::fabs(static_cast<double>(lastBefore->position) -
                      static_cast<double>(copy[firstLater].position - distance)) <= kAt) {
            const size_t lastIndex = firstLater - 1;
            preparer.addCommand(new MRemoveCommand(lastBefore->event, node));
            removeFromCopy(copy, lastIndex);
            firstLater = lastIndex;
            restore = false;
        }
        if (std::fabs(static_cast<double>(points[after.front()].position) - pe) <= kAt)
            restore = false;
        for (size_t i = firstLater; i < copy.size(); ++i)
            preparer.addCommand(
                new MShiftCommand(copy[i].event, node, static_cast<double>(copy[i].position - distance)));
    }
    // Last: the node moves the later signatures so that they keep their bars under it.
    if (restore && continuing) {
        auto event = IPtr<MTimeSignatureEvent>::adopt(
            new MTimeSignatureEvent(a.barStart, continuing->numerator, continuing->denominator));
        preparer.addCommand(new MInsertCommand(event.get(), node));
    }
    return true;
}

bool MSignatureTrackEditMethods::deleteRange(MCommandPreparer& preparer, MContext& context, double start,
                                             double length, bool testOnly, IPtr<MAccessor> accessor,
                                             bool editableByFlag)
{
    (void)editableByFlag;
    if (!signatureEditUsable(start, length))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const double ps = context.fromSeconds(start);
    const double pe = context.fromSeconds(start + length);
    for (const Point& point : signatureEditPointsOf(*walk)) {
        const auto p = static_cast<double>(point.position);
        if (point.position == 0 || !((p > ps || std::fabs(p - ps) <= kAt) && p <= pe))
            continue;
        if (testOnly)
            return true;
        preparer.addCommand(new MRemoveCommand(point.event, node));
    }
    return !testOnly;
}

bool MSignatureTrackEditMethods::insertBars(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span,
                                            bool testOnly, IPtr<MAccessor> accessor, const BarsOperation& bars)
{
    if (!std::isfinite(span.seconds.start) || !std::isfinite(span.seconds.end) || bars.firstBar < 0 ||
        bars.endBar < bars.firstBar || !MSignatureMap::isValidSignature(bars.numerator, bars.denominator) ||
        bars.denominator == 0)
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const std::vector<Point> points = signatureEditPointsOf(*walk);
    const MSignatureMap map = mapOf(points);
    const double ps = context.fromSeconds(span.seconds.start);
    const double shift = context.fromSeconds(span.seconds.end) - ps;
    const auto u = static_cast<int64_t>(map.barsToTicks(bars.firstBar, 0, 0.0) + 0.5);
    const auto x = static_cast<int64_t>(map.barsToTicks(bars.endBar, 0, 0.0) + 0.5);
    const int64_t v = static_cast<int64_t>(bars.endBar - bars.firstBar) * bars.numerator * 1920 / bars.denominator;
    const int64_t w = u + v;
    std::vector<size_t> removed;
    for (size_t i = 0; i < points.size(); ++i)
        if (static_cast<double>(points[i].position) >= static_cast<double>(u) - kAt)
            removed.push_back(i);
    if (testOnly)
        return !removed.empty();
    // From the last one: with no signature after it, the node moves nothing.
    for (size_t k = removed.size(); k-- > 0;)
        preparer.addCommand(new MRemoveCommand(points[removed[k]].event, node));
    std::vector<Point> added;
    auto differs = [&](const Point& point) {
        return point.numerator != bars.numerator || point.denominator != bars.denominator;
    };
    double continueFrom = 0.0;
    Orvantide::BarPosition first;
    if (bars.mode == BarsOperation::kReplace) {
        Orvantide::BarPosition last;
        if (!map.ticksToBars(static_cast<double>(u), first) || !map.ticksToBars(static_cast<double>(x), last))
            return false;
        const Point* governing = signatureEditAt(points, first.signaturePosition);
        const Point* atEnd = signatureEditAt(points, last.signaturePosition);
        if (!governing || !atEnd)
            return false;
        if (differs(*governing) || std::fabs(static_cast<double>(governing->position) - ps) <= kAt)
            added.push_back({u, static_cast<int16_t>(bars.numerator), static_cast<int16_t>(bars.denominator), nullptr});
        if (atEnd->position != x && differs(*atEnd))
            added.push_back({w, atEnd->numerator, atEnd->denominator, nullptr});
        continueFrom = static_cast<double>(x);
    } else {
        if (!map.ticksToBars(ps, first))
            return false;
        const Point* governing = signatureEditAt(points, first.signaturePosition);
        if (!governing)
            return false;
        const bool governsHere = std::fabs(static_cast<double>(governing->position) - ps) <= kAt;
        if (differs(*governing) || bars.firstBar == 0 || governsHere)
            added.push_back({static_cast<int64_t>(std::llround(ps)), static_cast<int16_t>(bars.numerator),
                             static_cast<int16_t>(bars.denominator), nullptr});
        if (!governsHere && differs(*governing))
            added.push_back({w, governing->numerator, governing->denominator, nullptr});
        continueFrom = ps;
    }
    for (size_t index : removed)
        if (static_cast<double>(points[index].position) >= continueFrom - kAt)
            added.push_back({points[index].position + static_cast<int64_t>(std::llround(shift)),
                             points[index].numerator, points[index].denominator, nullptr});
    // In position order, each after every signature left: the node then moves nothing.
    std::stable_sort(added.begin(), added.end(),
                     [](const Point& a, const Point& b) { return a.position < b.position; });
    for (const Point& point : added) {
        auto event = IPtr<MTimeSignatureEvent>::adopt(new MTimeSignatureEvent(point.position, point.numerator,
                                                                              point.denominator));
        preparer.addCommand(new MInsertCommand(event.get(), node));
    }
    return true;
}
