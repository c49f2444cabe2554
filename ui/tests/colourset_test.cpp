// Colour sets: announcements, the scheme override key, defaults, HLS shifts and both stored forms,
// the binary one read back by an independent struct decoder and cut or inflated on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/tests/tempfolder.h"
#include "ui/colour/ucolorset.h"
#include "ui/view/uscheme.h"

namespace colourset_test {

// Counts announcements as they are made.
class CountingSet : public UColorSet {
public:
    using UColorSet::UColorSet;
    void onChanged() override { ++notices; }
    int notices = 0;
};

UColor rgb(uint32_t packed) { return UColor::UColorWithRGB(packed); }

void fill(UColorSet& set, const std::vector<std::pair<const char*, uint32_t>>& entries)
{
    for (const auto& [name, packed] : entries) {
        const UColor color = rgb(packed);
        set.addColor(name, &color, -1);
    }
}

std::vector<uint8_t> binaryForm(UColorSet& set)
{
    FMemoryStream stream;
    stream.setSwap(1);
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(set.writeObject(archive));
    const auto* data = static_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + stream.getSize());
}

bool readBinary(UColorSet& set, std::vector<uint8_t> bytes)
{
    FMemoryStream stream;
    stream.constructOnMemory(reinterpret_cast<char*>(bytes.data()), int32_t(bytes.size()));
    stream.setSwap(1);
    FObjectArchive archive(&stream, false);
    return set.readObject(archive);
}

