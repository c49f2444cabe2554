#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/mfade.h"
#include "project/minterpolator.h"
#include "project/mroot.h"

namespace autofadesettings_test {

namespace {

using Orvantide::IPtr;

// The "Auto Fade Settings" set starts empty and is emptied again.
class EmptyAutoFadeSettings : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() { FDefaultPool::global().removeDefaults(MAutoFadeSetting::kSettingsSection, 0); }
};

IPtr<MInterpolator> bent(double middle)
{
    auto curve = IPtr<MInterpolator>::adopt(new MLinearInterpolator);
    (void)curve->addPoint(MPoint(0.0, 0.0));
    (void)curve->addPoint(MPoint(0.5, middle));
    (void)curve->addPoint(MPoint(1.0, 1.0));
    curve->computeBounds();
    curve->prepare();
    return curve;
}

// Flags 0x5, 0.025 s and four different shapes; crossfade-out left out when full is false.
IPtr<MAutoFadeSetting> sample(bool full = true)
{
    auto settings = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
    settings->setAutoFadeFlags(0x5);
    settings->setFadeLength(0.025);
    settings->setFadeInCurve(bent(0.2));
    settings->setFadeOutCurve(MFade::makeFadeOutRamp(1.0));
    settings->setCrossfadeInCurve(bent(0.7));
    if (full)
        settings->setCrossfadeOutCurve(bent(0.9));
    return settings;
}

std::vector<uint8_t> archived(CmObject& object)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&object));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

IPtr<CmObject> restored(const std::vector<uint8_t>& bytes, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto object = archive.readObject(MAutoFadeSetting::kClassName);
    if (error)
        *error = archive.getError();
    return object;
}

} // namespace

TEST(AutoFadeSettings, NewSettingsHaveNoCurvesAndAHundredthOfASecond)
{
    MAutoFadeSetting settings;
    EXPECT_EQ(settings.getAutoFadeFlags(), 0);
    EXPECT_EQ(settings.getFadeLength(), 0.01);
    EXPECT_EQ(settings.getFadeInCurve(), nullptr);
    EXPECT_EQ(settings.getCrossfadeOutCurve(), nullptr);
    EXPECT_TRUE(settings.isA("CmObject"));
}

TEST(AutoFadeSettings, CopiesOwnTheirCurves)
{
    auto original = sample();
    auto copy = IPtr<MAutoFadeSetting>::adopt(static_cast<MAutoFadeSetting*>(original->clone()));
    EXPECT_TRUE(copy->isEqual(original.get()));
    EXPECT_NE(copy->getFadeInCurve(), original->getFadeInCurve());
    original = nullptr;
    EXPECT_DOUBLE_EQ(copy->getFadeInCurve()->getValue(0.5), 0.2);
}

TEST(AutoFadeSettings, EqualityComparesFlagsLengthAndEachCurve)
{
    const auto base = sample();
    struct Case {
        const char* what;
        void (*change)(MAutoFadeSetting&);
        bool equal;
    };
    const Case cases[] = {
        {"unchanged", [](MAutoFadeSetting&) {}, true},
        {"flags", [](MAutoFadeSetting& s) { s.setAutoFadeFlags(0x4); }, false},
        {"length", [](MAutoFadeSetting& s) { s.setFadeLength(0.02); }, false},
        {"a different shape", [](MAutoFadeSetting& s) { s.setCrossfadeInCurve(bent(0.6)); }, false},
        {"one curve missing", [](MAutoFadeSetting& s) { s.setCrossfadeOutCurve(nullptr); }, false},
    };
    for (const Case& c : cases) {
        auto other = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting(*base));
        c.change(*other);
        EXPECT_EQ(other->isEqual(base.get()), c.equal) << c.what;
        EXPECT_EQ(base->isEqual(other.get()), c.equal) << c.what;
    }
    // Both without a crossfade-in curve, the rest equal.
    auto a = sample();
    auto b = sample();
    a->setCrossfadeInCurve(nullptr);
    b->setCrossfadeInCurve(nullptr);
    EXPECT_TRUE(a->isEqual(b.get()));
    MFadeIn notSettings;
    EXPECT_FALSE(a->isEqual(&notSettings));
}

TEST(AutoFadeSettings, SettingTheSameCurveKeepsIt)
{
    auto settings = sample();
    MInterpolator* present = settings->getFadeInCurve();
    settings->setFadeInCurve(IPtr<MInterpolator>::share(present));
    ASSERT_EQ(settings->getFadeInCurve(), present);
    EXPECT_DOUBLE_EQ(present->getValue(0.5), 0.2) << "still alive";
}

TEST(AutoFadeSettings, BothStoredFormsRoundTrip)
{
    for (bool full : {true, false}) {
        auto settings = sample(full);
        const auto bytes = archived(*settings);
        auto binary = castTo<MAutoFadeSetting>(restored(bytes));
        ASSERT_TRUE(binary) << full;
        EXPECT_EQ(archived(*binary), bytes) << "stored again, the same record";
        EXPECT_TRUE(binary->isEqual(settings.get())) << full;
        EXPECT_EQ(binary->getCrossfadeOutCurve() != nullptr, full);

        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(settings->storeAttributes(*attributes));
        auto back = sample(); // every field differs or must be overwritten
        back->setAutoFadeFlags(0);
        back->setFadeLength(1.0);
        ASSERT_TRUE(back->restoreAttributes(*attributes));
        EXPECT_TRUE(back->isEqual(settings.get())) << full;
    }
}

