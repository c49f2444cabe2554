// The tempo track: its events against Simpson integration, recalculation on release of a writing
// accessor, setting the tempo at a position with and without a project (undo steps), the rehearsal
// setters, both stored forms with their refusals, and conversions while the user-interface thread edits.
// The signature track: its queries follow every change, also while other threads query.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/mroot.h"
#include "project/msignaturetrackevent.h"
#include "project/msignaturetracknode.h"
#include "project/mtempoevent.h"
#include "project/mtempotracknode.h"
#include "project/mtempotrackevent.h"
#include "project/mtimesignatureevent.h"

namespace tempotrack_test {
namespace {

using Orvantide::IPtr;
using TrackPtr = IPtr<MTempoTrackEvent>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMs = 1'000'000;

TrackPtr makeTrack(float bpm = 120.0f)
{
    return TrackPtr::adopt(new MTempoTrackEvent(bpm));
}

std::vector<MTempoEvent*> eventsOf(const MTempoTrackEvent& track)
{
    std::vector<MTempoEvent*> events;
    const auto accessor = track.getTempoNode()->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        events.push_back(castTo<MTempoEvent>(accessor->getAt(i)));
    return events;
}

struct Change {
    double position;
    float bpm;
    int32_t type;
};

// Seconds of the events' positions by Simpson's rule over 60 / tempo per quarter note, the tempo
// linear in quarter notes towards a ramp event: independent of the track's arithmetic.
std::vector<double> simpsonStarts(const std::vector<Change>& changes)
{
    auto bpmAt = [&](size_t i, double q) {
        const Change& a = changes[i];
        const double ta = MTempoMap::sixtyOver(MTempoMap::sixtyOver(a.bpm));
        if (i + 1 >= changes.size() || changes[i + 1].type != MTempoEvent::kRamp)
            return 60.0 / static_cast<double>(MTempoMap::sixtyOver(a.bpm));
        const Change& b = changes[i + 1];
        const double tb = MTempoMap::sixtyOver(MTempoMap::sixtyOver(b.bpm));
        return ta + (tb - ta) * (q - a.position) / (b.position - a.position);
    };
    std::vector<double> starts{0.0};
    for (size_t i = 0; i + 1 < changes.size(); ++i) {
        const double from = changes[i].position;
        const double to = changes[i + 1].position;
        const int n = 20000;
        const double h = (to - from) / n;
        double sum = 60.0 / bpmAt(i, from) + 60.0 / bpmAt(i, to);
        for (int k = 1; k < n; ++k)
            sum += (k % 2 ? 4.0 : 2.0) * 60.0 / bpmAt(i, from + k * h);
        starts.push_back(starts.back() + sum * h / 3.0 / 480.0);
    }
    return starts;
}

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

// What the track's binary form holds for one event.
void writeStoredEvent(FMemoryStream& stream, float secondsPerQuarter, double position, int16_t type = 0)
{
    EXPECT_TRUE(stream.writeFloat(secondsPerQuarter));
    EXPECT_TRUE(stream.writeDouble(0.0));
    EXPECT_TRUE(stream.writeDouble(position));
    EXPECT_TRUE(stream.writeInt16(type));
}

// A project root whose history runs on a clock of its own; the track is attached for the test.
struct Project {
    Project() : root(IPtr<MRoot>::adopt(new MRoot("Project"))), track(makeTrack())
    {
        root->getActionProcessor().setClock(&clock);
        track->setRoot(root.get());
    }
    ~Project() { track->setRoot(nullptr); }
    GActionProcessor& history() { return root->getActionProcessor(); }

    platform::ManualClock clock{1000 * kMs};
    IPtr<MRoot> root;
    TrackPtr track;
};

} // namespace

TEST(TempoTrackMap, EventsAgreeWithSimpsonIntegrationAndRoundTrip)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> tempo(30.0f, 240.0f);
    std::uniform_int_distribution<int> step(1, 8);
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<Change> changes{{0.0, tempo(random), MTempoEvent::kJump}};
        for (int i = 1; i < 8; ++i)
            changes.push_back({changes.back().position + 240.0 * step(random), tempo(random), i % 2});
        auto track = makeTrack(changes[0].bpm);
        // Inserted out of order: the node sorts, the recalculation follows every insert.
        for (size_t i = changes.size() - 1; i > 0; --i)
            ASSERT_TRUE(track->setTempoAt(changes[i].position, changes[i].bpm, changes[i].type));

