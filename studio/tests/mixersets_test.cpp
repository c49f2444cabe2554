#include "studio/mixer/pmixerset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"

namespace mixersets_test {

using Orvantide::IPtr;

namespace {

PMixerSetFolder* makeFolder(const char* title, std::vector<int32_t> words, int32_t flags = 0)
{
    auto* folder = new PMixerSetFolder;
    folder->setTitle(title);
    folder->setFlags(flags);
    EXPECT_TRUE(folder->resize(static_cast<int32_t>(words.size())));
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_TRUE(folder->setChannelFlags(static_cast<int32_t>(i), words[i]));
    return folder;
}

// Two folders of 3 and 4 channels and every field away from its default.
IPtr<PMixerSet> makeSet()
{
    auto set = IPtr<PMixerSet>::adopt(new PMixerSet);
    for (int32_t f = 0; f < PMixerSet::kFieldCount; ++f)
        set->setField(static_cast<PMixerSet::Field>(f), 1000 * (f + 1) - 7);
    set->setTitle("Live mix");
    set->addFolder(makeFolder("Audio", {1, 0, 1}, 5));
    set->addFolder(makeFolder("MIDI", {0, 1, 1, 0x7FFFFFFF}, -3));
    return set;
}

// Everything a set holds, as text, to compare two sets.
std::string describe(const PMixerSet& set)
{
    std::string text = set.getTitle().getText() ? set.getTitle().getText() : "";
    for (int32_t f = 0; f < PMixerSet::kFieldCount; ++f)
        text += " " + std::to_string(set.getField(static_cast<PMixerSet::Field>(f)));
    for (int32_t i = 0; i < set.getFolderCount(); ++i) {
        const PMixerSetFolder* folder = set.getFolder(i);
        text += " [" + std::string(folder->getTitle().getText() ? folder->getTitle().getText() : "") + " " +
                std::to_string(folder->getFlags());
        for (int32_t c = 0; c < folder->getChannelCount(); ++c)
            text += " " + std::to_string(folder->getChannelFlags(c));
        text += "]";
    }
    return text;
}

std::vector<uint8_t> writeBody(PMixerSet& set, int16_t swap)
{
    FMemoryStream stream;
    stream.setSwap(swap);
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(set.writeObject(archive));
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

// Reads a set's body from raw bytes, as an archive hands them to the set.
bool readBody(PMixerSet& set, std::vector<uint8_t> bytes, int16_t swap = 0)
{
    FMemoryStream stream;
    stream.setSwap(swap);
    if (!bytes.empty())
        stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    FObjectArchive archive(&stream, false);
    return set.readObject(archive);
}

void putInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4); // the host's order, as written with swap 0
}

} // namespace

TEST(MixerSet, StartsWithTheDefaultWindow)
{
    PMixerSet set;
    EXPECT_STREQ(set.getTitle().getText(), "Default");
    const int32_t expected[] = {40, 100, 200, 400, 0, 0, 0, 0, 0};
    for (int32_t f = 0; f < PMixerSet::kFieldCount; ++f)
        EXPECT_EQ(set.getField(static_cast<PMixerSet::Field>(f)), expected[f]) << PMixerSet::fieldName(static_cast<PMixerSet::Field>(f));
    EXPECT_EQ(set.getFolderCount(), 0);
    EXPECT_EQ(set.shownToChannelIndex(0), -1);
}

TEST(MixerSet, MapsShownChannelsToPositionsOverAllFolders)
{
    PMixerSet set;
    set.addFolder(makeFolder("a", {1, 0, 1}));
    set.addFolder(makeFolder("b", {0, 1, 1, 1}));
    const int32_t expected[] = {0, 2, 4, 5, 6, -1, -1};
    for (int32_t n = 0; n < 7; ++n)
        EXPECT_EQ(set.shownToChannelIndex(n), expected[n]) << "n = " << n;
    EXPECT_EQ(set.shownToChannelIndex(-1), -1);
    EXPECT_EQ(set.getShownCount(0), 2);
    EXPECT_EQ(set.getShownCount(1), 3);
    EXPECT_EQ(set.getChannelCount(1), 4);
    // Only bit 0x1 counts; other bits ride along.
    EXPECT_FALSE(set.isChannelShown(0, 1));
    EXPECT_TRUE(set.isChannelShown(1, 3));
    struct Outside { int32_t folder, channel; };
    for (const Outside o : {Outside{0, 3}, Outside{0, -1}, Outside{2, 0}, Outside{-1, 0}})
        EXPECT_FALSE(set.isChannelShown(o.folder, o.channel)) << o.folder << "/" << o.channel;
    EXPECT_EQ(set.getChannelCount(5), 0);
}

TEST(MixerSetFolder, GrowsWithShownChannelsAndNeverLosesWords)
{
    PMixerSetFolder folder;
    EXPECT_FALSE(folder.hasFlagWords());
    EXPECT_FALSE(folder.isChannelShown(0));
    ASSERT_TRUE(folder.resize(2));
    ASSERT_TRUE(folder.setChannelFlags(0, 0));
    ASSERT_TRUE(folder.setChannelFlags(1, 6));
    ASSERT_TRUE(folder.resize(5));
    const int32_t grown[] = {0, 6, 1, 1, 1};
    for (int32_t c = 0; c < 5; ++c)
        EXPECT_EQ(folder.getChannelFlags(c), grown[c]) << c;
    // Shrinking hides the tail; growing again brings the old words back.
    ASSERT_TRUE(folder.resize(1));
    EXPECT_EQ(folder.getShownCount(), 0);
    EXPECT_FALSE(folder.setChannelFlags(1, 1));
    ASSERT_TRUE(folder.resize(2));
    EXPECT_EQ(folder.getChannelFlags(1), 6);
    EXPECT_FALSE(folder.resize(-1));
    EXPECT_EQ(folder.getChannelCount(), 2);
}

