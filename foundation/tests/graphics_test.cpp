// Geometry and colour values: the rectangle operations as a table, line clipping and the HSV and HLS
// conversions against an independent Python oracle, the text and native forms, brushes, and the
// stored forms read back by a Python struct decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/urect.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/ucolorvalue.h"

namespace graphics_test {

namespace {

using Orvantide::Point;
using Orvantide::Rect;
using Bytes = std::vector<uint8_t>;

std::string runCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    return output;
}

std::string oracle(const std::string& arguments)
{
    return runCommand(std::string("python3 ") + WS_TEST_DATA + "/graphics_oracle.py " + arguments);
}

std::string tempFileWith(const void* data, size_t size)
{
    char path[] = "/tmp/graphics_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data, size), static_cast<ssize_t>(size));
    close(fd);
    return path;
}

// The object's own stored data, without the archive's record around it.
Bytes storedData(CmObject& object)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(object.writeObject(archive));
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

std::string decodeWithPython(const char* kind, const Bytes& bytes)
{
    const std::string path = tempFileWith(bytes.data(), bytes.size());
    const std::string out = oracle(std::string("decode ") + kind + " " + path);
    unlink(path.c_str());
    return out;
}

std::string text(const Rect& r)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
    return buffer;
}

} // namespace

TEST(Geometry, RectangleOperationsFollowTheHalfOpenRules)
{
    struct Case {
        const char* what;
        Rect a;
        Rect b;
        bool (*op)(Rect& a, const Rect& b);
        Rect expected;
        bool result;
    };
    const auto intersect = [](Rect& a, const Rect& b) { return a.intersect(b); };
    const auto getIntersection = [](Rect& a, const Rect& b) {
        Rect out{7, 7, 7, 7};
        const bool r = a.getIntersection(b, out);
        a = out;
        return r;
    };
    const auto unite = [](Rect& a, const Rect& b) { return a.unite(b); };
    const auto subtract = [](Rect& a, const Rect& b) { return a.subtract(b); };
    const auto moveInside = [](Rect& a, const Rect& b) { return a.moveInside(b); };
    const auto centerIn = [](Rect& a, const Rect& b) { a.centerIn(b); return true; };
    const auto overlaps = [](Rect& a, const Rect& b) { return a.overlaps(b); };
    const Case cases[] = {
        {"disjoint intersect collapses", {0, 0, 10, 10}, {20, 20, 30, 30}, intersect, {20, 20, 20, 20}, false},
        {"overlapping intersect", {0, 0, 10, 10}, {5, -5, 15, 5}, intersect, {5, 0, 10, 5}, true},
        {"disjoint getIntersection", {0, 0, 10, 10}, {20, 20, 30, 30}, getIntersection, {0, 0, 0, 0}, false},
        {"touching getIntersection", {0, 0, 10, 10}, {10, 0, 20, 10}, getIntersection, {10, 0, 10, 10}, true},
        {"touching overlaps", {0, 0, 10, 10}, {10, 0, 20, 10}, overlaps, {0, 0, 10, 10}, true},
        {"apart does not overlap", {0, 0, 10, 10}, {11, 0, 20, 10}, overlaps, {0, 0, 10, 10}, false},
        {"unite with empty pulls to origin", {10, 10, 20, 20}, {0, 0, 0, 0}, unite, {0, 0, 20, 20}, true},
        {"subtract a full-width band", {0, 0, 10, 10}, {0, 0, 10, 4}, subtract, {0, 4, 10, 10}, false},
        {"subtract a bottom band", {0, 0, 10, 10}, {-1, 6, 11, 20}, subtract, {0, 0, 10, 6}, false},
        {"subtract a left band", {0, 0, 10, 10}, {-3, -1, 3, 11}, subtract, {3, 0, 10, 10}, false},
        {"subtract a hole leaves it", {0, 0, 10, 10}, {3, 3, 6, 6}, subtract, {0, 0, 10, 10}, false},
        {"subtract a cover empties", {0, 0, 10, 10}, {-5, -5, 15, 15}, subtract, {0, 0, 0, 0}, true},
        {"centre narrower", {0, 0, 5, 5}, {0, 0, 10, 10}, centerIn, {2, 2, 7, 7}, true},
        {"centre wider truncates toward zero", {0, 0, 13, 13}, {0, 0, 10, 10}, centerIn, {-1, -1, 12, 12}, true},
        {"move inside from the left top", {-5, -5, 0, 0}, {0, 0, 10, 10}, moveInside, {0, 0, 5, 5}, true},
        {"move inside from the right bottom", {8, 9, 13, 14}, {0, 0, 10, 10}, moveInside, {5, 5, 10, 10}, true},
        {"wider stays put", {-5, 0, 20, 5}, {0, 0, 10, 10}, moveInside, {-5, 0, 20, 5}, false},
    };
    for (const auto& c : cases) {
        Rect a = c.a;
        EXPECT_EQ(c.op(a, c.b), c.result) << c.what;
        EXPECT_EQ(a, c.expected) << c.what << ": got " << text(a);
    }

    const Rect r{10, 10, 20, 20};
    EXPECT_TRUE(r.pointInside({10, 10}));
    EXPECT_FALSE(r.pointInside({20, 15}));
    EXPECT_FALSE(r.pointInside({15, 20}));
    Point p{25, 5};
    r.clampPoint(p);
    EXPECT_EQ(p, (Point{20, 10})) << "the closed range: x may equal right";
    EXPECT_EQ(r.clipCode({15, 21}), 1);
    EXPECT_EQ(r.clipCode({9, 9}), 2 | 8);
    EXPECT_EQ(r.clipCode({20, 20}), 0) << "clipping takes the edges as inside";
    EXPECT_TRUE((Rect{5, 5, 5, 9}).isEmpty());
    EXPECT_TRUE((Rect{5, 9, 9, 5}).isEmpty()) << "never normalised";
}

