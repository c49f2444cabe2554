#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/maudiopart.h"
#include "project/audio/mregionmarker.h"

namespace audiopart_test {

namespace {

using Orvantide::IPtr;

IPtr<MAudioPartEvent> partWithTwoChildren()
{
    auto part = IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent("Verse", TTimeDomain(TTimeDomain::kSamples, 48000.0)));
    auto* contents = castTo<MListNode>(part->getNode());
    EXPECT_NE(contents, nullptr);
    for (double start : {0.0, 480.0}) {
        auto* child = new MRegionMarker("r");
        child->setStart(start);
        EXPECT_TRUE(contents->insert(child));
    }
    return part;
}

} // namespace

TEST(AudioParts, NewPartsAreBelowEveryOther)
{
    MAudioPartEvent part;
    EXPECT_EQ(part.getZOrder(), -1);
    EXPECT_EQ(part.getNode(), nullptr);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(part.storeAttributes(*attributes));
    int32_t zOrder = 0;
    ASSERT_TRUE(attributes->getInt32("Z-Order", zOrder));
    EXPECT_EQ(zOrder, -1);
}

TEST(AudioParts, ContentsAreMadeOnceFromTheParent)
{
    MAudioPartEvent parent("Track", TTimeDomain(TTimeDomain::kSamples, 96000.0));
    MAudioPartEvent part;
    EXPECT_EQ(part.initAudioPart("Chorus", static_cast<CmObject*>(nullptr)), MAudioPartEvent::kResultInvalidArgument);
    auto notAnEvent = IPtr<CmObject>::adopt(new FAttributes);
    EXPECT_EQ(part.initAudioPart("Chorus", notAnEvent.get()), MAudioPartEvent::kResultInvalidArgument);
    ASSERT_EQ(part.initAudioPart("Chorus", &parent), MAudioPartEvent::kResultOk);
    ASSERT_NE(castTo<MAudioPart>(part.getNode()), nullptr);
    EXPECT_STREQ(part.getNode()->getName().getText(), "Chorus");
    EXPECT_EQ(part.getNode()->getDomain(), parent.getNode()->getDomain());
    EXPECT_EQ(part.initAudioPart("Again", &parent), MAudioPartEvent::kResultUnexpected);
    EXPECT_STREQ(part.getNode()->getName().getText(), "Chorus");
}

TEST(AudioParts, CopiesShareOrDuplicateTheirContents)
{
    auto part = partWithTwoChildren();
    part->setPriority(4);
    struct Case {
        int32_t mode;
        bool sameContents;
        int32_t children;
    };
    for (const Case& c : {Case{0, false, 2}, Case{1, false, 0}, Case{2, true, 2}}) {
        auto copy = castTo<MAudioPartEvent>(IPtr<CmObject>(part->clone(c.mode)));
        ASSERT_TRUE(copy) << c.mode;
        ASSERT_NE(copy->getNode(), nullptr);
        EXPECT_EQ(copy->getNode() == part->getNode(), c.sameContents) << c.mode;
        EXPECT_EQ(copy->getNode()->getCount(), c.children) << c.mode;
        EXPECT_STREQ(copy->getNode()->getName().getText(), "Verse");
        EXPECT_EQ(copy->getNode()->getDomain(), part->getNode()->getDomain());
        if (c.mode != 1) {
            EXPECT_EQ(copy->getZOrder(), 4);
        }
    }
}

TEST(AudioParts, TheZOrderTravelsWithBothForms)
{
    auto part = partWithTwoChildren();
    part->setStart(100.0);
    part->setPriority(7);
    FMemoryStream bytes;
    {
        FObjectArchive archive(&bytes, true);
        ASSERT_TRUE(archive.writeObject(part.get()));
    }
    bytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&bytes, false);
    auto back = castTo<MAudioPartEvent>(reader.readObject(MAudioPartEvent::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getZOrder(), 7);
    EXPECT_EQ(back->getStart(), 100.0);
    ASSERT_NE(back->getNode(), nullptr);
    EXPECT_EQ(back->getNode()->getCount(), 2);

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(part->storeAttributes(*attributes));
    MAudioPartEvent fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    EXPECT_EQ(fromAttributes.getZOrder(), 7);
}

} // namespace audiopart_test
