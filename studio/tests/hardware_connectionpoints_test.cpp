// The client's connection point for the host's events interface: advising, cookies, finding and
// enumerating, as the published semantics have them.

#include <gtest/gtest.h>

#include "studio/hardware/clientiunknown.h"

namespace hardware_connectionpoints_test {
namespace {

// A sink that answers the events interface, or only the base interface.
class Sink : public CmObject {
public:
    explicit Sink(bool answersEvents) : m_answersEvents(answersEvents) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (m_answersEvents && Orvantide::sameIid(iid, Orvantide::kMPEventsIid)) {
            addRef();
            *obj = static_cast<Orvantide::FUnknown*>(this);
            return Orvantide::kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }

private:
    bool m_answersEvents;
};

struct PointFixture {
    PointFixture()
    {
        client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
        Orvantide::IConnectionPoint* found = nullptr;
        EXPECT_EQ(client->getConnectionPoints().findConnectionPoint(Orvantide::kMPEventsIid, &found),
                  Orvantide::kResultOk);
        point = Orvantide::IPtr<Orvantide::IConnectionPoint>::adopt(found);
    }
    Orvantide::IPtr<ClientIUnknown> client;
    Orvantide::IPtr<Orvantide::IConnectionPoint> point;
};

} // namespace

TEST(HardwareConnectionPoints, CookiesCountFromOneAndUnknownCookiesFail)
{
    Sink first(true), second(true), deaf(false); // outlive the point that holds them
    PointFixture f;
    ASSERT_TRUE(f.point);
    uint32_t cookie = 0;
    EXPECT_EQ(f.point->advise(&first, &cookie), Orvantide::kResultOk);
    EXPECT_EQ(cookie, 1u);
    EXPECT_EQ(f.point->advise(&second, &cookie), Orvantide::kResultOk);
    EXPECT_EQ(cookie, 2u);
    EXPECT_EQ(first.getRefCount(), 2) << "the point holds the sink";
    EXPECT_EQ(f.point->advise(&deaf, &cookie), Orvantide::kCannotConnect);
    EXPECT_EQ(f.point->advise(nullptr, &cookie), Orvantide::kNullPointer);
    EXPECT_EQ(f.point->advise(&first, nullptr), Orvantide::kNullPointer);
    EXPECT_EQ(f.point->unadvise(3), Orvantide::kResultFailed);
    EXPECT_EQ(f.point->unadvise(1), Orvantide::kResultOk);
    EXPECT_EQ(first.getRefCount(), 1);
    EXPECT_EQ(f.point->unadvise(1), Orvantide::kResultFailed);
    EXPECT_EQ(f.point->unadvise(2), Orvantide::kResultOk);
}

TEST(HardwareConnectionPoints, EnumeratorsWalkBySkipAndResetAndCannotClone)
{
    Sink a(true), b(true); // outlive the point that holds them
    PointFixture f;
    uint32_t cookie = 0;
    ASSERT_EQ(f.point->advise(&a, &cookie), Orvantide::kResultOk);
    ASSERT_EQ(f.point->advise(&b, &cookie), Orvantide::kResultOk);
    Orvantide::IEnumConnections* raw = nullptr;
    ASSERT_EQ(f.point->enumConnections(&raw), Orvantide::kResultOk);
    auto connections = Orvantide::IPtr<Orvantide::IEnumConnections>::adopt(raw);
    Orvantide::ConnectData data[3];
    uint32_t fetched = 9;
    EXPECT_EQ(connections->next(3, data, &fetched), Orvantide::kResultFalse) << "fewer than asked";
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].cookie, 1u);
    EXPECT_EQ(data[1].cookie, 2u);
    EXPECT_EQ(data[0].unknown, static_cast<Orvantide::FUnknown*>(&a));
    data[0].unknown->release();
    data[1].unknown->release();
    EXPECT_EQ(connections->reset(), Orvantide::kResultOk);
    EXPECT_EQ(connections->skip(1), Orvantide::kResultOk);
    EXPECT_EQ(connections->next(1, data, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(data[0].cookie, 2u);
    data[0].unknown->release();
    Orvantide::IEnumConnections* copy = &*connections;
    EXPECT_EQ(connections->clone(&copy), Orvantide::kNotImplemented);
    EXPECT_EQ(copy, nullptr);

    Orvantide::IEnumConnectionPoints* rawPoints = nullptr;
    ASSERT_EQ(f.client->getConnectionPoints().enumConnectionPoints(&rawPoints), Orvantide::kResultOk);
    auto points = Orvantide::IPtr<Orvantide::IEnumConnectionPoints>::adopt(rawPoints);
    Orvantide::IConnectionPoint* listed[2] = {};
    EXPECT_EQ(points->next(2, listed, &fetched), Orvantide::kResultFalse);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], f.point.get());
    listed[0]->release();
    EXPECT_EQ(f.client->getConnectionPoints().enumConnectionPoints(nullptr), Orvantide::kNullPointer);
}

TEST(HardwareConnectionPoints, ThePointKnowsItsInterfaceAndContainer)
{
    PointFixture f;
    Orvantide::TUID iid = {};
    EXPECT_EQ(f.point->getConnectionInterface(&iid), Orvantide::kResultOk);
    EXPECT_TRUE(Orvantide::sameIid(iid, Orvantide::kMPEventsIid));
    Orvantide::IConnectionPointContainer* container = nullptr;
    EXPECT_EQ(f.point->getConnectionPointContainer(&container), Orvantide::kResultOk);
    EXPECT_EQ(container, static_cast<Orvantide::IConnectionPointContainer*>(&f.client->getConnectionPoints()));
    container->release();
    Orvantide::IConnectionPoint* other = f.point.get();
    EXPECT_EQ(f.client->getConnectionPoints().findConnectionPoint(Orvantide::IMPEventQueue::iid, &other),
              Orvantide::kNoConnection);
    EXPECT_EQ(other, nullptr);
    void* answer = nullptr;
    ASSERT_EQ(f.client->queryInterface(Orvantide::IConnectionPointContainer::iid, &answer), Orvantide::kResultOk);
    static_cast<Orvantide::FUnknown*>(answer)->release();
    const int32_t before = f.client->getRefCount();
    f.point = nullptr;
    EXPECT_EQ(f.client->getRefCount(), before - 1) << "the point counts on the client";
}

} // namespace hardware_connectionpoints_test
