#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/devices/audiostream.h"
#include "studio/devices/pevent.h"
#include "studio/devices/peventqueue.h"
#include "studio/devices/pflattransformer.h"

namespace flatten_test {

namespace {

using EventPtr = Orvantide::IPtr<PEvent>;

struct Segment {
    double time;
    double length;
    int64_t priority;
};

// Each input segment's offset is its time plus 1000 x (index + 1): trimming moves time and offset
// together, so any output piece still tells which input it came from.
int32_t originOf(const PEvent& event)
{
    return static_cast<int32_t>(std::lround((event.getOffset() - event.getTime()) / 1000.0)) - 1;
}

EventPtr makeSegment(const Segment& s, int32_t index)
{
    auto event = EventPtr::adopt(new PEvent);
    event->setTime(s.time);
    event->setLength(s.length);
    event->setOffset(s.time + 1000.0 * (index + 1));
    event->setPriority(s.priority);
    return event;
}

class ListSource : public PFlatTransformer::Source {
public:
    void add(EventPtr event) { m_events.push_back(std::move(event)); }
    void addAll(const std::vector<Segment>& segments)
    {
        for (size_t i = 0; i < segments.size(); ++i)
            add(makeSegment(segments[i], static_cast<int32_t>(i)));
    }
    EventPtr next() override { return m_next < m_events.size() ? m_events[m_next++] : EventPtr(); }

private:
    std::vector<EventPtr> m_events;
    size_t m_next = 0;
};

class TestFlattener : public PFlatTransformer {
public:
    using PFlatTransformer::PFlatTransformer;
    EventPtr createEvent(const PEvent& source) override
    {
        (void)source;
        return EventPtr::adopt(new PEvent);
    }
};

struct Piece {
    double start;
    double end;
    int32_t origin;
    bool operator==(const Piece& o) const { return start == o.start && end == o.end && origin == o.origin; }
};

std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "[" << p.start << "," << p.end << ")#" << p.origin;
}

std::vector<Piece> drain(PFlatTransformer& flattener)
{
    std::vector<Piece> pieces;
    while (EventPtr out = flattener.next())
        pieces.push_back({out->getTime(), out->getEnd(), originOf(*out)});
    return pieces;
}

std::vector<Piece> flatten(const std::vector<Segment>& segments)
{
    ListSource source;
    source.addAll(segments);
    TestFlattener flattener(&source);
    return drain(flattener);
}

// Which input shows at a point: the highest priority covering it, ties to the one delivered later.
int32_t visibleAt(const std::vector<Segment>& segments, double t)
{
    int32_t best = -1;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (t < s.time || t >= s.time + s.length)
            continue;
        if (best < 0 || s.priority >= segments[static_cast<size_t>(best)].priority)
            best = static_cast<int32_t>(i);
    }
    return best;
}

void expectMatchesModel(const std::vector<Segment>& segments, const std::vector<Piece>& pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LT(pieces[i].start, pieces[i].end) << "piece " << i << " " << pieces[i];
        if (i > 0) {
            EXPECT_GE(pieces[i].start, pieces[i - 1].end) << "pieces " << i - 1 << " and " << i << " overlap";
        }
    }
    std::vector<double> bounds;
    for (const Segment& s : segments) {
        bounds.push_back(s.time);
        bounds.push_back(s.time + s.length);
    }
    std::sort(bounds.begin(), bounds.end());
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (bounds[i] == bounds[i + 1])
            continue;
        const double mid = (bounds[i] + bounds[i + 1]) / 2.0;
        int32_t shown = -1;
        for (const Piece& p : pieces) {
            if (mid >= p.start && mid < p.end)
                shown = p.origin;
        }
        EXPECT_EQ(shown, visibleAt(segments, mid)) << "at " << mid;
    }
}

} // namespace