TEST(Geometry, ClipLineMatchesTheOracle)
{
    const Rect r{0, 0, 10, 10};
    Point a{5, -10}, b{5, 20};
    EXPECT_TRUE(r.clipLine(a, b));
    EXPECT_EQ(a, (Point{5, 0}));
    EXPECT_EQ(b, (Point{5, 10}));
    Point c{-8, 2}, d{-2, 7};
    EXPECT_FALSE(r.clipLine(c, d));
    EXPECT_EQ(c, (Point{-8, 2})) << "a segment wholly outside keeps its points";
    Point e{-5, 5}, f{15, 5};
    EXPECT_TRUE(r.intersectsLine(e, f));
    EXPECT_EQ(e, (Point{-5, 5})) << "intersectsLine works on copies";

    // Random segments around random rectangles, the same rule computed in Python.
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % uint32_t(range));
    };
    std::ostringstream input;
    std::vector<std::string> ours;
    for (int i = 0; i < 400; ++i) {
        const int32_t l = next(100) - 50, t = next(100) - 50;
        const Rect rect{l, t, l + 1 + next(120), t + 1 + next(120)};
        Point p{next(400) - 200, next(400) - 200}, q{next(400) - 200, next(400) - 200};
        if (i % 7 == 0)
            q.x = p.x; // vertical segments too
        input << rect.left << ' ' << rect.top << ' ' << rect.right << ' ' << rect.bottom << ' ' << p.x << ' ' << p.y
              << ' ' << q.x << ' ' << q.y << '\n';
        char line[80];
        if (rect.clipLine(p, q))
            std::snprintf(line, sizeof line, "ok %d %d %d %d", p.x, p.y, q.x, q.y);
        else
            std::snprintf(line, sizeof line, "no");
        ours.emplace_back(line);
    }
    const std::string data = input.str();
    const std::string path = tempFileWith(data.data(), data.size());
    std::istringstream theirs(oracle("clip " + path));
    unlink(path.c_str());
    std::string line;
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_TRUE(std::getline(theirs, line)) << "the oracle stopped at " << i;
        if (line == ours[i])
            continue;
        // Extended and double precision may truncate an exact quotient one step apart.
        int32_t o[4], t[4];
        ASSERT_EQ(std::sscanf(ours[i].c_str(), "ok %d %d %d %d", &o[0], &o[1], &o[2], &o[3]), 4) << i << ": " << line;
        ASSERT_EQ(std::sscanf(line.c_str(), "ok %d %d %d %d", &t[0], &t[1], &t[2], &t[3]), 4) << i << ": " << ours[i];
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(o[k] - t[k]), 1) << "segment " << i << ": " << ours[i] << " vs " << line;
    }
}