        const auto starts = simpsonStarts(changes);
        const auto events = eventsOf(*track);
        ASSERT_EQ(events.size(), changes.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_NEAR(events[i]->getStartTime(), starts[i], 1e-9 * (1.0 + starts[i])) << trial << " " << i;
            EXPECT_NEAR(track->ticksToSeconds(changes[i].position), starts[i], 1e-9 * (1.0 + starts[i]));
            // Only the first event is fixed and position-locked.
            EXPECT_EQ(events[i]->getFlags() & 0x18, i == 0 ? 0x18 : 0) << i;
        }
        for (double ticks = 0.0; ticks < changes.back().position + 960.0; ticks += 37.25)
            EXPECT_NEAR(track->secondsToTicks(track->ticksToSeconds(ticks)), ticks, 0.001) << ticks;
        EXPECT_TRUE(track->hasTempoChanges());
    }
}

TEST(TempoTrackMap, AWritingAccessorRecalculatesOnRelease)
{
    auto track = makeTrack();
    EXPECT_FALSE(track->hasTempoChanges());
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 2.5);
    {
        const auto accessor = track->getTempoNode()->newAccessor(MLockMode::kWrite);
        ASSERT_TRUE(accessor->insert(new MTempoEvent(1920, 60, MTempoEvent::kJump)));
        auto* first = castTo<MTempoEvent>(accessor->getAt(0));
        first->setTempo(240);
        // Converting threads still see the map of before the edit.
        EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 2.5);
    }
    // 1920 ticks at 240 BPM, then 480 at 60.
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 1.0 + 1.0);
    const auto events = eventsOf(*track);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[1]->getStartTime(), 1.0);

    // Removing the first event passes its flags on.
    ASSERT_TRUE(track->getTempoNode()->remove(events[0]));
    events[0]->releaseReference();
    EXPECT_EQ(events[1]->getFlags() & 0x18, 0x18);
    EXPECT_DOUBLE_EQ(events[1]->getStartTime(), 0.0);
    // The first event's tempo also holds before it.
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(1920), 0.0);
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 1.0);
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(1440), -1.0);
}

TEST(TempoTrackMap, DependentsHearOfEveryChangeLater)
{
    struct Listener : CmObject {
        void update(CmObject* sender, int32_t message) override { heard.push_back({sender, message}); }
        std::vector<std::pair<CmObject*, int32_t>> heard;
    };
    auto track = makeTrack();
    auto signature = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));
    auto listener = IPtr<Listener>::adopt(new Listener);
    FDependencies& dependencies = *FDependencies::instance();
    for (CmObject* each : {static_cast<CmObject*>(track.get()), static_cast<CmObject*>(signature.get())})
        ASSERT_TRUE(dependencies.addDependent(each, listener.get()));
    ASSERT_TRUE(track->setTempoAt(960, 60, MTempoEvent::kJump));
    signature->setSignatureAt(1920, 3, 4);
    EXPECT_TRUE(listener->heard.empty()) << "not from inside the edit";
    dependencies.deliverDeferredChanges();
    using Heard = std::vector<std::pair<CmObject*, int32_t>>;
    EXPECT_EQ(listener->heard, (Heard{{track.get(), 1}, {signature.get(), 1}}));
    for (CmObject* each : {static_cast<CmObject*>(track.get()), static_cast<CmObject*>(signature.get())})
        EXPECT_TRUE(dependencies.removeDependent(each, listener.get()));
}