TEST(Flattening, OverlapsResolveByPriorityThenDeliveryOrder)
{
    struct Case {
        const char* what;
        std::vector<Segment> input;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"apart", {{0, 2, 0}, {3, 2, 0}}, {{0, 2, 0}, {3, 5, 1}}},
        {"touching", {{0, 2, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 4, 1}}},
        {"inside a higher one is dropped", {{0, 10, 1}, {2, 2, 0}}, {{0, 10, 0}}},
        {"beyond a higher one continues after it", {{0, 4, 1}, {2, 6, 0}}, {{0, 4, 0}, {4, 8, 1}}},
        {"equal priorities: the later hides", {{0, 4, 0}, {2, 4, 0}}, {{0, 2, 0}, {2, 6, 1}}},
        {"higher one in the middle splits", {{0, 10, 0}, {3, 2, 1}}, {{0, 3, 0}, {3, 5, 1}, {5, 10, 0}}},
        {"equal starts: the later hides", {{0, 4, 0}, {0, 2, 0}}, {{0, 2, 1}, {2, 4, 0}}},
        {"lower one hidden by two in a row",
         {{0, 3, 2}, {1, 8, 0}, {3, 3, 2}},
         {{0, 3, 0}, {3, 6, 2}, {6, 9, 1}}},
        {"stack of three", {{0, 9, 0}, {1, 7, 1}, {2, 5, 2}}, {{0, 1, 0}, {1, 2, 1}, {2, 7, 2}, {7, 8, 1}, {8, 9, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<Piece> pieces = flatten(c.input);
        EXPECT_EQ(pieces, c.expected) << c.what;
        expectMatchesModel(c.input, pieces);
    }
}

TEST(Flattening, ContinuedPiecesMoveTheirOffsetAlong)
{
    auto stream = Orvantide::IPtr<AudioStream>::adopt(new AudioStream);
    ListSource source;
    source.add(makeSegment({0, 4, 1}, 0));
    EventPtr hidden = makeSegment({2, 6, 0}, 1); // offset 2002 at time 2
    hidden->setStream(stream.get());
    source.add(hidden);
    TestFlattener flattener(&source);
    EventPtr first = flattener.next();
    EventPtr second = flattener.next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getStream(), nullptr);
    EXPECT_EQ(second->getTime(), 4.0);
    EXPECT_EQ(second->getOffset(), 2004.0);
    EXPECT_EQ(second->getLength(), 4.0);
    EXPECT_EQ(second->getStream(), stream.get()) << "the piece plays the audio of the segment it came from";
    EXPECT_FALSE(flattener.next());
}

TEST(Flattening, RandomOverlapsMatchTheModel)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> count(1, 40);
    std::uniform_int_distribution<int> quarter(0, 80);
    std::uniform_int_distribution<int> span(1, 32);
    std::uniform_int_distribution<int> priority(0, 3);
    for (int round = 0; round < 300; ++round) {
        std::vector<Segment> segments(static_cast<size_t>(count(random)));
        for (Segment& s : segments)
            s = {quarter(random) * 0.25, span(random) * 0.25, priority(random)};
        std::stable_sort(segments.begin(), segments.end(),
                         [](const Segment& a, const Segment& b) { return a.time < b.time; });
        SCOPED_TRACE("round " + std::to_string(round));
        expectMatchesModel(segments, flatten(segments));
        if (HasFailure())
            break;
    }
}

TEST(Flattening, WhatWasHandedOutIsNeverHandedOutAgain)
{
    ListSource first;
    first.addAll({{0, 10, 0}});
    TestFlattener flattener(&first);
    ASSERT_EQ(drain(flattener).size(), 1u);
    EXPECT_EQ(flattener.getFlattenedUntil(), 10.0);

    // A second source without reset: what starts before 10 is trimmed there, or skipped.
    ListSource second;
    second.addAll({{2, 6, 5}, {5, 10, 0}});
    flattener.setSource(&second);
    const std::vector<Piece> pieces = drain(flattener);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], (Piece{10, 15, 1}));
}

TEST(Flattening, ResetStartsANewPassAtAnyTime)
{
    ListSource first;
    first.addAll({{0, 10, 0}});
    TestFlattener flattener(&first);
    (void)drain(flattener);

    ListSource second;
    second.addAll({{-3599999.0, 1.0, 0}, {0, 1, 0}});
    flattener.setSource(&second);
    flattener.reset();
    EXPECT_EQ(flattener.getFlattenedUntil(), PFlatTransformer::kInitialTime);
    const std::vector<Piece> pieces = drain(flattener);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].start, -3599999.0);
    EXPECT_EQ(pieces[1], (Piece{0, 1, 1}));
    EXPECT_EQ(flattener.queue().count(), 0);
}

TEST(Flattening, SegmentsThatCannotBeOrderedAreSkipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PEventQueue elsewhere;
    EventPtr taken = makeSegment({1, 1, 9}, 7);
    ASSERT_TRUE(elsewhere.insertByTime(taken.get()));

    ListSource source;
    source.add(makeSegment({0, 4, 0}, 0));
    source.add(makeSegment({nan, 2, 9}, 1));
    source.add(taken); // still in another list
    source.add(makeSegment({1, inf, 9}, 2));
    source.add(makeSegment({2, -1, 9}, 3));
    source.add(makeSegment({2, 0, 9}, 4));
    source.add(makeSegment({1e308, 1e308, 9}, 5)); // its end is not finite
    source.add(makeSegment({3, 2, 0}, 6));
    TestFlattener flattener(&source);
    const std::vector<Piece> pieces = drain(flattener);
    EXPECT_EQ(pieces, (std::vector<Piece>{{0, 3, 0}, {3, 5, 6}}));
    EXPECT_EQ(taken->getList(), &elsewhere);
    EXPECT_EQ(taken->getSequence(), 0); // not renumbered under its owner
}

TEST(Flattening, NoEventFromTheSubclassEndsThePass)
{
    class Refusing : public PFlatTransformer {
    public:
        using PFlatTransformer::PFlatTransformer;
        EventPtr createEvent(const PEvent&) override { return {}; }
    };
    ListSource source;
    source.addAll({{0, 1, 0}, {2, 1, 0}});
    Refusing flattener(&source);
    EXPECT_FALSE(flattener.next());
    EXPECT_FALSE(flattener.next());
}

}  // namespace flatten_test