TEST(Geometry, ObjectFormsStoreAndCopyTheirValue)
{
    URect rect(3, -4, 1000, 70000);
    EXPECT_EQ(decodeWithPython("rect", storedData(rect)), "left 3 top -4 right 1000 bottom 70000\n");
    const Bytes bytes = storedData(rect);
    // Top, left, bottom, right.
    int32_t first = 0;
    std::memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, -4);

    Bytes copy = bytes;
    FMemoryStream in;
    in.constructOnMemory(copy.data(), int32_t(copy.size()));
    FObjectArchive reader(&in, false);
    URect back;
    ASSERT_TRUE(back.readObject(reader));
    EXPECT_EQ(back, rect);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes part(bytes.begin(), bytes.begin() + long(cut));
        FMemoryStream s;
        s.constructOnMemory(part.data(), int32_t(part.size()));
        FObjectArchive a(&s, false);
        URect kept(1, 2, 3, 4);
        EXPECT_FALSE(kept.readObject(a)) << "cut at " << cut;
        EXPECT_EQ(kept, URect(1, 2, 3, 4)) << "a short record changes nothing";
    }

    UPoint point(-7, 9);
    EXPECT_EQ(decodeWithPython("point", storedData(point)), "x -7 y 9\n");

    FAttributes attributes;
    ASSERT_TRUE(rect.storeAttributes(attributes));
    ASSERT_TRUE(attributes.remove("T"));
    URect restored(9, 9, 9, 9);
    EXPECT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(restored, URect(3, 9, 1000, 70000)) << "a missing key keeps its edge";

    URect a(1, 2, 3, 4);
    a.addReference();
    URect b(a);
    EXPECT_EQ(b.getRefCount(), 1) << "a copy counts anew";
    URect c;
    c = a;
    EXPECT_EQ(c, a);
    EXPECT_EQ(c.getRefCount(), 1);
    a.releaseReference();

    const auto made = CmClassDictionary::registry().findClass("URect")->createInstance();
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(*static_cast<URect*>(made.get()), URect(0, 0, 0, 0));
}

