#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/graphics/upolygon.h"
#include "foundation/stream/fmemorystream.h"

namespace polygon_test {

using Bytes = std::vector<uint8_t>;

Bytes stored(UPolygon& polygon)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(polygon.writeObject(archive));
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

bool readBack(Bytes bytes, UPolygon& into)
{
    FMemoryStream in;
    in.constructOnMemory(bytes.data(), int32_t(bytes.size()));
    FObjectArchive reader(&in, false);
    return into.readObject(reader);
}

TEST(Polygons, RectanglesOffsetsAndBoundsThatOnlyWiden)
{
    UPolygon polygon;
    EXPECT_EQ(polygon.capacity(), 48);
    polygon.setFromRect(Orvantide::Rect{10, 20, 30, 40});
    ASSERT_EQ(polygon.count(), 10);
    EXPECT_EQ(polygon.coords()[8], polygon.coords()[0]);
    EXPECT_EQ(polygon.coords()[9], polygon.coords()[1]);
    EXPECT_EQ(polygon.getBounds(), (Orvantide::Rect{10, 20, 30, 40}));
    polygon.offset(5, -5);
    EXPECT_EQ(polygon.coords()[0], 15);
    EXPECT_EQ(polygon.coords()[1], 15);
    EXPECT_EQ(polygon.getBounds(), (Orvantide::Rect{10, 20, 30, 40})) << "offsetting leaves the bounds";
    polygon.moveTo({0, 0});
    EXPECT_EQ(polygon.count(), 2);
    EXPECT_EQ(polygon.getBounds(), (Orvantide::Rect{0, 0, 30, 40})) << "earlier points stay in the bounds";

    UPolygon small(2);
    for (int32_t i = 0; i < 300; ++i)
        small.lineTo({i, -i});
    EXPECT_EQ(small.count(), 600);
    EXPECT_GE(small.capacity(), 600);
    EXPECT_EQ(small.coords()[599], -299);
}

TEST(Polygons, ArchivesRoundTripAndCountsAreCheckedAgainstTheBytesLeft)
{
    UPolygon polygon;
    polygon.moveTo({1, -2});
    polygon.lineTo({70000, 3});
    const Bytes bytes = stored(polygon);
    ASSERT_EQ(bytes.size(), 4u + 4 * 4);
    UPolygon back;
    ASSERT_TRUE(readBack(bytes, back));
    ASSERT_EQ(back.count(), 4);
    EXPECT_EQ(std::vector<int32_t>(back.coords(), back.coords() + 4), (std::vector<int32_t>{1, -2, 70000, 3}));

    auto withCount = [&](int32_t count) {
        Bytes hostile = bytes;
        std::memcpy(hostile.data(), &count, 4);   // the archive's byte order is the machine's here
        return hostile;
    };
    for (int32_t count : {-1, 5, 1 << 30, INT32_MAX}) {
        UPolygon kept;
        kept.moveTo({7, 8});
        EXPECT_FALSE(readBack(withCount(count), kept)) << count;
        ASSERT_EQ(kept.count(), 2) << count;
        EXPECT_EQ(kept.coords()[0], 7) << "a refused record changes nothing";
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        UPolygon kept;
        EXPECT_FALSE(readBack(Bytes(bytes.begin(), bytes.begin() + long(cut)), kept)) << "cut at " << cut;
        EXPECT_EQ(kept.count(), 0);
    }
}

} // namespace polygon_test
