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
#include "project/msignaturecommand.h"
#include "project/mtimesignatureevent.h"
#include "project/mtransfermatrix.h"
#include "project/mtransfertrack.h"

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

IPtr<MTransferTrack> MSignatureTrackEditMethods::copyRange(MContext& context, double start, double length,
                                                           int32_t flags, int32_t cloneMode, MTransferMatrix* groups)
{
    (void)cloneMode;
    (void)groups;
    IPtr<MAccessor> walk = walkOf(context, {});
    if (!walk || !std::isfinite(start) || !std::isfinite(length) || length < 0.0)
        return {};
    const std::vector<Point> points = signatureEditPointsOf(*walk);
    const double a = context.fromSeconds(start);
    const double b = context.fromSeconds(start + length);
    if (points.empty() || !std::isfinite(a) || !std::isfinite(b))
        return {};
    auto row = IPtr<MTransferTrack>::adopt(new MTransferTrack(context, 0, (flags & 0x8) == 0));
    row->setFlags(((static_cast<uint32_t>(flags) >> 11) << 8 & 0x1FFFFFFFu) | ((flags & 0x8) ? 0u : 1u));
    const auto addCopy = [&row](int64_t position, const Point& point) {
        auto event = IPtr<MTimeSignatureEvent>::adopt(
            new MTimeSignatureEvent(position, point.numerator, point.denominator));
        row->addEvent(event.get());
    };
    // The signature in force at the start: the last one at or before it.
    const Point* governing = &points.front();
    for (const Point& point : points)
        if (static_cast<double>(point.position) <= a + kAt)
            governing = &point;
    if (std::fabs(static_cast<double>(governing->position) - a) > kAt)
        addCopy(0, *governing);
    for (const Point& point : points) {
        const auto p = static_cast<double>(point.position);
        // A signature at the end belongs to what follows the range.
        if (p >= a - kAt && p < b - kAt)
            addCopy(std::max<int64_t>(0, std::llround(p - a)), point);
    }
    return row;
}

bool MSignatureTrackEditMethods::pasteTransfer(MCommandPreparer& preparer, MContext& context,
                                               MTransferTrack* transfer, const MRangePair& span, int32_t flags,
                                               int32_t cloneMode, MTransferMatrix* groups)
{
    (void)cloneMode;
    (void)groups;
    IPtr<MAccessor> walk = walkOf(context, {});
    MDataNode* node = context.getNode();
    if (!transfer || (flags & 0x800) || !walk || !node)
        return false;
    const double from = span.ticks.getStart();
    const double to = span.ticks.getEnd();
    if (!std::isfinite(from) || !std::isfinite(to) || from < 0.0 || to < from || to > 9.0e15)
        return false;
    const std::vector<Point> points = signatureEditPointsOf(*walk);
    if (points.empty())
        return false;
    const MSignatureMap map = mapOf(points);
    const int64_t a = map.snapToBar(std::llround(from), 0, 0);
    const int64_t b = std::max(a, map.snapToBar(std::llround(to), 0, 0));
    std::vector<Point> pasted;
    for (const auto& event : transfer->getEvents()) {
        auto* signature = dynamic_cast<MTimeSignatureEvent*>(event.get());
        if (!signature || !acceptsEvent(signature, context) ||
            !MSignatureMap::isValidSignature(signature->getNumerator(), signature->getDenominator()))
            continue;
        const int64_t at = a + signature->getPosition();
        if (signature->getPosition() >= 0 && (at < b || b == a))
            pasted.push_back({at, signature->getNumerator(), signature->getDenominator(), nullptr});
    }
    if (pasted.empty())
        return false;
    const bool insertMode = (flags & 0x1) != 0;
    const int64_t shift = insertMode ? b - a : 0;
    // The new list from a on: the pasted signatures, then the later ones (moved in insert mode, those
    // inside the span dropped otherwise).
    std::vector<Point> after;
    Orvantide::BarPosition resumed;
    const bool haveResumed = map.ticksToBars(static_cast<double>(insertMode ? a : b), resumed);
    bool landsAtEnd = false;
    for (const Point& point : points) {
        if (point.position < a || (!insertMode && point.position < b))
            continue;
        after.push_back({point.position + shift, point.numerator, point.denominator, nullptr});
        landsAtEnd = landsAtEnd || point.position + shift == b;
    }
    std::vector<Point> added = pasted;
    if (!landsAtEnd && haveResumed && b > a)
        if (const Point* governing = signatureEditAt(points, resumed.signaturePosition))
            added.push_back({b, governing->numerator, governing->denominator, nullptr});
    added.insert(added.end(), after.begin(), after.end());
    std::stable_sort(added.begin(), added.end(), [](const Point& x, const Point& y) { return x.position < y.position; });
    // From the last one: with no signature after it, the node moves nothing.
    for (size_t k = points.size(); k-- > 1;)
        if (points[k].position >= a)
            preparer.addCommand(new MRemoveCommand(points[k].event, node));
    const Point& first = points.front();
    int16_t lastNumerator = first.numerator;
    int16_t lastDenominator = first.denominator;
    for (const Point& point : points)
        if (point.position < a) {
            lastNumerator = point.numerator;
            lastDenominator = point.denominator;
        }
    for (const Point& point : added) {
        if (point.position <= first.position) {
            // One first signature: the pasted one takes its place.
            if (point.numerator != first.numerator || point.denominator != first.denominator)
                preparer.addCommand(new MTimeSignatureCommand(first.event, node, point.numerator, point.denominator));
        } else if (point.numerator != lastNumerator || point.denominator != lastDenominator) {
            auto event = IPtr<MTimeSignatureEvent>::adopt(
                new MTimeSignatureEvent(point.position, point.numerator, point.denominator));
            preparer.addCommand(new MInsertCommand(event.get(), node));
        } else {
            continue; // the same signature again: no new bar change
        }
        lastNumerator = point.numerator;
        lastDenominator = point.denominator;
    }
    return true;
}