TEST(TempoTrackMap, CopiesKeepTheMapAndEditApart)
{
    auto track = makeTrack();
    ASSERT_TRUE(track->setTempoAt(1920, 60, MTempoEvent::kRamp));
    ASSERT_TRUE(track->setRehearsalTempo(90.0f));
    auto copy = TrackPtr::adopt(castTo<MTempoTrackEvent>(track->clone()));
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(copy->getFixedTempo(), 90.0f);
    EXPECT_EQ(copy->ticksToSeconds(2400), track->ticksToSeconds(2400));
    ASSERT_TRUE(copy->setTempoAt(0, 240, MTempoEvent::kJump));
    EXPECT_NE(copy->ticksToSeconds(2400), track->ticksToSeconds(2400));
    EXPECT_FLOAT_EQ(track->getTempoAtTicks(0), 120.0f);
    EXPECT_NE(copy->getTempoNode(), track->getTempoNode());
}

TEST(TempoTrackMap, TempoEventFacesAndLimits)
{
    auto track = makeTrack();
    MTempoEvent* event = eventsOf(*track)[0];
    EXPECT_EQ(event->getVerticalPosition(), 12000);

    struct Case {
        int32_t vertical;
        float bpm;
    };
    const Case cases[] = {{9000, 90.0f}, {50, 1.0f}, {-300, 1.0f}, {12345, 123.45f}};
    for (const auto& c : cases) {
        event->setVerticalPosition(c.vertical);
        EXPECT_NEAR(event->getTempo(), c.bpm, 0.001) << c.vertical;
        EXPECT_NEAR(track->getTempoAtTicks(0), c.bpm, 0.001) << c.vertical;
    }

    void* face = nullptr;
    ASSERT_EQ(event->queryInterface(Orvantide::ITempoObject::iid, &face), Orvantide::kResultOk);
    auto object = IPtr<Orvantide::ITempoObject>::adopt(static_cast<Orvantide::ITempoObject*>(face));
    EXPECT_EQ(object->setTempo(nullptr, 60.0f, nullptr), Orvantide::kResultOk);
    EXPECT_FLOAT_EQ(object->getTempo(), 60.0f);
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(480), 1.0);
    EXPECT_EQ(object->setTempo(nullptr, 0.25f, nullptr), Orvantide::kResultOk);
    EXPECT_FLOAT_EQ(object->getTempo(), 1.0f);
    EXPECT_EQ(object->setTempoType(nullptr, MTempoEvent::kRamp, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(object->getTempoType(), MTempoEvent::kRamp);
}

TEST(TempoTrackMap, RehearsalSettersRefuseUnusableTemposAndClampTheRest)
{
    auto track = makeTrack();
    struct Case {
        double bpm;
        bool taken;
        float held;
    };
    const Case cases[] = {
        {0.0, false, 120.0f},  {-60.0, false, 120.0f}, {kNaN, false, 120.0f},
        {kInf, false, 120.0f}, {0.5, true, 1.0f},      {60.0, true, 60.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(track->setRehearsalTempo(120.0f));
        EXPECT_EQ(track->setRehearsalTempo(static_cast<float>(c.bpm)), c.taken) << c.bpm;
        EXPECT_FLOAT_EQ(track->getFixedTempo(), c.held) << c.bpm;
    }
    track->setFixedTempo(0.0f); // refused through the interface as well
    EXPECT_FLOAT_EQ(track->getFixedTempo(), 60.0f);

    ASSERT_TRUE(track->setTempoAt(1920, 30, MTempoEvent::kJump));
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 2.0 + 2.0);
    track->setFixedMode(true);
    EXPECT_TRUE(track->isFixedMode());
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 5.0);
    EXPECT_DOUBLE_EQ(track->secondsToTicks(5.0), 2400);
    EXPECT_FLOAT_EQ(track->getTempoAtSeconds(100.0), 60.0f);
    track->setFixedMode(false);
    EXPECT_DOUBLE_EQ(track->ticksToSeconds(2400), 4.0);
}

