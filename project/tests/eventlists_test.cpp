#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "project/meventlist.h"
#include "project/mobjfilter.h"
#include "project/tests/listsfixture.h"

CM_REGISTER_CLASS(ListsNote, 0)
CM_REGISTER_PERSISTENT(ListsNote)

namespace {

// A note the archive may not create (registered, not persistent).
class EventListsGuest : public ListsNote {
    CM_DECLARE_CLASS(EventListsGuest, ListsNote)
public:
    EventListsGuest() = default;
    explicit EventListsGuest(double start) : ListsNote(start, 1.0) {}
};

// A note whose stored form fails.
class EventListsBroken : public ListsNote {
    CM_DECLARE_CLASS(EventListsBroken, ListsNote)
public:
    EventListsBroken() = default;
    explicit EventListsBroken(double start) : ListsNote(start, 1.0) {}
    bool writeObject(FObjectArchiveBase&) override { return false; }
};

// An archive that writes a marker per object and goes on after a failed one, as archives that keep
// no error state do.
class EventListsLenientArchive : public FObjectArchiveBase {
public:
    explicit EventListsLenientArchive(FStream* stream) : FObjectArchiveBase(stream, true) {}
    using FObjectArchiveBase::readObject;
    using FObjectArchiveBase::writeObject;
    bool writeObject(CmObject* object, bool) override
    {
        return m_stream->writeInt32(7) && (!object || object->writeObject(*this));
    }
    Orvantide::IPtr<CmObject> readObject(const char*, bool) override { return {}; }
    bool writeClassOnly(const CmClassInfo*) override { return true; }
    const CmClassInfo* readClassOnly() override { return nullptr; }
};

using EventListPtr = Orvantide::IPtr<MEventList>;

EventListPtr countedList(const std::vector<MEvent*>& events)
{
    auto list = EventListPtr::adopt(new MEventList);
    (void)list->setOwnership(CmContainer::kCounted);
    for (MEvent* event : events) {
        EXPECT_TRUE(list->add(event));
        event->releaseReference();
    }
    return list;
}

std::vector<double> startsOf(const MEventList& list)
{
    std::vector<double> starts;
    for (CmIDLink* link = list.getFirst(); link; link = link->getNext())
        starts.push_back(static_cast<MEvent*>(link)->getStart());
    return starts;
}

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

std::string storeList(MEventList& list)
{
    FMemoryStream stream;
    FObjectArchive writer(&stream, true);
    EXPECT_TRUE(writer.writeObject(&list));
    return bytesOf(stream);
}

EventListPtr readList(const std::string& bytes)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream.rewind();
    FObjectArchive reader(&stream, false);
    return castTo<MEventList>(reader.readObject(MEventList::kClassName));
}

} // namespace

CM_REGISTER_CLASS(EventListsGuest, 0)
CM_REGISTER_CLASS(EventListsBroken, 0)
CM_REGISTER_PERSISTENT(EventListsBroken)

TEST(EventLists, InsertSortedKeepsStartOrderAndVerticalPositions)
{
    MEventList list; // plain: the test owns the notes
    std::vector<Orvantide::IPtr<ListsNote>> notes;
    auto note = [&](double start, int32_t vertical) {
        notes.push_back(Orvantide::IPtr<ListsNote>::adopt(new ListsNote(start, 1.0, vertical)));
        return notes.back().get();
    };
    ListsNote* a = note(1, 0);
    ListsNote* b = note(0, 0);
    ListsNote* c = note(1, 0);
    ListsNote* d = note(1, 5);
    ListsNote* e = note(1, 2);
    ListsNote* f = note(2, 0);
    for (ListsNote* each : {a, b, c, d, e, f})
        EXPECT_TRUE(list.insertSorted(each));
    std::vector<MEvent*> order;
    for (CmIDLink* link = list.getFirst(); link; link = link->getNext())
        order.push_back(static_cast<MEvent*>(link));
    EXPECT_EQ(order, (std::vector<MEvent*>{b, a, c, e, d, f}));
    EXPECT_FALSE(list.insertSorted(a));
    EXPECT_EQ(list.count(), 6);
    list.removeAll();
}

