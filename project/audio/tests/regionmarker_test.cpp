#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/mregionmarker.h"

namespace regionmarker_test {

namespace {

std::vector<uint8_t> archived(MRegionMarker& marker)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&marker));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

Orvantide::IPtr<MRegionMarker> restored(const std::vector<uint8_t>& bytes)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    return castTo<MRegionMarker>(archive.readObject(MRegionMarker::kClassName));
}

Orvantide::IPtr<MRegionMarker> take(const char* name, double start, double length, double origin, double snap)
{
    auto marker = Orvantide::IPtr<MRegionMarker>::adopt(new MRegionMarker(name));
    marker->setStart(start);
    marker->setLength(length);
    marker->setOrigin(origin);
    marker->setSnap(snap);
    return marker;
}

} // namespace

TEST(RegionMarkers, SnapStaysWithinTheRegion)
{
    MRegionMarker fresh;
    EXPECT_EQ(fresh.getOrigin(), -1.0);
    EXPECT_STREQ(fresh.getName(), "");
    struct Case {
        double snap, expected;
    };
    for (const Case& c : {Case{0.0, 100.0}, Case{150.0, 150.0}, Case{900.0, 600.0}, Case{600.0, 600.0}})
        EXPECT_EQ(take("r", 100.0, 500.0, 0.0, c.snap)->getClampedSnap(), c.expected) << c.snap;
}

TEST(RegionMarkers, BothArchiveFormsRoundTrip)
{
    auto marker = take("Take 3", 48000.0, 96000.0, 12.5, 50000.0);
    marker->attributes().setInt64(MEvent::kColorKey, 5);
    auto back = restored(archived(*marker));
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->getName(), "Take 3");
    EXPECT_EQ(back->getStart(), 48000.0);
    EXPECT_EQ(back->getLength(), 96000.0);
    EXPECT_EQ(back->getOrigin(), 12.5);
    EXPECT_EQ(back->getSnap(), 50000.0);
    int64_t colour = 0;
    EXPECT_TRUE(back->getAttributes() && back->getAttributes()->getInt64(MEvent::kColorKey, colour));
    EXPECT_EQ(colour, 5);

    FAttributes attributes;
    ASSERT_TRUE(marker->storeAttributes(attributes));
    MRegionMarker copy;
    copy.setSnap(7.0);
    attributes.remove("Snap");
    ASSERT_TRUE(copy.restoreAttributes(attributes));
    EXPECT_STREQ(copy.getName(), "Take 3");
    EXPECT_EQ(copy.getStart(), 48000.0);
    EXPECT_EQ(copy.getOrigin(), 12.5);
    EXPECT_EQ(copy.getSnap(), 7.0) << "missing key: unchanged";
}

TEST(RegionMarkers, OldRecordsKeepTheDefaultsAndBadPositionsAreRefused)
{
    auto marker = take("old", 10.0, 20.0, 30.0, 15.0);
    auto bytes = archived(*marker);
    const char* name = "MRegionMarker";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + std::strlen(name) + 1);
    ASSERT_NE(at, bytes.end());
    const size_t version = size_t(at - bytes.begin()) + std::strlen(name) + 1;
    bytes[version] = 0;
    bytes[version + 1] = 0;
    auto old = restored(bytes);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->getStart(), 10.0);
    EXPECT_EQ(old->getLength(), 20.0);
    EXPECT_EQ(old->getOrigin(), -1.0) << "version 0 has no origin";
    EXPECT_EQ(old->getSnap(), 0.0);

    marker->setStart(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(restored(archived(*marker))) << "a start that is not a number";
}

} // namespace regionmarker_test