TEST(TempoTrackEdits, SetTempoAtWithoutAProjectChangesAtOnce)
{
    auto track = makeTrack();
    struct Case {
        double position;
        float bpm;
        int32_t type;
        size_t count; // events afterwards
    };
    const Case cases[] = {
        {1920.0, 60.0f, MTempoEvent::kJump, 2},
        {1920.00005, 90.0f, MTempoEvent::kRamp, 2}, // within 0.0001: the same event
        {1920.0002, 45.0f, MTempoEvent::kJump, 3},  // beyond it: a new one
        {0.0, 0.5f, MTempoEvent::kJump, 3},         // held at 1 BPM
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(track->setTempoAt(c.position, c.bpm, c.type)) << c.position;
        const auto events = eventsOf(*track);
        ASSERT_EQ(events.size(), c.count) << c.position;
    }
    const auto events = eventsOf(*track);
    EXPECT_FLOAT_EQ(events[0]->getTempo(), 1.0f);
    EXPECT_FLOAT_EQ(events[1]->getTempo(), 90.0f);
    EXPECT_EQ(events[1]->getType(), MTempoEvent::kRamp);
    EXPECT_FALSE(track->setTempoAt(kNaN, 100.0f, 0));
    EXPECT_FALSE(track->setTempoAt(kInf, 100.0f, 0));
    EXPECT_EQ(eventsOf(*track).size(), 3u);
}

TEST(TempoTrackEdits, SetTempoAtInAProjectIsOneUndoStepAndAnEqualValueNone)
{
    Project project;
    MTempoTrackEvent& track = *project.track;
    EXPECT_EQ(track.getProjectRoot(), project.root.get());
    EXPECT_FALSE(track.isTempoMapModified());
    // In a project the rehearsal switch leaves its change bit for the deferred delivery.
    track.setFixedMode(true);
    EXPECT_NE(track.getTempoNode()->getChangeFlags() & MTempoTrackEvent::kChangeRehearsal, 0u);
    EXPECT_TRUE(track.isTempoMapModified());
    track.setFixedMode(false);

    // A new event: an insert, undone and redone.
    ASSERT_TRUE(track.setTempoAt(1920, 60, MTempoEvent::kJump));
    EXPECT_EQ(project.history().countUndo(), 1);
    EXPECT_STREQ(project.history().topUndo()->getDescription().getText(), "Set Tempo");
    EXPECT_DOUBLE_EQ(track.ticksToSeconds(2400), 3.0);
    project.history().undo();
    EXPECT_EQ(eventsOf(track).size(), 1u);
    EXPECT_DOUBLE_EQ(track.ticksToSeconds(2400), 2.5);
    project.history().redo();
    ASSERT_EQ(eventsOf(track).size(), 2u);
    EXPECT_DOUBLE_EQ(track.ticksToSeconds(2400), 3.0);

    // The same tempo and type (to within 0.0001 BPM and ticks): no command, no step.
    project.clock.advance(1000 * kMs);
    EXPECT_FALSE(track.setTempoAt(1920.00005, 60.00005f, MTempoEvent::kJump));
    EXPECT_EQ(project.history().countUndo(), 1);

    // Tempo and type at once: one macro, undone as a whole.
    project.clock.advance(1000 * kMs);
    ASSERT_TRUE(track.setTempoAt(1920, 30, MTempoEvent::kRamp));
    EXPECT_EQ(project.history().countUndo(), 2);
    MTempoEvent* second = eventsOf(track)[1];
    EXPECT_FLOAT_EQ(second->getTempo(), 30.0f);
    EXPECT_EQ(second->getType(), MTempoEvent::kRamp);
    project.history().undo();
    EXPECT_FLOAT_EQ(second->getTempo(), 60.0f);
    EXPECT_EQ(second->getType(), MTempoEvent::kJump);
    EXPECT_DOUBLE_EQ(track.ticksToSeconds(2400), 3.0);
    project.history().redo();
    EXPECT_NEAR(track.ticksToSeconds(1920), 4.0 * std::log(4.0) / 3.0 * 2.0, 1e-9); // 120 -> 30 ramp

    // Quick tempo changes of one event unite into one step; its undo goes back to the first tempo.
    project.clock.advance(1000 * kMs);
    ASSERT_TRUE(track.setTempoAt(0, 100, MTempoEvent::kJump));
    project.clock.advance(100 * kMs);
    ASSERT_TRUE(track.setTempoAt(0, 80, MTempoEvent::kJump));
    EXPECT_EQ(project.history().countUndo(), 3);
    EXPECT_FLOAT_EQ(eventsOf(track)[0]->getTempo(), 80.0f);
    project.history().undo();
    EXPECT_FLOAT_EQ(eventsOf(track)[0]->getTempo(), 120.0f);

    // A root that takes changes directly records nothing.
    project.root->addFlags(MEvent::kOtherLocked);
    ASSERT_TRUE(track.setTempoAt(960, 90, MTempoEvent::kJump));
    project.root->clearFlags(MEvent::kOtherLocked);
    EXPECT_EQ(project.history().countUndo(), 2);
    EXPECT_EQ(eventsOf(track).size(), 3u);
}

