#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/paudiowarpscale.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"

namespace audiowarpscale_test {

namespace {

// An owner whose project runs at 44.1 kHz and whose warped positions count ticks of a fixed tempo.
class Owner : public IAudioWarpScaleOwner {
public:
    bool getWarpSourceRate(double& rate) const override
    {
        rate = 44100.0;
        return true;
    }
    TTimeDomain getWarpDomain() const override { return m_warped; }
    TTimeDomain m_warped{TTimeDomain::kSamples, 44100.0};
};

Orvantide::IPtr<PAudioWarpScale> scaleOf(IAudioWarpScaleOwner* owner, const std::vector<std::pair<double, double>>& tabs)
{
    auto scale = Orvantide::IPtr<PAudioWarpScale>::adopt(new PAudioWarpScale(owner));
    for (const auto& [position, warped] : tabs)
        EXPECT_TRUE(scale->insertTab(new PWarpTab(position, warped)));
    return scale;
}

std::vector<std::pair<double, double>> tabsOf(const PAudioWarpScale& scale)
{
    std::vector<std::pair<double, double>> out;
    for (int32_t i = 0; i < scale.countTabs(); ++i)
        out.emplace_back(scale.getTab(i)->getPosition(), scale.getTab(i)->getWarped());
    return out;
}

} // namespace

TEST(AudioWarpScales, MapPiecewiseLinearBetweenTabs)
{
    Owner owner;
    auto three = scaleOf(&owner, {{88200, 1920}, {0, 0}, {44100, 960}});
    struct Case {
        double position, warped;
    };
    for (const Case& c : {Case{22050, 480}, Case{100000, 1920}, Case{88200, 1920}, Case{44100, 960}, Case{-5, 0},
                          Case{66150, 1440}})
        EXPECT_DOUBLE_EQ(three->mapToWarped(c.position), c.warped) << c.position;
    EXPECT_DOUBLE_EQ(three->mapFromWarped(480), 22050);
    EXPECT_DOUBLE_EQ(three->mapFromWarped(5000), 88200);

    auto two = scaleOf(&owner, {{100, 10}, {200, 30}});
    EXPECT_DOUBLE_EQ(two->mapToWarped(300), 50) << "extrapolated past the tabs";
    EXPECT_DOUBLE_EQ(two->mapToWarped(0), -10) << "and before them";
    auto one = scaleOf(&owner, {{100, 10}});
    EXPECT_EQ(one->mapToWarped(12345), 10);
    EXPECT_EQ(one->mapFromWarped(1), 100);
    auto none = scaleOf(&owner, {});
    TWarpContext context;
    EXPECT_EQ(none->toWarped(3.25, context), 3.25);

    // Through a context in seconds: half a second of source is 480 warped samples at 44.1 kHz.
    context.setDomain(TTimeDomain());
    EXPECT_DOUBLE_EQ(three->toWarped(0.5, context), 480.0 / 44100.0);
    EXPECT_DOUBLE_EQ(three->fromWarped(480.0 / 44100.0, context), 0.5);

    EXPECT_EQ(three->nearestTab(22050), 0) << "halfway: the lower one";
    EXPECT_EQ(three->nearestTab(22051), 1);
    EXPECT_EQ(three->nearestTab(90000), 2);
    EXPECT_EQ(three->nearestTab(-1), 0);
}

TEST(AudioWarpScales, InsertKeepsOrderAndTies)
{
    auto scale = scaleOf(nullptr, {{10, 1}, {20, 2}});
    auto* twin = new PWarpTab(10, 1);
    auto* sameSpot = new PWarpTab(20, 5);
    ASSERT_TRUE(scale->insertTab(twin));
    ASSERT_TRUE(scale->insertTab(sameSpot));
    EXPECT_FALSE(scale->insertTab(nullptr));
    EXPECT_EQ(scale->getTab(1), twin) << "an equal tab goes after its twin";
    EXPECT_EQ(scale->getTab(2), sameSpot) << "an equal position with another value goes before";
    EXPECT_EQ(tabsOf(*scale), (std::vector<std::pair<double, double>>{{10, 1}, {10, 1}, {20, 5}, {20, 2}}));

    scale->scalePositions(2.0);
    EXPECT_EQ(scale->getTab(3)->getPosition(), 40);
    EXPECT_EQ(scale->getTab(3)->getWarped(), 4) << "warped samples scale too";
    scale->scaleWarpedPositions(1.0, 3.0);
    EXPECT_EQ(scale->getTab(3)->getWarped(), 4) << "only musical warped positions rescale";
}

TEST(AudioWarpScales, BothArchiveFormsRoundTripInOrder)
{
    Owner owner;
    auto scale = scaleOf(&owner, {{88200, 1920}, {0, 0}, {44100, 960}});
    FMemoryStream bytes;
    {
        FObjectArchive writer(&bytes, true);
        ASSERT_TRUE(writer.writeObject(scale.get()));
    }
    bytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&bytes, false);
    auto back = castTo<PAudioWarpScale>(reader.readObject(PAudioWarpScale::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(tabsOf(*back), tabsOf(*scale));

    FAttributes attributes;
    ASSERT_TRUE(scale->storeAttributes(attributes));
    PAudioWarpScale restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(tabsOf(restored), (std::vector<std::pair<double, double>>{{0, 0}, {44100, 960}, {88200, 1920}}));

    // Through the XML form, as a value of a tree.
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", scale.get());
    auto text = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FAttributesXmlArchive writer(text.get(), true);
        ASSERT_TRUE(writer.writeAttributes("Test", *tree));
    }
    text->rewind();
    auto readTree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive xmlReader(text.get(), false);
    ASSERT_TRUE(xmlReader.readAttributes("Test", *readTree));
    auto fromXml = castTo<PAudioWarpScale>(readTree->getObject("v"));
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(tabsOf(*fromXml), (std::vector<std::pair<double, double>>{{0, 0}, {44100, 960}, {88200, 1920}}));

    auto copy = Orvantide::IPtr<PAudioWarpScale>::adopt(static_cast<PAudioWarpScale*>(scale->clone()));
    EXPECT_NE(copy->getTab(0), scale->getTab(0)) << "tabs are cloned";
    EXPECT_EQ(tabsOf(*copy), tabsOf(*scale));
}

} // namespace audiowarpscale_test