TEST(Colors, NativeFormsTextsAndEquality)
{
    const UColor c = UColor::UColorWithRGB(0x123456);
    EXPECT_EQ(c.red, 0x1200);
    EXPECT_EQ(c.green, 0x3400);
    EXPECT_EQ(c.blue, 0x5600);
    EXPECT_EQ(c.index, -1);
    EXPECT_EQ(c.getRGB(), 0x123456u);
    EXPECT_EQ(c.toNative(), 0x563412u);

    struct NativeCase {
        uint32_t native;
        int16_t index;
        uint16_t r, g, b;
    };
    const NativeCase natives[] = {
        {0x01000007, 7, 0, 0, 0},
        {0x02112233, -2, 0x3300, 0x2200, 0x1100},
        {0x00ABCDEF, -1, 0xEF00, 0xCD00, 0xAB00},
        {0x0100FFFF, -1, 0, 0, 0}, // index -1 from a palette word is plain RGB black on the way back
    };
    for (const auto& n : natives) {
        UColor x;
        x.setFromNative(n.native);
        EXPECT_EQ(x.index, n.index) << std::hex << n.native;
        EXPECT_EQ(x.red, n.r) << std::hex << n.native;
        EXPECT_EQ(x.green, n.g) << std::hex << n.native;
        EXPECT_EQ(x.blue, n.b) << std::hex << n.native;
        if (n.index != -1 || (n.native & 0x03000000u) == 0) {
            EXPECT_EQ(x.toNative(), n.native) << std::hex << n.native;
        }
    }

    UColor p1, p2;
    p1.setFromNative(0x01000007);
    p2 = p1;
    p2.red = 0x4400;
    EXPECT_TRUE(p1.equals(p2)) << "palette indexes compare by index alone";
    UColor q1, q2;
    q1.setFromNative(0x02000001);
    q2.setFromNative(0x02000002);
    EXPECT_TRUE(q1.differs(q2));

    struct ParseCase {
        const char* text;
        bool ok;
        uint32_t rgb;
    };
    const ParseCase parses[] = {
        {"#FF8000", true, 0xFF8000}, {"#ff8000", true, 0xFF8000}, {"#FF80", false, 0}, {"Black", false, 0},
        {"gray50", true, 0xA0A0A0},  {"", false, 0},            {"#GG0000", true, 0},  {"#12345", false, 0},
        {"#12G456", true, 0x120000}, // the pairs after one that does not read count as 0
    };
    for (const auto& pc : parses) {
        UColor out = UColor::UColorWithRGB(0x010203);
        EXPECT_EQ(UColor::parse(pc.text, out), pc.ok) << pc.text;
        EXPECT_EQ(out.getRGB(), pc.ok ? pc.rgb : 0x010203u) << pc.text << ": a failure leaves the colour";
    }
    EXPECT_FALSE(UColor::parse(nullptr, p1));
    const std::string longText(1000, '#');
    UColor untouched;
    EXPECT_FALSE(UColor::parse(longText.c_str(), untouched));

    std::string t;
    UColor::toText(UColor::UColorFromTable(15), t);
    EXPECT_EQ(t, "green");
    UColor::toText(UColor::UColorWithRGB(0x123456), t);
    EXPECT_EQ(t, "#123456");
    for (int32_t i = 0; i < UColor::kTableSize; ++i) {
        UColor back;
        ASSERT_TRUE(UColor::parse(UColor::getTableColorKey(i), back));
        UColor::toText(back, t);
        UColor again;
        ASSERT_TRUE(UColor::parse(t.c_str(), again));
        EXPECT_TRUE(again.equals(back)) << i;
    }
    EXPECT_STREQ(UColor::getTableColorName(33), "Unknown Color");
    EXPECT_STREQ(UColor::getTableColorName(-1), "Unknown Color");
    EXPECT_STREQ(UColor::getTableColorName(19), "Light Blue");

    UColor inv = UColor::UColorWithChannels(0x1200, 0x3400, 0x5600);
    inv.invert();
    EXPECT_EQ(inv, UColor::UColorWithChannels(0xED00, 0xCB00, 0xA900));
    UColor pal;
    pal.setFromNative(0x01000003);
    const UColor before = pal;
    pal.invert();
    EXPECT_EQ(pal, before);

    UColor grey;
    grey.setHSV(77, 0, 200);
    EXPECT_EQ(grey, UColor::UColorWithChannels(0xC800, 0xC800, 0xC800));
    EXPECT_EQ(UColor::UColorBlend(UColor::UColorWithRGB(0x000000), UColor::UColorWithRGB(0xFF0000), 0.5f).red, 0x7F80);

    // A palette display turns every table entry into an index.
    UColor::mapTableToPalette([](uint32_t native) { return int32_t(native & 0xF); });
    EXPECT_EQ(UColor::UColorFromTable(12).index, 0xF) << "red is 0x0000FF";
    UColor::resetTable();
    EXPECT_EQ(UColor::UColorFromTable(12).index, -1);

    UColorValue value;
    value.setColor(UColor::UColorWithRGB(0x123456));
    EXPECT_EQ(value.getValue(), 0x563412);
    UColor fromValue;
    value.getColor(fromValue);
    EXPECT_EQ(fromValue, UColor::UColorWithRGB(0x123456));
    UColor index;
    index.setFromNative(0x01000009);
    value.setColor(index);
    value.getColor(fromValue);
    EXPECT_EQ(fromValue.index, 9);
}