TEST(TempoTrackArchives, BinaryFormRoundTripsThroughTheClassName)
{
    auto track = makeTrack(100.0f);
    ASSERT_TRUE(track->setTempoAt(960, 50, MTempoEvent::kJump));
    ASSERT_TRUE(track->setTempoAt(1920, 200, MTempoEvent::kRamp));
    ASSERT_TRUE(track->setRehearsalTempo(77.0f));
    track->setFixedMode(true);
    track->attributes().setInt64(MEvent::fourCC('T', 'e', 's', 't'), 42);

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(track.get()));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto back = castTo<MTempoTrackEvent>(reader.readObject(MTempoTrackEvent::kClassName));
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->getFixedTempo(), 77.0f);
    EXPECT_TRUE(back->isFixedMode());
    int64_t value = 0;
    ASSERT_NE(back->getAttributes(), nullptr);
    EXPECT_TRUE(back->getAttributes()->getInt64(MEvent::fourCC('T', 'e', 's', 't'), value));
    EXPECT_EQ(value, 42);
    const auto a = eventsOf(*track);
    const auto b = eventsOf(*back);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i]->getStart(), a[i]->getStart());
        EXPECT_EQ(b[i]->getSecondsPerQuarter(), a[i]->getSecondsPerQuarter());
        EXPECT_EQ(b[i]->getType(), a[i]->getType());
        EXPECT_EQ(b[i]->getStartTime(), a[i]->getStartTime());
        EXPECT_EQ(b[i]->getFlags() & 0x18, i == 0 ? 0x18 : 0);
    }
    back->setFixedMode(false);
    track->setFixedMode(false);
    EXPECT_EQ(back->ticksToSeconds(2000), track->ticksToSeconds(2000));

    // A track without events is refused when written: its record could not be read back.
    FMemoryStream empty;
    FObjectArchive emptyWriter(&empty, true);
    auto bare = TrackPtr::adopt(new MTempoTrackEvent);
    EXPECT_FALSE(bare->writeObject(emptyWriter));
    EXPECT_EQ(emptyWriter.getError(), FObjectArchiveBase::kRecordError);

    // A tempo event on its own keeps its tempo and type; an unusable stored tempo is refused.
    auto event = IPtr<MTempoEvent>::adopt(new MTempoEvent(960, 75.0f, MTempoEvent::kRamp));
    for (float secondsPerQuarter : {0.8f, 0.0f, -1.0f, std::numeric_limits<float>::infinity()}) {
        event->setSecondsPerQuarter(secondsPerQuarter);
        FMemoryStream single;
        {
            FObjectArchive writer(&single, true);
            ASSERT_TRUE(writer.writeObject(event.get()));
        }
        single.rewind();
        FObjectArchive eventReader(&single, false);
        auto one = castTo<MTempoEvent>(eventReader.readObject(MTempoEvent::kClassName));
        EXPECT_EQ(static_cast<bool>(one), secondsPerQuarter == 0.8f) << secondsPerQuarter;
        if (one) {
            EXPECT_FLOAT_EQ(one->getTempo(), 75.0f);
            EXPECT_EQ(one->getType(), MTempoEvent::kRamp);
            EXPECT_EQ(one->getStart(), 960.0);
        }
    }

    // Files that name the class "TTempoTrack" make a tempo track.
    auto older = CmClassDictionary::registry().createObject("TTempoTrack");
    EXPECT_TRUE(castTo<MTempoTrackEvent>(older.get()));
}