TEST(AutoFadeSettings, AttributesWithoutValuesKeepFlagsAndLengthButDropCurves)
{
    auto settings = sample();
    auto empty = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(settings->restoreAttributes(*empty));
    EXPECT_EQ(settings->getAutoFadeFlags(), 0x5);
    EXPECT_EQ(settings->getFadeLength(), 0.025);
    EXPECT_EQ(settings->getFadeInCurve(), nullptr);
    EXPECT_EQ(settings->getCrossfadeOutCurve(), nullptr);
}

TEST(AutoFadeSettings, TruncatedRecordsAreRefused)
{
    const auto good = archived(*sample());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        int32_t error = 0;
        const auto object = restored({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)}, &error);
        EXPECT_TRUE(error != 0 || !object) << "cut at " << cut;
    }
}

TEST_F(EmptyAutoFadeSettings, AFreshSettingsFileGetsStraightRampsOfLengthOne)
{
    EXPECT_FALSE(MAutoFadeSetting::getDefaultAutoFadeSetting(true));
    ASSERT_TRUE(MAutoFadeSetting::installFactoryDefault());
    auto factory = MAutoFadeSetting::getDefaultAutoFadeSetting(true);
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->getAutoFadeFlags(), 0);
    EXPECT_EQ(factory->getFadeLength(), 0.01);
    struct Case {
        MInterpolator* curve;
        double atStart, atEnd;
    };
    for (const Case& c :
         {Case{factory->getFadeInCurve(), 0.0, 1.0}, Case{factory->getCrossfadeInCurve(), 0.0, 1.0},
          Case{factory->getFadeOutCurve(), 1.0, 0.0}, Case{factory->getCrossfadeOutCurve(), 1.0, 0.0}}) {
        ASSERT_NE(c.curve, nullptr);
        EXPECT_EQ(c.curve->getXMax(), 1.0);
        EXPECT_DOUBLE_EQ(c.curve->getValue(0.0), c.atStart);
        EXPECT_DOUBLE_EQ(c.curve->getValue(0.5), 0.5);
        EXPECT_DOUBLE_EQ(c.curve->getValue(1.0), c.atEnd);
    }
    EXPECT_NE(factory->getFadeInCurve(), factory->getCrossfadeInCurve()) << "each shape is its own copy";
    // A copy belongs to the caller; without copy the stored object itself is answered.
    EXPECT_NE(factory.get(), MAutoFadeSetting::getDefaultAutoFadeSetting(true).get());
    EXPECT_EQ(MAutoFadeSetting::getDefaultAutoFadeSetting(false).get(),
              MAutoFadeSetting::getDefaultAutoFadeSetting(false).get());
}

TEST_F(EmptyAutoFadeSettings, StartUpKeepsStoredSettings)
{
    ASSERT_TRUE(sample()->saveAsDefault());
    ASSERT_TRUE(MAutoFadeSetting::installFactoryDefault());
    auto stored = MAutoFadeSetting::getDefaultAutoFadeSetting(true);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isEqual(sample().get()));
}

TEST_F(EmptyAutoFadeSettings, SavingAsDefaultNeedsAllFourCurves)
{
    EXPECT_FALSE(sample(false)->saveAsDefault());
    EXPECT_FALSE(MAutoFadeSetting::getDefaultAutoFadeSetting(true)) << "nothing stored";
    auto settings = sample();
    ASSERT_TRUE(settings->saveAsDefault());
    settings->setFadeLength(0.5); // the stored default is a copy
    auto stored = MAutoFadeSetting::getDefaultAutoFadeSetting(false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getFadeLength(), 0.025);
}

// New roots and roots read without settings start from their own copy of the program's default.
TEST_F(EmptyAutoFadeSettings, RootsStartFromACopyOfTheDefault)
{
    auto fresh = MRoot::createForProject(nullptr);
    auto* plain = castTo<MAutoFadeSetting>(fresh->getAutoFadeSettings());
    ASSERT_NE(plain, nullptr) << "without a stored default a new object";
    EXPECT_EQ(plain->getFadeLength(), 0.01);

    ASSERT_TRUE(sample()->saveAsDefault());
    auto stored = MAutoFadeSetting::getDefaultAutoFadeSetting(false);
    auto root = MRoot::createForProject(nullptr);
    auto* settings = castTo<MAutoFadeSetting>(root->getAutoFadeSettings());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isEqual(sample().get()));
    EXPECT_NE(settings, stored.get()) << "the project edits its own copy";

    FAttributes without;
    auto read = MRoot::createForProject(nullptr);
    ASSERT_TRUE(read->restoreAttributes(without));
    auto* readSettings = castTo<MAutoFadeSetting>(read->getAutoFadeSettings());
    ASSERT_NE(readSettings, nullptr);
    EXPECT_TRUE(readSettings->isEqual(sample().get()));
    EXPECT_NE(readSettings, stored.get());
}

} // namespace autofadesettings_test
