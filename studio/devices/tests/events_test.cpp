#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "studio/devices/audiostream.h"
#include "studio/devices/iplaybackobject.h"
#include "studio/devices/iprojectobject2.h"
#include "studio/devices/pevent.h"
#include "studio/devices/peventqueue.h"

namespace events_test {

namespace {

using EventPtr = Orvantide::IPtr<PEvent>;

EventPtr makeEvent(double time, double length = 1.0)
{
    auto event = EventPtr::adopt(new PEvent);
    event->setTime(time);
    event->setLength(length);
    return event;
}

// A project object that answers the project interface, as the project model's objects do.
class FakeProjectObject : public CmObject, public Orvantide::IProjectObject2 {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(
                iid, obj, this,
                {{Orvantide::IProjectObject2::iid, static_cast<Orvantide::IProjectObject2*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // Only its identity matters here.
    using Context = Orvantide::IProjectContext;
    using Edit = Orvantide::IProjectEdit2;
    bool isType(const char*) override { return false; }
    int32_t getChangeFlags() override { return 0; }
    Orvantide::IProjectObject2* clone(int32_t) override { return nullptr; }
    Orvantide::tresult setAttribute(const char*, const AttributeVariant*, bool) override { return kNotImplemented; }
    Orvantide::tresult getAttribute(const char*, AttributeVariant*) override { return kNotImplemented; }
    Orvantide::tresult hasAttribute(const char*) override { return Orvantide::kResultFalse; }
    Orvantide::tresult removeAttribute(const char*) override { return Orvantide::kResultFalse; }
    const char* getName() override { return nullptr; }
    Orvantide::tresult setName(Context*, const char*, Edit*) override { return kNotImplemented; }
    bool isSelected() override { return false; }
    Orvantide::tresult setSelected(Context*, bool) override { return kNotImplemented; }
    bool isMuted() override { return false; }
    Orvantide::tresult setMuted(Context*, bool, Edit*) override { return kNotImplemented; }
    int32_t getPriority() override { return 0; }
    Orvantide::tresult setPriority(Context*, int32_t, Edit*) override { return kNotImplemented; }
    int32_t getVerticalPosition() override { return 0; }
    Orvantide::tresult setVerticalPosition(Context*, int32_t, Edit*) override { return kNotImplemented; }
    double getStart(Context*) override { return -1.0; }
    Orvantide::tresult setStart(Context*, double, Edit*) override { return kNotImplemented; }
    double getLength(Context*) override { return -1.0; }
    Orvantide::tresult setLength(Context*, double, Edit*) override { return kNotImplemented; }
    double getEnd(Context*) override { return -1.0; }
    Orvantide::tresult setEnd(Context*, double, Edit*) override { return kNotImplemented; }
    double getOffset(Context*) override { return -1.0; }
    Orvantide::tresult setOffset(Context*, double, Edit*) override { return kNotImplemented; }
    Orvantide::IProjectIterator* newChildIterator() override { return nullptr; }
    Orvantide::IProjectObject2* getParent() override { return nullptr; }
    Orvantide::tresult getColor(int32_t, uint32_t*) override { return Orvantide::kResultFalse; }
    Orvantide::tresult setColor(Context*, uint32_t, Edit*) override { return kNotImplemented; }
    bool getState(int32_t) override { return false; }
};

// Restores the installed converter at scope end.
struct ConverterScope {
    explicit ConverterScope(PEvent::MusicalTimeConverter converter) : m_saved(PEvent::getMusicalTimeConverter())
    {
        PEvent::setMusicalTimeConverter(converter);
    }
    ~ConverterScope() { PEvent::setMusicalTimeConverter(m_saved); }
    PEvent::MusicalTimeConverter m_saved;
};

double halfOf(double ticks)
{
    return ticks / 2.0;
}

} // namespace

TEST(EngineEvent, NewEventsStartUnplaced)
{
    PEvent event;
    EXPECT_EQ(event.getTime(), -1.0);
    EXPECT_EQ(event.getLength(), 0.0);
    EXPECT_EQ(event.getOffset(), 0.0);
    EXPECT_EQ(event.getStream(), nullptr);
}

TEST(EngineEvent, EditsKeepLengthsNonNegative)
{
    struct Case {
        const char* what;
        void (*edit)(PEvent&);
        double time, length, offset;
    };
    // Every row starts from time 10, length 4, offset 2.
    const Case cases[] = {
        {"setEnd", [](PEvent& e) { e.setEnd(13.0); }, 10, 3, 2},
        {"setEnd before the start", [](PEvent& e) { e.setEnd(9.0); }, 10, 0, 2},
        {"trimStart", [](PEvent& e) { e.trimStart(1.5); }, 11.5, 2.5, 3.5},
        {"trimEnd", [](PEvent& e) { e.trimEnd(1.0); }, 10, 3, 2},
        {"trimEnd past the start", [](PEvent& e) { e.trimEnd(7.0); }, 10, 0, 2},
    };
    for (const Case& c : cases) {
        PEvent event;
        event.setTime(10.0);
        event.setLength(4.0);
        event.setOffset(2.0);
        c.edit(event);
        EXPECT_EQ(event.getTime(), c.time) << c.what;
        EXPECT_EQ(event.getLength(), c.length) << c.what;
        EXPECT_EQ(event.getOffset(), c.offset) << c.what;
        EXPECT_EQ(event.getEnd(), c.time + c.length) << c.what;
    }
}

TEST(EngineEvent, CopiesTakeTheirOwnStreamReference)
{
    auto stream = Orvantide::IPtr<AudioStream>::adopt(new AudioStream);
    PEventQueue queue;
    auto event = EventPtr::adopt(new PEvent);
    event->setStream(stream.get());
    EXPECT_EQ(stream->getRefCount(), 2);
    event->setTime(3.0);
    event->setPriority(7);
    event->setSequence(4);
    event->setFlags(PEvent::kMusicalTime);
    ASSERT_TRUE(queue.insertByTime(event.get()));
    {
        auto copy = EventPtr::adopt(static_cast<PEvent*>(event->clone()));
        EXPECT_EQ(copy->getStream(), stream.get());
        EXPECT_EQ(stream->getRefCount(), 3);
        EXPECT_EQ(copy->getTime(), 3.0);
        EXPECT_EQ(copy->getPriority(), 7);
        EXPECT_EQ(copy->getSequence(), 4);
        EXPECT_EQ(copy->getFlags(), PEvent::kMusicalTime);
        EXPECT_EQ(copy->getList(), nullptr);
    }
    EXPECT_EQ(stream->getRefCount(), 2);
    event->setStream(stream.get()); // the same stream again: no second reference
    EXPECT_EQ(stream->getRefCount(), 2);
    event->setStream(nullptr);
    EXPECT_EQ(stream->getRefCount(), 1);
}

TEST(EngineEvent, ResolveTimeConvertsMusicalTimesOnce)
{
    ConverterScope scope(&halfOf);
    struct Case {
        uint16_t flags;
        double time, expected;
    };
    const Case cases[] = {
        {PEvent::kMusicalTime, 960.0, 480.0},
        {PEvent::kMusicalTime, 0.0, 0.0},
        {PEvent::kMusicalTime, -5.0, -5.0}, // negative: left as it is, flag cleared
        {0, 960.0, 960.0},
    };
    for (const Case& c : cases) {
        PEvent event;
        event.setFlags(c.flags | 0x1);
        event.setTime(c.time);
        EXPECT_TRUE(event.resolveTime());
        EXPECT_EQ(event.getTime(), c.expected) << c.time;
        EXPECT_EQ(event.getFlags(), 0x1) << "other flags stay";
        EXPECT_TRUE(event.resolveTime());
        EXPECT_EQ(event.getTime(), c.expected) << "a second call changes nothing";
    }
}

TEST(EngineEvent, ResolveTimeWithoutTransportKeepsTheMusicalTime)
{
    ConverterScope scope(nullptr);
    PEvent event;
    event.setFlags(PEvent::kMusicalTime);
    event.setTime(960.0);
    EXPECT_FALSE(event.resolveTime());
    EXPECT_EQ(event.getTime(), 960.0);
    EXPECT_EQ(event.getFlags(), PEvent::kMusicalTime);
}

TEST(EngineEvent, PlaybackFaceAnswersForTheEvent)
{
    PEventQueue queue;
    EventPtr a = makeEvent(1.0, 2.0);
    EventPtr b = makeEvent(5.0, 1.0);
    a->setOffset(0.5);
    ASSERT_TRUE(queue.insertByTime(a.get()));
    ASSERT_TRUE(queue.insertByTime(b.get()));

    void* found = nullptr;
    ASSERT_EQ(a->queryInterface(Orvantide::IPlaybackObject::iid, &found), Orvantide::kResultOk);
    Orvantide::IPtr<Orvantide::IPlaybackObject> face =
        Orvantide::IPtr<Orvantide::IPlaybackObject>::adopt(static_cast<Orvantide::IPlaybackObject*>(found));
    EXPECT_EQ(face->getTime(), 1.0);
    EXPECT_EQ(face->getLength(), 2.0);
    EXPECT_EQ(face->getEnd(), 3.0);
    EXPECT_EQ(face->getOffset(), 0.5);
    EXPECT_FALSE(face->isReserved());
    EXPECT_EQ(PEvent::fromPlayback(face.get()), a.get());

    EXPECT_EQ(face->getNext(face.get()), b->playback());
    EXPECT_EQ(face->getNext(b->playback()), nullptr) << "the end of the list";
    EXPECT_EQ(face->getNext(nullptr), nullptr);
    PEvent loose;
    EXPECT_EQ(face->getNext(loose.playback()), nullptr) << "an event in no list";
}

TEST(EngineEvent, ProjectObjectComesFromTheSourceWithoutAReference)
{
    PEvent event;
    EXPECT_EQ(event.playback()->getProjectObject(), nullptr);
    CmObject plain;
    event.setSourceObject(&plain);
    EXPECT_EQ(event.playback()->getProjectObject(), nullptr) << "a source without the interface";

    auto* project = new FakeProjectObject;
    event.setSourceObject(project);
    Orvantide::IProjectObject2* answer = event.playback()->getProjectObject();
    EXPECT_EQ(answer, static_cast<Orvantide::IProjectObject2*>(project));
    EXPECT_EQ(project->getRefCount(), 1);
    event.setSourceObject(nullptr);
    project->releaseReference();
}

TEST(EventQueue, InsertsByTimeKeepingEqualTimesInOrder)
{
    // Rows: times in insertion order; the expected order of insertion indexes.
    struct Case {
        std::vector<double> times;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{1, 2, 3}, {0, 1, 2}},
        {{3, 2, 1}, {2, 1, 0}},
        {{2, 2, 2}, {0, 1, 2}},
        {{5, 1, 5, 1, 3}, {1, 3, 4, 0, 2}},
        {{0, -1, 0, -1}, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        PEventQueue queue;
        std::vector<EventPtr> events;
        for (size_t i = 0; i < c.times.size(); ++i) {
            events.push_back(makeEvent(c.times[i]));
            events.back()->setSequence(static_cast<int32_t>(i));
            ASSERT_TRUE(queue.insertByTime(events.back().get()));
        }
        std::vector<int> order;
        for (CmIDLink* link = queue.getFirst(); link; link = link->getNext())
            order.push_back(static_cast<PEvent*>(link)->getSequence());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(queue.count(), static_cast<int32_t>(c.times.size()));
        EXPECT_EQ(events[0]->getRefCount(), 2) << "the queue holds a reference";
    }
}

TEST(EventQueue, RefusesWhatItCannotOrder)
{
    PEventQueue queue;
    PEventQueue other;
    EventPtr elsewhere = makeEvent(1.0);
    ASSERT_TRUE(other.insertByTime(elsewhere.get()));
    EventPtr noTime = makeEvent(std::numeric_limits<double>::quiet_NaN());
    EventPtr good = makeEvent(2.0);
    ASSERT_TRUE(queue.insertByTime(good.get()));

    EXPECT_FALSE(queue.insertByTime(nullptr));
    EXPECT_FALSE(queue.insertByTime(elsewhere.get()));
    EXPECT_FALSE(queue.insertByTime(good.get())) << "already in this queue";
    EXPECT_FALSE(queue.insertByTime(noTime.get()));
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(elsewhere->getList(), &other);
    EXPECT_EQ(noTime->getRefCount(), 1);
}

}  // namespace events_test