TEST(TempoTrackArchives, BinaryReaderRefusesBadCountsAndTemposAndKeepsTheTrack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int32_t count;
        std::vector<std::pair<float, double>> events; // seconds per quarter, position
    };
    const Case cases[] = {
        {"no events", 0, {}},
        {"negative count", -1, {{0.5f, 0.0}}},
        {"count past the stream", 3, {{0.5f, 0.0}}},
        {"huge count", 100000000, {{0.5f, 0.0}}},
        {"zero tempo", 2, {{0.5f, 0.0}, {0.0f, 960.0}}},
        {"negative tempo", 1, {{-0.5f, 0.0}}},
        {"NaN tempo", 1, {{nan, 0.0}}},
        {"infinite tempo", 1, {{inf, 0.0}}},
        {"NaN position", 2, {{0.5f, 0.0}, {0.5f, kNaN}}},
    };
    for (const auto& c : cases) {
        FMemoryStream stream;
        ASSERT_TRUE(stream.writeInt32(c.count));
        for (const auto& [secondsPerQuarter, position] : c.events)
            writeStoredEvent(stream, secondsPerQuarter, position);
        stream.rewind();
        FObjectArchive reader(&stream, false);
        auto track = makeTrack(60.0f);
        EXPECT_FALSE(track->readObject(reader)) << c.what;
        EXPECT_NE(reader.getError(), FObjectArchiveBase::kNoError) << c.what;
        ASSERT_EQ(eventsOf(*track).size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(track->ticksToSeconds(480), 1.0) << c.what;
    }

    // Every cut of a good form is refused as well.
    auto good = makeTrack();
    ASSERT_TRUE(good->setTempoAt(960, 90, MTempoEvent::kRamp));
    FMemoryStream whole;
    {
        FObjectArchive writer(&whole, true);
        ASSERT_TRUE(writer.writeObject(good.get()));
    }
    const std::string bytes = bytesOf(whole);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        FMemoryStream stream;
        ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(cut)), static_cast<int64_t>(cut));
        stream.rewind();
        FObjectArchive reader(&stream, false);
        EXPECT_FALSE(castTo<MTempoTrackEvent>(reader.readObject(MTempoTrackEvent::kClassName))) << cut;
    }
}

TEST(TempoTrackArchives, AttributeFormRoundTripsAndRefusesUnusableTempos)
{
    auto track = makeTrack();
    ASSERT_TRUE(track->setTempoAt(960, 240, MTempoEvent::kRamp));
    ASSERT_TRUE(track->setRehearsalTempo(90.0f));
    FAttributes attributes;
    ASSERT_TRUE(track->storeAttributes(attributes));
    EXPECT_EQ(attributes.getListCount("TempoEvent"), 2);
    EXPECT_FALSE(attributes.contains("RehearsalMode"));

    auto restored = TrackPtr::adopt(new MTempoTrackEvent);
    MTempoTrackEvent& back = *restored;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_FLOAT_EQ(back.getFixedTempo(), 90.0f);
    ASSERT_EQ(eventsOf(back).size(), 2u);
    EXPECT_EQ(eventsOf(back)[0]->getFlags() & 0x18, 0x18);
    EXPECT_DOUBLE_EQ(back.ticksToSeconds(1500), track->ticksToSeconds(1500));

    // The event's own form: what it writes and how it reads tempos.
    struct Case {
        const char* name; // null: nothing stored
        double value;
        bool taken;
        float bpm;
    };
    const Case cases[] = {
        {nullptr, 0.0, true, 120.0f},    {"BPM", 90.0, true, 90.0f},      {"TempoSPB", 0.25, true, 240.0f},
        {"BPM", 0.5, true, 1.0f},        {"BPM", 0.0, false, 0.0f},       {"BPM", -10.0, false, 0.0f},
        {"BPM", kNaN, false, 0.0f},      {"BPM", kInf, false, 0.0f},      {"TempoSPB", 0.0, false, 0.0f},
        {"TempoSPB", -1.0, false, 0.0f}, {"TempoSPB", kInf, false, 0.0f},
    };
    for (const auto& c : cases) {
        FAttributes stored;
        if (c.name)
            stored.setDouble(c.name, c.value);
        MTempoEvent event(480.0, 70.0f, MTempoEvent::kRamp);
        EXPECT_EQ(event.restoreAttributes(stored), c.taken) << (c.name ? c.name : "-") << " " << c.value;
        EXPECT_NEAR(event.getTempo(), c.taken ? c.bpm : 70.0f, 0.001) << c.value;
        EXPECT_EQ(event.getType(), c.taken ? 0 : 1);
    }
    FAttributes written;
    MTempoEvent jump(480.0, 70.0f, MTempoEvent::kJump);
    ASSERT_TRUE(jump.storeAttributes(written));
    EXPECT_FALSE(written.contains("Func"));

    // A rehearsal tempo of 0 is refused and changes nothing.
    FAttributes badRehearsal;
    ASSERT_TRUE(track->storeAttributes(badRehearsal));
    badRehearsal.setDouble("RehearsalTempo", 0.0);
    EXPECT_FALSE(back.restoreAttributes(badRehearsal));
    EXPECT_FLOAT_EQ(back.getFixedTempo(), 90.0f);
    EXPECT_EQ(eventsOf(back).size(), 2u);
}

