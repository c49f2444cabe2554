#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/mhitpointevent.h"
#include "project/meventclassfilter.h"
#include "project/mmarkerevent.h"

namespace hitpoints_test {

namespace {

using Orvantide::IPtr;

std::vector<uint8_t> archivedHitpoint(CmObject& object)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&object));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

IPtr<CmObject> restoredHitpoint(const std::vector<uint8_t>& bytes, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto object = archive.readObject(MHitPointEvent::kClassName);
    if (error)
        *error = archive.getError();
    return object;
}

} // namespace

TEST(Hitpoints, TheValidFilterFollowsLockDisableAndThreshold)
{
    enum Setup { kPlain, kLocked, kDisabled, kExcluded, kExcludedLocked, kIncluded, kIncludedMuted };
    struct Case {
        Setup setup;
        float intensity, adjustment;
        double threshold;
        bool accepted;
    };
    const Case cases[] = {
        {kPlain, 0.0f, 0.0f, -1.0, true}, // no threshold: every enabled hitpoint
        {kPlain, 0.4f, 0.0f, 0.5, false},          {kPlain, 0.4f, 0.2f, 0.5, true}, // the adjustment counts
        {kPlain, 0.5f, 0.0f, 0.5, true},                                            // at the threshold
        {kLocked, 0.0f, 0.0f, 0.9, true},                                           // forced
        {kDisabled, 0.9f, 0.0f, -1.0, false},      {kExcluded, 0.9f, 0.0f, -1.0, false},
        {kExcludedLocked, 0.1f, 0.0f, 0.9, true},  {kIncluded, 0.1f, 0.0f, 0.9, true},
        {kIncludedMuted, 0.9f, 0.0f, -1.0, false},
    };
    for (const Case& c : cases) {
        MHitPointEvent hitpoint(100, c.intensity, -1);
        hitpoint.setIntensityAdjustment(c.adjustment);
        switch (c.setup) {
        case kPlain:
            break;
        case kLocked:
            hitpoint.setLocked(true);
            break;
        case kDisabled:
            hitpoint.setDisabled(true);
            break;
        case kExcluded:
            hitpoint.setHitpointFlags(MHitPointEvent::kExcluded);
            break;
        case kExcludedLocked:
            hitpoint.setLocked(true);
            hitpoint.setHitpointFlags(MHitPointEvent::kExcluded);
            break;
        case kIncluded:
            hitpoint.setHitpointFlags(MHitPointEvent::kIncluded);
            break;
        case kIncludedMuted:
            hitpoint.setMuted(true);
            hitpoint.setHitpointFlags(MHitPointEvent::kIncluded);
            break;
        }
        MValidHitPointFilter filter(c.threshold);
        EXPECT_EQ(filter.accept(&hitpoint), c.accepted) << "setup " << c.setup << " at " << c.threshold;
    }
    MMarkerEvent marker(0.0, 1);
    EXPECT_FALSE(MValidHitPointFilter().accept(&marker));
}

TEST(Hitpoints, LockingAndDisablingExcludeEachOther)
{
    MHitPointEvent hitpoint(10, 0.5f, 3);
    hitpoint.setHitpointFlags(MHitPointEvent::kIncluded);
    hitpoint.setLocked(true);
    EXPECT_TRUE(hitpoint.isForced());
    EXPECT_EQ(hitpoint.getHitpointFlags(), 0) << "the choices clear detection's marks";
    hitpoint.setDisabled(true);
    EXPECT_TRUE(hitpoint.isDisabled());
    EXPECT_FALSE(hitpoint.isLocked());
    hitpoint.setLocked(true);
    EXPECT_FALSE(hitpoint.isDisabled()) << "locking unmutes";
}

TEST(Hitpoints, TheQPointOffsetIsTheLength)
{
    MHitPointEvent hitpoint(10, 0.5f, -1);
    EXPECT_FALSE(hitpoint.hasQPoint());
    EXPECT_EQ(hitpoint.getLength(), 0.0);
    hitpoint.setLength(12.7);
    EXPECT_TRUE(hitpoint.hasQPoint());
    EXPECT_EQ(hitpoint.getLength(), 12.0);
    for (double bad : {-3.0, std::nan(""), 1.0e12}) {
        hitpoint.setLength(bad);
        EXPECT_FALSE(hitpoint.hasQPoint()) << bad;
    }
}

TEST(Hitpoints, TheBinaryFormRoundTripsAndRefusesPositionsWithoutMeaning)
{
    auto hitpoint = IPtr<MHitPointEvent>::adopt(new MHitPointEvent(4410, 0.75f, 33));
    hitpoint->setLocked(true);
    hitpoint->setHitpointFlags(MHitPointEvent::kExcluded);
    auto back = castTo<MHitPointEvent>(restoredHitpoint(archivedHitpoint(*hitpoint)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getStart(), 4410.0);
    EXPECT_EQ(back->getIntensity(true), 0.75f);
    EXPECT_TRUE(back->isLocked());
    EXPECT_EQ(back->getHitpointFlags(), MHitPointEvent::kExcluded);
    EXPECT_EQ(back->getLength(), 33.0);

    hitpoint->setStart(std::numeric_limits<double>::infinity());
    int32_t error = 0;
    EXPECT_FALSE(restoredHitpoint(archivedHitpoint(*hitpoint), &error));
    EXPECT_NE(error, 0);

    // Cut short: an error, no hitpoint.
    hitpoint->setStart(5.0);
    auto bytes = archivedHitpoint(*hitpoint);
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(restoredHitpoint(bytes, &error));
    EXPECT_NE(error, 0);
}

TEST(Hitpoints, TheClassFilterTakesTheExactClassOnly)
{
    MHitPointEvent hitpoint(0, 0.0f, 0);
    MMarkerEvent marker(0.0, 1);
    MRangeMarkerEvent range(0.0, 1.0, 1);
    MEventClassFilter hitpoints(MHitPointEvent::kClassName);
    MEventClassFilter markers(MMarkerEvent::kClassName);
    EXPECT_TRUE(hitpoints.accept(&hitpoint));
    EXPECT_FALSE(hitpoints.accept(&marker));
    EXPECT_TRUE(markers.accept(&marker));
    EXPECT_FALSE(markers.accept(&range)) << "derived classes are not the class";
    EXPECT_FALSE(markers.accept(nullptr));
}

} // namespace hitpoints_test