TEST(Colors, HsvAndHlsMatchColorsys)
{
    std::istringstream reads(oracle("colors"));
    std::string line;
    int rows = 0;
    while (std::getline(reads, line)) {
        int r, g, b, h, s, v, hh, ll, ss;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d | %d %d %d | %d %d %d", &r, &g, &b, &h, &s, &v, &hh, &ll, &ss), 9);
        const UColor c = UColor::fromRgb8(uint8_t(r), uint8_t(g), uint8_t(b));
        int32_t oh, os, ov, ohh, oll, oss;
        c.getHSV(oh, os, ov);
        c.getHLS(ohh, oll, oss);
        EXPECT_LE(std::abs(oh - h), 1) << line;
        EXPECT_LE(std::abs(os - s), 1) << line;
        EXPECT_LE(std::abs(ov - v), 1) << line;
        EXPECT_LE(std::abs(ohh - hh), 1) << line;
        EXPECT_LE(std::abs(oll - ll), 1) << line;
        EXPECT_LE(std::abs(oss - ss), 1) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 16 * 16 * 16);

    std::istringstream sets(oracle("setcolors"));
    rows = 0;
    while (std::getline(sets, line)) {
        int h, a, b, r1, g1, b1, r2, g2, b2;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d | %d %d %d | %d %d %d", &h, &a, &b, &r1, &g1, &b1, &r2, &g2, &b2), 9);
        UColor hsv, hls;
        hsv.setHSV(h, a, b);
        hls.setHLS(h, a, b);
        EXPECT_LE(std::abs(hsv.red8() - r1), 1) << "HSV " << line;
        EXPECT_LE(std::abs(hsv.green8() - g1), 1) << "HSV " << line;
        EXPECT_LE(std::abs(hsv.blue8() - b1), 1) << "HSV " << line;
        EXPECT_LE(std::abs(hls.red8() - r2), 1) << "HLS " << line;
        EXPECT_LE(std::abs(hls.green8() - g2), 1) << "HLS " << line;
        EXPECT_LE(std::abs(hls.blue8() - b2), 1) << "HLS " << line;
        ++rows;
    }
    EXPECT_EQ(rows, 16 * 16 * 16);

    UColor dark = UColor::UColorWithRGB(0x000000);
    dark.scaleLightness(1.5f);
    EXPECT_EQ(dark.red8(), 127) << "black scaled above 1 takes (factor - 1) * 255";
}