TEST(TempoTrackRegistration, HostClassMakesAFreeStandingTrack)
{
    runStartupFunctions();
    auto* made = createHostClassObject(FUID(Orvantide::ITempoTrack::iid).data());
    ASSERT_NE(made, nullptr);
    auto tempo = IPtr<Orvantide::ITempoTrack>::adopt(static_cast<Orvantide::ITempoTrack*>(made));
    EXPECT_DOUBLE_EQ(tempo->ticksToSeconds(480), 0.5);
    EXPECT_FLOAT_EQ(tempo->getTempoAtTicks(0), 120.0f);
    void* again = nullptr;
    ASSERT_EQ(tempo->queryInterface(Orvantide::ITempoTrack::iid, &again), Orvantide::kResultOk);
    EXPECT_EQ(again, made);
    tempo->release();
}

TEST(TempoTrackRegistration, HostClassMakesAFreeStandingSignatureTrack)
{
    runStartupFunctions();
    for (const auto* iid : {&Orvantide::ISignatureTrack::iid, &Orvantide::ISignatureTrack::obsoleteIid}) {
        auto* made = createHostClassObject(FUID(*iid).data());
        ASSERT_NE(made, nullptr);
        auto signature =
            IPtr<Orvantide::ISignatureTrack>::adopt(static_cast<Orvantide::ISignatureTrack*>(made));
        Orvantide::BarPosition at;
        ASSERT_TRUE(signature->getBarPosition(2400, &at));
        EXPECT_EQ(at.bar, 1);
        EXPECT_EQ(at.beat, 1);
        void* other = nullptr;
        ASSERT_EQ(signature->queryInterface(Orvantide::ISignatureTrack::obsoleteIid, &other),
                  Orvantide::kResultOk);
        EXPECT_EQ(other, made);
        signature->release();
    }
}

