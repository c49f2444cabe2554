#include "studio/mixer/ptrackmixerattributesset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/mixer/ptrackmixerdevice.h"
#include "studio/studio/pstudio.h"

namespace trackmixerattributes_test {

namespace {

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// A studio holding the track mixer, active, with a few view settings of its own.
struct SetFixture {
    SetFixture()
    {
        device = PTrackMixerDevice::install(studio);
        EXPECT_NE(device, nullptr);
        EXPECT_TRUE(device->activate());
        set = device->getAttributeSet(0);
    }
    ~SetFixture() { FDefaultPool::global().removeDefaults(PTrackMixerDevice::kDefaultsSet, 0); }

    std::string write(PTrackMixerAttributesSet& source)
    {
        auto* stream = new FMemoryStream;
        {
            FObjectArchive archive(stream, true);
            EXPECT_TRUE(source.writeObject(archive));
        }
        std::string bytes = bytesOf(*stream);
        stream->releaseReference();
        return bytes;
    }
    bool read(PTrackMixerAttributesSet& target, const std::string& bytes)
    {
        auto* stream = new FMemoryStream;
        (void)stream->write(bytes.data(), int64_t(bytes.size()));
        stream->rewind();
        bool ok = false;
        {
            FObjectArchive archive(stream, false);
            ok = target.readObject(archive);
        }
        stream->releaseReference();
        return ok;
    }

    FComponentRegistry registry;
    PStudio studio{&registry};
    PTrackMixerDevice* device = nullptr;
    PTrackMixerAttributesSet* set = nullptr;
};

} // namespace

TEST(TrackMixerAttributes, StoresTagsLeastSignificantByteFirstAroundEachEntry)
{
    SetFixture f;
    ASSERT_NE(f.set, nullptr);
    FIntIDAttributeList* own = f.set->lookup(f.device, true);
    ASSERT_NE(own, nullptr);
    own->setInt64(PTrackMixerAttributesSet::kViewType, 2);

    const std::string bytes = f.write(*f.set);

    // The list's own bytes, as the list writes them.
    auto listStream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive archive(listStream.get(), true);
        ASSERT_TRUE(own->write(archive));
    }
    const std::string list = bytesOf(*listStream);

    const std::string expected = std::string("\x02\0\0\0", 4) + "gfcv" + std::string("\x06\0\0\0", 4) +
                                 std::string("Mixer\0", 6) + list + "dnev";
    EXPECT_EQ(bytes, expected);
}

TEST(TrackMixerAttributes, ReadSetStaysUnresolvedWhileLockedThenResolvesAtOnce)
{
    SetFixture f;
    f.set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kFilter, 0x55);
    const std::string bytes = f.write(*f.set);

    PTrackMixerAttributesSet copy(f.device);
    ASSERT_TRUE(f.read(copy, bytes));
    EXPECT_TRUE(copy.isUnresolved());
    ASSERT_EQ(copy.countEntries(), 1);
    EXPECT_STREQ(copy.getEntryPath(0), "Mixer");

    copy.setLocked(true);
    EXPECT_EQ(copy.lookup(f.device, false), nullptr) << "locked sets answer nothing";
    EXPECT_TRUE(copy.isUnresolved());

    copy.setLocked(false);
    FIntIDAttributeList* list = copy.lookup(f.device, false);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(copy.isUnresolved());
    int64_t filter = 0;
    EXPECT_TRUE(list->getInt64(PTrackMixerAttributesSet::kFilter, filter));
    EXPECT_EQ(filter, 0x55);
}

TEST(TrackMixerAttributes, DetachToPathsLosesOnlyKeysWithoutPath)
{
    SetFixture f;
    f.set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kOutputsShown, 1);
    PTrackMixerDevice stranger; // not in the studio: it has no path
    f.set->lookup(&stranger, true)->setInt64(PTrackMixerAttributesSet::kStripSize, 1);
    ASSERT_EQ(f.set->countEntries(), 2);

    f.set->detachToPaths();
    EXPECT_TRUE(f.set->isUnresolved());
    ASSERT_EQ(f.set->countEntries(), 1);
    EXPECT_STREQ(f.set->getEntryPath(0), "Mixer");
}

TEST(TrackMixerAttributes, PathsThatNameNothingAreDroppedAtResolve)
{
    SetFixture f;
    FAttributes attributes;
    for (const char* path : {"Gone", "Mixer"}) {
        auto* entry = new FAttributes;
        entry->setText("IDPath", path);
        ASSERT_TRUE(attributes.addListObject("DataQueue", Orvantide::IPtr<CmObject>::adopt(entry)));
    }
    ASSERT_TRUE(f.set->restoreAttributes(attributes));
    EXPECT_EQ(f.set->countEntries(), 2);
    EXPECT_NE(f.set->lookup(f.device, false), nullptr);
    EXPECT_EQ(f.set->countEntries(), 1);
}

TEST(TrackMixerAttributes, AttributeFormNamesSettingsByReversedCharacters)
{
    SetFixture f;
    f.set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kViewType, 3);
    FAttributes attributes;
    ASSERT_TRUE(f.set->storeAttributes(attributes));
    ASSERT_EQ(attributes.getListCount("DataQueue"), 1);
    Orvantide::IPtr<FAttributes> entry = castTo<FAttributes>(attributes.getNextListObject("DataQueue"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->getText("IDPath"), "Mixer");
    FAttributes* settings = entry->getAttributes("Attributes");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getInt64Value("dntx"), 3);

    // Back, with queue elements that name no channel (or are no entry at all) in front.
    FAttributes mixed;
    (void)attributes.rewindList("DataQueue");
    Orvantide::IPtr<FAttributes> first = castTo<FAttributes>(attributes.getNextListObject("DataQueue"));
    ASSERT_NE(first, nullptr);
    auto* nameless = new FAttributes;
    nameless->setInt64("Other", 1);
    ASSERT_TRUE(mixed.addListObject("DataQueue", Orvantide::IPtr<CmObject>::adopt(nameless)));
    ASSERT_TRUE(mixed.addListObject("DataQueue", Orvantide::IPtr<CmObject>::adopt(new CmString("Mixer"))));
    ASSERT_TRUE(mixed.addListObject("DataQueue", std::move(first)));

    PTrackMixerAttributesSet restored(f.device);
    ASSERT_TRUE(restored.restoreAttributes(mixed));
    ASSERT_EQ(restored.countEntries(), 1);
    FIntIDAttributeList* list = restored.lookup(f.device, false);
    ASSERT_NE(list, nullptr);
    int64_t view = 0;
    EXPECT_TRUE(list->getInt64(PTrackMixerAttributesSet::kViewType, view));
    EXPECT_EQ(view, 3);
}

TEST(TrackMixerAttributes, RefusesTruncatedData)
{
    SetFixture f;
    f.set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kScrollPosition, 120);
    const std::string good = f.write(*f.set);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        PTrackMixerAttributesSet target(f.device);
        EXPECT_FALSE(f.read(target, good.substr(0, cut))) << "cut at " << cut;
    }
}

}  // namespace trackmixerattributes_test