TEST(EventLists, CopiesAreDeepAndGiveEachCloneOneHolder)
{
    auto list = countedList({new ListsNote(1, 1), new ListsNote(2, 1)});
    auto copy = EventListPtr::adopt(static_cast<MEventList*>(static_cast<CmObject*>(list.get())->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ownership(), CmContainer::kCounted);
    EXPECT_EQ(startsOf(*copy), (std::vector<double>{1, 2}));
    EXPECT_NE(copy->getFirst(), list->getFirst());
    EXPECT_EQ(copy->getFirst()->getRefCount(), 1);

    MEventList target;
    auto other = countedList({new ListsNote(5, 1)});
    target.assign(*other);
    target.assign(target);
    EXPECT_EQ(target.ownership(), CmContainer::kPlain); // the clones are the owner's to free
    EXPECT_EQ(startsOf(target), (std::vector<double>{5}));
    (void)target.setOwnership(CmContainer::kOwned);
    target.assign(*list);
    EXPECT_EQ(target.ownership(), CmContainer::kOwned);
    EXPECT_EQ(startsOf(target), (std::vector<double>{1, 2}));
}

TEST(EventLists, BinaryFormRoundTripsAndSkipsUnreadableEvents)
{
    auto list = countedList({new ListsNote(1, 1), new EventListsGuest(2), new ListsNote(3, 1)});
    std::string bytes = storeList(*list);
    auto back = readList(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(startsOf(*back), (std::vector<double>{1, 3})); // the guest cannot be made

    // A class of a newer program: unknown by name, skipped without error.
    const std::string name = "EventListsGuest";
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    bytes[at + name.size() - 1] = 'X';
    auto newer = readList(bytes);
    ASSERT_TRUE(newer);
    EXPECT_EQ(startsOf(*newer), (std::vector<double>{1, 3}));
}

TEST(EventLists, RefusesCountsTheInputCannotHold)
{
    for (int32_t count : {-1, 2, 1000000}) {
        FMemoryStream stream;
        ASSERT_TRUE(stream.writeInt32(count));
        ASSERT_TRUE(stream.writeInt32(0)); // room for one null entry only
        stream.rewind();
        FObjectArchive reader(&stream, false);
        MEventList list;
        EXPECT_FALSE(list.readObject(reader)) << count;
        EXPECT_EQ(reader.getError(), FObjectArchiveBase::kRecordError) << count;
        EXPECT_EQ(list.count(), 0) << count;
    }
}

TEST(EventLists, WritingReportsAnEventLostInTheMiddle)
{
    auto list = countedList({new ListsNote(1, 1), new EventListsBroken(2), new ListsNote(3, 1)});
    FMemoryStream stream;
    EventListsLenientArchive archive(&stream);
    EXPECT_FALSE(list->writeObject(archive));
    const int64_t end = stream.tell();
    stream.rewind();
    int32_t count = 0;
    ASSERT_TRUE(stream.readInt32(count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stream.seek(0, FEndianStream::kSeekSet), 0);
    EXPECT_EQ(end, stream.getSize()); // the writer went back to the end

    auto whole = countedList({new ListsNote(1, 1)});
    FMemoryStream other;
    EventListsLenientArchive fine(&other);
    EXPECT_TRUE(whole->writeObject(fine));
}

TEST(EventLists, AttributeFormRestoresEventsAndPassesOverStrangers)
{
    auto one = Orvantide::IPtr<ListsNote>::adopt(new ListsNote(1, 1));
    auto two = Orvantide::IPtr<ListsNote>::adopt(new ListsNote(2, 1));
    one->addReference();
    two->addReference();
    auto list = countedList({one.get(), two.get()});
    FAttributes attributes; // borrows what it is given
    ASSERT_TRUE(list->storeAttributes(attributes));
    auto stranger = Orvantide::IPtr<MObjFilter>::adopt(new MObjFilter);
    ASSERT_TRUE(attributes.addPlainListObject("Events", stranger.get()));
    auto last = Orvantide::IPtr<ListsNote>::adopt(new ListsNote(4, 1));
    ASSERT_TRUE(attributes.addPlainListObject("Events", last.get()));
    list->removeAll();

    MEventList restored;
    (void)restored.setOwnership(CmContainer::kCounted);
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(startsOf(restored), (std::vector<double>{1, 2, 4}));
}

TEST(EventLists, ObjectFilterFindsAnObjectOrTheOwnerOfItsContent)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MPartEvent* part = addListsPart(track->getNode(), 0.0, 4.0);
    ListsNote* note = addListsNote(part->getNode(), 1.0);

    MObjFilter byNode(part->getNode());
    EXPECT_TRUE(byNode.accept(part));
    EXPECT_FALSE(byNode.accept(note));
    EXPECT_FALSE(byNode.accept(track));
    EXPECT_EQ(root->findFirstMatching(byNode, true), part);
    EXPECT_EQ(root->findFirstMatching(byNode, false), part);

    MObjFilter byEvent(note);
    EXPECT_TRUE(byEvent.accept(note));
    EXPECT_EQ(root->findFirstMatching(byEvent, true), note);
    MObjFilter nothing(nullptr);
    EXPECT_FALSE(nothing.accept(note));
}