TEST(SignatureTrackQueries, FollowEveryChangeOfTheSignatures)
{
    auto track = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));
    Orvantide::BarPosition at;
    auto barAt = [&](double ticks) {
        EXPECT_TRUE(track->getBarPosition(ticks, &at)) << ticks;
        return at.bar;
    };
    EXPECT_EQ(barAt(1920), 1);
    track->setSignatureAt(7680, 3, 4);
    EXPECT_EQ(barAt(9120), 5);
    track->setSignatureAt(0, 3, 4); // changes the signature there
    EXPECT_EQ(track->getNode()->getCount(), 2);
    EXPECT_EQ(barAt(1440), 1);
    auto* first = castTo<MTimeSignatureEvent>(track->getNode()->getAt(0));
    auto* second = castTo<MTimeSignatureEvent>(track->getNode()->getAt(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getFlags() & 0x18, 0x18);
    EXPECT_EQ(second->getFlags() & 0x18, 0);
    EXPECT_EQ(first->getNumerator(), 3);

    {
        const auto accessor = track->getSignatureNode()->newAccessor(MLockMode::kWrite);
        ASSERT_TRUE(accessor->insert(new MTimeSignatureEvent(2880, 2, 4)));
        EXPECT_EQ(barAt(3840), 2); // queries still read the map of before the edit
        EXPECT_EQ(at.beat, 2);
    }
    EXPECT_EQ(barAt(3840), 3);
    EXPECT_EQ(at.numerator, 2);
    EXPECT_EQ(at.signaturePosition, 2880);
    EXPECT_EQ(at.nextSignaturePosition, 4800); // 3/4 at 0 moved it to 5760, the 2/4 bars to 4800
    EXPECT_DOUBLE_EQ(track->barsToTicks(3, 1, 0), 4320);
    EXPECT_EQ(track->snapToBar(3000, 1, 0), 2880);

    // The older 32-bit forms.
    Orvantide::BarPosition32 narrow;
    ASSERT_TRUE(track->ticksToBars32(-100, &narrow));
    EXPECT_EQ(narrow.bar, -1);
    EXPECT_EQ(narrow.barStart, -1440);
    EXPECT_FALSE(track->ticksToBars32(-2000, &narrow)) << "the next bar starts before 0";
    ASSERT_TRUE(track->ticksToBars32(20000, &narrow));
    EXPECT_EQ(narrow.nextSignaturePosition, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(track->snapToBar32(1000, 0, 0), 1440);
    EXPECT_DOUBLE_EQ(track->barsToTicks32(3, 1, 0), 4320);
}

TEST(TempoTrackThreads, SignatureQueriesSeeWholeMapsWhileTheTrackIsEdited)
{
    auto track = IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(4, 4));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> torn{0};
    auto query = [&] {
        int64_t rounds = 0;
        // 5760 ticks: bar 3 in 4/4, bar 4 in 3/4.
        while (!stop.load(std::memory_order_relaxed) || rounds < 100) {
            Orvantide::BarPosition at;
            if (!track->getBarPosition(5760, &at) || at.bar != (at.numerator == 4 ? 3 : 4))
                torn.fetch_add(1);
            ++rounds;
        }
        return rounds;
    };
    auto first = std::async(std::launch::async, query);
    auto second = std::async(std::launch::async, query);
    for (int i = 0; i < 2000; ++i)
        track->setSignatureAt(0, i % 2 ? 4 : 3, 4);
    stop = true;
    for (auto* reader : {&first, &second}) {
        ASSERT_EQ(reader->wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_GE(reader->get(), 100);
    }
    EXPECT_EQ(torn.load(), 0);
}

TEST(TempoTrackThreads, ConvertersSeeWholeMapsWhileTheTrackIsEdited)
{
    auto track = makeTrack();
    ASSERT_TRUE(track->setTempoAt(1920, 60, MTempoEvent::kJump));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> torn{0};
    auto convert = [&] {
        int64_t rounds = 0;
        // 2400 ticks: 2 s + 1 s with 120 BPM first, 4 s + 1 s with 60; 4 s: 1920 + 960 ticks, or 1920.
        while (!stop.load(std::memory_order_relaxed) || rounds < 100) {
            const double seconds = track->ticksToSeconds(2400);
            const double ticks = track->secondsToTicks(4.0);
            if ((seconds != 3.0 && seconds != 5.0) || (ticks != 2880.0 && ticks != 1920.0))
                torn.fetch_add(1);
            ++rounds;
        }
        return rounds;
    };
    auto first = std::async(std::launch::async, convert);
    auto second = std::async(std::launch::async, convert);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(track->setTempoAt(0, i % 2 ? 120.0f : 60.0f, MTempoEvent::kJump));
    stop = true;
    for (auto* reader : {&first, &second}) {
        ASSERT_EQ(reader->wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_GE(reader->get(), 100);
    }
    EXPECT_EQ(torn.load(), 0);
    // Once no reader is inside, a publish frees every map it replaced.
    ASSERT_TRUE(track->setTempoAt(0, 120.0f, MTempoEvent::kJump));
    EXPECT_EQ(track->getPublisher().countRetired(), 0);
}

} // namespace tempotrack_test