TEST(Colors, StoredFormsReadByAnIndependentDecoder)
{
    UColor c = UColor::UColorWithChannels(0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(decodeWithPython("color", storedData(c)), "red 1234 green 5678 blue 9ABC\n");

    UBrush brush(UColor::UColorWithRGB(0x102030));
    brush.mode = 3;
    brush.pattern = -2;
    brush.alpha = 0.25f;
    brush.antialias = 1;
    EXPECT_EQ(decodeWithPython("brush", storedData(brush)),
              "red 1000 green 2000 blue 3000 mode 3 pattern -2 alpha 0.25 antialias 1\n");

    FAttributes attributes;
    ASSERT_TRUE(brush.storeAttributes(attributes));
    UBrush restored;
    EXPECT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_TRUE(restored.equals(brush));

    UColor palette;
    palette.setFromNative(0x01000004);
    FAttributes colorAttributes;
    ASSERT_TRUE(UColor::UColorWithChannels(0xFF00, 0, 0x8000).storeAttributes(colorAttributes));
    ASSERT_TRUE(colorAttributes.remove("Green"));
    palette.green = 0x4400;
    EXPECT_TRUE(palette.restoreAttributes(colorAttributes));
    EXPECT_EQ(palette.index, 4) << "restoring keeps the index";
    EXPECT_EQ(palette.red, 0xFF00);
    EXPECT_EQ(palette.green, 0x4400) << "a missing key keeps its channel";
}

TEST(Brushes, CloneStartsFreshWhereAssignCopiesAll)
{
    CmObject bitmap; // outlives the brushes that hold it
    UBrush source(UColor::UColorWithRGB(0x808080));
    source.alpha = 0.5f;
    source.antialias = 1;
    source.setBitmap(&bitmap);
    EXPECT_EQ(bitmap.getRefCount(), 2);

    const auto clone = Orvantide::IPtr<CmObject>::adopt(source.clone());
    const auto* cloned = static_cast<const UBrush*>(clone.get());
    EXPECT_EQ(cloned->alpha, 1.0f);
    EXPECT_EQ(cloned->antialias, 0);
    EXPECT_EQ(cloned->getBitmap(), &bitmap);
    EXPECT_TRUE(cloned->color.equals(source.color));

    UBrush assigned;
    assigned.assign(source);
    EXPECT_EQ(assigned.alpha, 0.5f);
    EXPECT_EQ(assigned.antialias, 1);
    EXPECT_TRUE(assigned.equals(source));
    EXPECT_EQ(bitmap.getRefCount(), 4);
    assigned.setBitmap(nullptr);
    EXPECT_EQ(bitmap.getRefCount(), 3);

    UBrush defaults;
    EXPECT_EQ(defaults.pattern, 1);
    EXPECT_TRUE(defaults.color.equals(UColor::UColorFromTable(1)));
    EXPECT_TRUE(UBrush::UBrushWithBitmap(&bitmap)->color.equals(UColor::UColorFromTable(0)));
}

TEST(Brushes, VersionOneArchivesKeepTheAntialiasFlag)
{
    UBrush written(UColor::UColorWithRGB(0x0A0B0C));
    written.antialias = 1;
    FMemoryStream out;
    FObjectArchive writer(&out, true);
    ASSERT_TRUE(writer.writeObject(&written));
    Bytes bytes(out.getData(), out.getData() + out.getSize());

    // The record as a version-1 writer made it: version 1, two bytes shorter, no flag.
    const char name[] = "UBrush";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + sizeof name);
    ASSERT_NE(at, bytes.end());
    const size_t version = size_t(at - bytes.begin()) + sizeof name;
    ASSERT_EQ(bytes[version], 2);
    bytes[version] = 1;
    int32_t size = 0;
    std::memcpy(&size, &bytes[version + 2], 4);
    ASSERT_EQ(size, 16);
    size -= 2;
    std::memcpy(&bytes[version + 2], &size, 4);
    bytes.resize(bytes.size() - 2);

    {
        FMemoryStream in;
        in.constructOnMemory(bytes.data(), int32_t(bytes.size()));
        FObjectArchive reader(&in, false);
        const auto read = reader.readObject("UBrush");
        ASSERT_NE(read.get(), nullptr);
        // A fresh brush has the flag off; reading version 1 must not turn it on or off.
        EXPECT_EQ(static_cast<UBrush*>(read.get())->antialias, 0);
        EXPECT_TRUE(static_cast<UBrush*>(read.get())->color.equals(written.color));
    }
    UBrush kept;
    kept.antialias = 1;
    FMemoryStream in;
    Bytes payload(bytes.end() - 14, bytes.end());
    in.constructOnMemory(payload.data(), int32_t(payload.size()));
    FObjectArchive reader(&in, false);
    // Outside a record the archive's version is 0: no flag to read.
    EXPECT_TRUE(kept.readObject(reader));
    EXPECT_EQ(kept.antialias, 1);
}

} // namespace graphics_test
