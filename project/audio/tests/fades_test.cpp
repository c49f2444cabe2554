#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/mfade.h"
#include "project/audio/mregionmarker.h"

namespace fades_test {

namespace {

using Orvantide::IPtr;

// The settings sets these tests touch start empty and are emptied again.
class EmptyFadeSettings : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        FDefaultPool::global().removeDefaults("Fade In Settings", 0);
        FDefaultPool::global().removeDefaults("Fade Out Settings", 0);
    }
};

// A bent shape over 0..1, so that a restored curve is told apart from a fresh ramp.
MInterpolator* bentCurve()
{
    auto* curve = new MLinearInterpolator;
    (void)curve->addPoint(MPoint(0.0, 0.0));
    (void)curve->addPoint(MPoint(0.5, 0.8));
    (void)curve->addPoint(MPoint(1.0, 1.0));
    curve->computeBounds();
    curve->prepare();
    return curve;
}

} // namespace

TEST_F(EmptyFadeSettings, NewFadesAreStraightRamps)
{
    struct Case {
        bool in;
        double atStart, atEnd;
    };
    for (const Case& c : {Case{true, 0.0, 1.0}, Case{false, 1.0, 0.0}}) {
        IPtr<MFade> fade = c.in ? IPtr<MFade>::adopt(new MFadeIn) : IPtr<MFade>::adopt(new MFadeOut);
        EXPECT_EQ(fade->getLength(), 0.0);
        fade->setLength(300.0);
        ASSERT_NE(fade->getCurve(), nullptr);
        EXPECT_EQ(fade->getLength(), 300.0);
        EXPECT_NEAR(fade->getCurve()->getValue(0.0), c.atStart, 1e-12);
        EXPECT_NEAR(fade->getCurve()->getValue(150.0), 0.5, 1e-12);
        EXPECT_NEAR(fade->getCurve()->getValue(300.0), c.atEnd, 1e-12);
    }
    EXPECT_EQ(MFade::getDefaultFadeInLength(), 0.0);
    MFade::setDefaultFadeInLength(441.0);
    EXPECT_EQ(MFade::getDefaultFadeInLength(), 441.0);
    IPtr<MInterpolator> bent = IPtr<MInterpolator>::adopt(bentCurve());
    MFade::setDefaultFadeOutCurve(bent.get());
    MFadeOut fromSettings;
    fromSettings.setLength(2.0);
    EXPECT_NEAR(fromSettings.getCurve()->getValue(1.0), 0.8, 1e-12);
}

TEST(Fades, AZeroLengthParksTheShapeAndALengthBringsItBack)
{
    MFadeIn fade(bentCurve());
    MInterpolator* shape = fade.getCurve();
    fade.setLength(0.0);
    EXPECT_EQ(fade.getLength(), 0.0);
    EXPECT_EQ(fade.getCurve(), nullptr);
    EXPECT_EQ(fade.getParkedCurve(), shape);
    fade.setLength(2.0);
    EXPECT_EQ(fade.getCurve(), shape);
    EXPECT_EQ(fade.getLength(), 2.0);
    EXPECT_NEAR(fade.getCurve()->getValue(1.0), 0.8, 1e-12);
    fade.setLength(2.0); // the same length changes nothing
    EXPECT_NEAR(fade.getCurve()->getValue(1.0), 0.8, 1e-12);
    fade.setLength(-5.0);
    EXPECT_EQ(fade.getLength(), 0.0);
}

TEST(Fades, FadeOutsStartBeforeTheEventsEnd)
{
    MRegionMarker event("e");
    event.setLength(1000.0);
    MFadeOut out(bentCurve());
    out.setLength(200.0);
    MFadeIn in(bentCurve());
    // The marker keeps no offset: the fade-in starts at 0, the fade-out 200 before the end.
    EXPECT_EQ(in.getStartInClip(event), 0.0);
    EXPECT_EQ(out.getStartInClip(event), 800.0);
}

TEST(Fades, BothStoredFormsKeepTheShape)
{
    MFadeOut fade(bentCurve());
    fade.setLength(10.0);
    fade.setSplice(0.25);
    FMemoryStream bytes;
    {
        FObjectArchive archive(&bytes, true);
        ASSERT_TRUE(archive.writeObject(&fade));
    }
    bytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&bytes, false);
    auto back = castTo<MFadeOut>(reader.readObject(MFadeOut::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getLength(), 10.0);
    EXPECT_EQ(back->getSplice(), 0.25);
    EXPECT_NEAR(back->getCurve()->getValue(5.0), 0.8, 1e-12);

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(fade.storeAttributes(*attributes));
    MFadeOut restored;
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.getLength(), 10.0);
    EXPECT_EQ(restored.getSplice(), 0.5); // not part of the attribute form
}

} // namespace fades_test