TEST(MixerSet, CloneOwnsItsFolders)
{
    auto set = makeSet();
    IPtr<CmObject> copy = IPtr<CmObject>::adopt(set->clone());
    auto* clone = castTo<PMixerSet>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(describe(*clone), describe(*set));
    ASSERT_NE(clone->getFolder(0), set->getFolder(0));
    ASSERT_TRUE(clone->getFolder(0)->setChannelFlags(0, 0));
    EXPECT_TRUE(set->isChannelShown(0, 0));
}

TEST(MixerSet, RoundTripsThroughAttributes)
{
    auto set = makeSet();
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(set->storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("Horizontal Zoom"), set->getField(PMixerSet::kHorizontalZoom));
    EXPECT_EQ(attributes->getListCount("Folders"), 2);

    PMixerSet restored;
    restored.addFolder(makeFolder("stale", {1}));
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(describe(restored), describe(*set));
}

TEST(MixerSet, RoundTripsThroughTheObjectArchiveInBothByteOrders)
{
    auto set = makeSet();
    for (int16_t swap : {int16_t(0), int16_t(1)}) {
        FMemoryStream stream;
        stream.setSwap(swap);
        {
            FObjectArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(set.get()));
        }
        stream.rewind();
        FObjectArchive reader(&stream, false);
        IPtr<CmObject> read = reader.readObject(PMixerSet::kClassName);
        auto* restored = castTo<PMixerSet>(read.get());
        ASSERT_NE(restored, nullptr) << "swap " << swap;
        EXPECT_EQ(describe(*restored), describe(*set)) << "swap " << swap;
    }
}

TEST(MixerSet, WritesTheFieldsInTheirStoredOrder)
{
    PMixerSet set;
    set.addFolder(makeFolder("F", {1, 0}, 9));
    const std::vector<uint8_t> bytes = writeBody(set, 1); // big-endian
    const std::vector<uint8_t> expected = {
        0, 0, 0, 1,                                        // folder count
        0, 0, 0, 40, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 1, 144, // X Y Width Height
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // scrolls and zooms
        0, 0, 0, 0,                                        // Flags
        0, 0, 0, 8, 'D', 'e', 'f', 'a', 'u', 'l', 't', 0,  // title
        0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0,    // channels, flags, words
        0, 0, 0, 2, 'F', 0,                                // folder title
    };
    EXPECT_EQ(bytes, expected);
}

TEST(MixerSet, RefusesTruncatedArchivesAndKeepsItsState)
{
    auto source = makeSet();
    const std::vector<uint8_t> good = writeBody(*source, 0);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        auto target = makeSet();
        target->setTitle("before");
        const std::string before = describe(*target);
        EXPECT_FALSE(readBody(*target, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))))
            << "cut at " << cut;
        EXPECT_EQ(describe(*target), before) << "cut at " << cut;
    }
    PMixerSet whole;
    EXPECT_TRUE(readBody(whole, good));
    EXPECT_EQ(describe(whole), describe(*source));
}

TEST(MixerSet, RefusesHostileCountsBeforeAllocating)
{
    auto source = makeSet();
    const std::vector<uint8_t> good = writeBody(*source, 0);
    // Offsets: the folder count at 0; the first folder's channel count after ten integers and the
    // set's title (length word + "Live mix" and its terminator).
    const size_t firstChannels = 40 + 4 + 9;
    struct Case { const char* what; size_t at; int32_t value; };
    const Case cases[] = {
        {"negative folder count", 0, -1},
        {"huge folder count", 0, 0x7FFFFFFF},
        {"more folders than bytes", 0, 40},
        {"negative channel count", firstChannels, -5},
        {"huge channel count", firstChannels, 0x3FFFFFFF},
        {"one channel too many", firstChannels, 4 + 2 + 4 + 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        putInt32(bytes, c.at, c.value);
        PMixerSet target;
        EXPECT_FALSE(readBody(target, bytes)) << c.what;
        EXPECT_EQ(target.getFolderCount(), 0) << c.what;
        EXPECT_STREQ(target.getTitle().getText(), "Default") << c.what;
    }
}

TEST(MixerSet, RefusesFoldersWhoseChannelFlagsAreMissing)
{
    auto set = makeSet();
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(set->storeAttributes(*attributes));
    FAttributes* folder = nullptr;
    {
        IPtr<CmObject> first = attributes->getNextFromSubList("Folders");
        folder = castTo<FAttributes>(first.get());
        ASSERT_NE(folder, nullptr);
        attributes->rewindList("Folders");
        struct Case { const char* what; int64_t channels; };
        for (const Case c : {Case{"one more than listed", 4}, Case{"huge", int64_t(1) << 40}, Case{"negative", -1}}) {
            folder->setInt64("NumChannels", c.channels);
            PMixerSet target;
            EXPECT_FALSE(target.restoreAttributes(*attributes)) << c.what;
            EXPECT_EQ(target.getFolderCount(), 0) << c.what;
            attributes->rewindLists();
        }
        folder->setInt64("NumChannels", 3);
    }
    attributes->setInt64("Width", int64_t(1) << 33);
    PMixerSet target;
    EXPECT_FALSE(target.restoreAttributes(*attributes)) << "a field that does not fit 32 bits";
    attributes->setInt64("Width", 640);
    EXPECT_TRUE(target.restoreAttributes(*attributes));
    EXPECT_EQ(target.getField(PMixerSet::kWidth), 640);
}

}  // namespace mixersets_test