TEST(ColourSets, OverrideKeyUsesUntranslatedNamesAndTheEntryIndex)
{
    FTranslationTable::instance().addTranslation("colourset_test Events", "us", "Ereignisse");
    FTranslationTable::instance().addTranslation("colourset_test Red", "us", "Rot");
    UScheme::defaultScheme().setSkinColor("ColorSet.colourset_test Events.3.colourset_test Red", rgb(0x102030));
    UScheme::defaultScheme().setSkinColor("ColorSet.colourset_test Events.4.Tail", rgb(0x405060));

    UColorSet set("Ereignisse");
    fill(set, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    const UColor given = rgb(0xff0000);
    set.addColor("Rot", &given, 3);
    EXPECT_EQ(set.getPackedColor(3), 0x102030u) << "inserted at 3 takes the scheme's colour";
    EXPECT_EQ(set.getPackedColor(4), 4u) << "the entry it displaced is untouched";
    set.addColor("Tail", &given, 99);
    EXPECT_EQ(set.getCount(), 6);
    EXPECT_EQ(set.getPackedColor(5), 0xff0000u) << "appended at 5: the key names index 5, none defined";
    set.addColor("Tail", &given, 4);
    EXPECT_EQ(set.getPackedColor(4), 0x405060u);
}

TEST(ColourSets, AnnouncementsCoalesceWhileSuspended)
{
    CountingSet set("counting");
    fill(set, {{"a", 1}, {"b", 2}, {"c", 3}});
    set.notices = 0;
    set.removeAll();
    EXPECT_EQ(set.notices, 1);
    EXPECT_EQ(set.getCount(), 0);

    fill(set, {{"a", 1}, {"b", 2}});
    set.notices = 0;
    set.suspendChanges(true);
    set.removeAll();
    set.setName("other");
    EXPECT_EQ(set.notices, 0);
    EXPECT_TRUE(set.getFlags() & UColorSet::kSuspended) << "still suspended after an inner suspend";
    set.suspendChanges(false);
    EXPECT_EQ(set.notices, 1);
}

TEST(ColourSets, ResetToDefaultsInPlaceOrRebuilt)
{
    UScheme::defaultScheme().setSkinColor("ColorSet.colourset_test reset.1.second", rgb(0x777777));
    CountingSet set("colourset_test reset");
    fill(set, {{"first", 0x010101}, {"second", 0x020202}});
    EXPECT_EQ(set.getPackedColor(1), 0x777777u);
    const UColor plain = rgb(0x020202);
    set.setColor(1, &plain);
    set.storeAsDefaults();
    const UColor red = rgb(0xff0000);
    set.setColor(0, &red);
    set.setColorName(0, "renamed");
    set.setColor(1, &red);

    set.notices = 0;
    set.resetToDefaults();
    EXPECT_EQ(set.notices, 1);
    EXPECT_EQ(set.getColorName(0), "first");
    EXPECT_EQ(set.getPackedColor(1), 0x020202u) << "equal counts: no override in place";

    set.removeAt(0);
    set.notices = 0;
    set.resetToDefaults();
    EXPECT_EQ(set.notices, 1);
    ASSERT_EQ(set.getCount(), 2);
    EXPECT_EQ(set.getPackedColor(1), 0x777777u) << "rebuilt: entries pass the override again";
}

TEST(ColourSets, OutOfRangeAnswersAndLookups)
{
    UColorSet set("lookups");
    fill(set, {{"a", 0x112233}, {"b", 0x445566}});
    EXPECT_EQ(set.getColorName(2), "Index out of range!");
    EXPECT_EQ(set.getColor(-1).getRGB(), 0xffffffu);
    int32_t index = 7;
    EXPECT_FALSE(set.findColorIndex("zz", &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.getColorByName("b").getRGB(), 0x445566u);
    const UColor probe = rgb(0x445566);
    EXPECT_EQ(set.indexOfColor(&probe), 1);
    set.setColor(5, &probe);
    EXPECT_EQ(set.getCount(), 2);
}

TEST(ColourSets, FullHlsShiftsGiveWhiteAndGreys)
{
    UColorSet set("hls");
    fill(set, {{"r", 0xff0000}, {"g", 0x208040}, {"k", 0x000000}, {"m", 0x7f307f}});
    UColorSet greys(set);
    set.increaseLuminance(255);
    for (int32_t i = 0; i < set.getCount(); ++i)
        EXPECT_EQ(set.getPackedColor(i), 0xffffffu) << i;
    greys.decreaseSaturation(255);
    for (int32_t i = 0; i < greys.getCount(); ++i) {
        const UColor c = greys.getColor(i);
        EXPECT_EQ(c.red8(), c.green8()) << i;
        EXPECT_EQ(c.green8(), c.blue8()) << i;
    }
}

TEST(ColourSets, AttributeFormRoundTripsWithFixedFlag)
{
    for (bool fixed : {false, true}) {
        UColorSet set("attrs");
        fill(set, {{"one", 0x010203}, {"two", 0xa0b0c0}});
        set.storeAsDefaults();
        fill(set, {{"three", 0x0f0f0f}});
        set.setFixedSize(fixed);
        FAttributes attributes;
        ASSERT_TRUE(set.storeAttributes(attributes));
        EXPECT_EQ(attributes.contains("FixedSize"), fixed);

        UColorSet back;
        ASSERT_TRUE(back.restoreAttributes(attributes));
        EXPECT_EQ(back.getName(), "attrs");
        ASSERT_EQ(back.getCount(), 3);
        ASSERT_EQ(back.getDefaultCount(), 2);
        EXPECT_EQ(back.getColorName(2), "three");
        EXPECT_EQ(back.getPackedColor(1), 0xa0b0c0u);
        EXPECT_EQ(back.getDefaultName(1), "two");
        EXPECT_EQ(back.isFixedSize(), fixed);
    }
}

const char* const kDecoder = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(fmt):
    global pos
    v = struct.unpack_from(fmt, data, pos); pos += struct.calcsize(fmt); return v[0]
def text():
    global pos
    n = take('>i')
    if n == 0: return ''
    s = data[pos:pos + n - 1].decode('latin-1'); assert data[pos + n - 1] == 0; pos += n; return s
out = ['name=' + text()]
for kind in ('set', 'def'):
    for _ in range(take('>I')):
        n = text(); out.append('%s %s %06x' % (kind, n, take('>I')))
out.append('fixed=%d' % take('>H'))
assert pos == len(data)
print(';'.join(out))
)";

TEST(ColourSets, BinaryFormReadByStructDecoderAndRoundTrips)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    UColorSet set("Bin Set");
    fill(set, {{"one", 0x010203}, {"", 0xa0b0c0}});
    set.storeAsDefaults();
    set.removeAt(0);
    set.setFixedSize(true);
    const auto bytes = binaryForm(set);

    TempFolder temp;
    const std::string script = temp.file("decode.py");
    const std::string data = temp.file("set.bin");
    std::ofstream(script) << kDecoder;
    std::ofstream(data, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string output;
    if (FILE* pipe = popen(("/usr/bin/python3 " + script + " " + data).c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << output;
    }
    EXPECT_EQ(output, "name=Bin Set;set  a0b0c0;def one 010203;def  a0b0c0;fixed=1\n");

    UColorSet back;
    ASSERT_TRUE(readBinary(back, bytes));
    EXPECT_EQ(back.getName(), "Bin Set");
    ASSERT_EQ(back.getCount(), 1);
    EXPECT_EQ(back.getPackedColor(0), 0xa0b0c0u);
    ASSERT_EQ(back.getDefaultCount(), 2);
    EXPECT_EQ(back.getDefaultName(0), "one");
    EXPECT_TRUE(back.isFixedSize());
}

TEST(ColourSets, CutOrInflatedArchivesFailAndKeepTheSet)
{
    UColorSet source("Source");
    fill(source, {{"one", 0x010203}, {"two", 0x040506}});
    source.storeAsDefaults();
    const auto bytes = binaryForm(source);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        UColorSet kept("Kept");
        fill(kept, {{"k", 0x0a0b0c}});
        EXPECT_FALSE(readBinary(kept, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)))) << cut;
        EXPECT_EQ(kept.getName(), "Kept") << cut;
        ASSERT_EQ(kept.getCount(), 1) << cut;
        EXPECT_EQ(kept.getPackedColor(0), 0x0a0b0cu) << cut;
    }
    // The entry count sits after the name "Source" (4 + 7 bytes); the default count after both entries.
    const size_t entryCount = 11;
    const size_t defaultCount = entryCount + 4 + 2 * (4 + 4 + 4);
    for (size_t at : {entryCount, defaultCount}) {
        auto inflated = bytes;
        for (size_t i = 0; i < 4; ++i)
            inflated[at + i] = 0xff;
        UColorSet kept("Kept");
        EXPECT_FALSE(readBinary(kept, inflated)) << at;
        EXPECT_EQ(kept.getCount(), 0) << at;
        EXPECT_EQ(kept.getName(), "Kept") << at;
    }
}

TEST(ColourSets, ClassRecordAndStartUpRecords)
{
    auto made = CmClassDictionary::registry().createObject("UColorSet");
    ASSERT_TRUE(made);
    auto* set = castTo<UColorSet>(made.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getCount(), 0);
    EXPECT_EQ(set->getName(), "");
    std::vector<std::string> names;
    if (const auto& list = FStartupList<FInitializer>::list())
        for (const FInitializer* record : *list)
            names.emplace_back(record->getName() ? record->getName() : "");
    for (const char* name : {"UColorCell", "UColorSelector"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace colourset_test
