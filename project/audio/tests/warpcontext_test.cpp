#include <gtest/gtest.h>

#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"
#include "transport/time/twarpscales.h"

namespace warpcontext_test {

namespace {

template <class T, class... A>
Orvantide::IPtr<T> make(A... args)
{
    return Orvantide::IPtr<T>::adopt(new T(args...));
}

const TTimeDomain kFrames48k(TTimeDomain::kSamples, 48000.0);

} // namespace

TEST(WarpContexts, ChainsWarpForwardAndBackExactly)
{
    TWarpContext empty;
    EXPECT_EQ(empty.warp(123.5), 123.5);
    EXPECT_EQ(empty.unwarp(-7.0), -7.0);

    TWarpContext context;
    context.setDomain(kFrames48k);
    auto factor = make<PWarpFactor>(2.0);
    auto display = make<PDisplayWarpScale>(TTimeDomain(), 0.01); // 10 ms per pixel
    context.addScale(factor.get());
    context.addScale(display.get());
    EXPECT_EQ(context.countScales(), 2);
    // 48000 frames = 1 s, doubled = 2 s, 200 pixels.
    EXPECT_DOUBLE_EQ(context.warp(48000.0), 200.0);
    EXPECT_DOUBLE_EQ(context.unwarp(200.0), 48000.0);
    EXPECT_DOUBLE_EQ(context.warpPosition(200.0), 48000.0) << "view to source runs the chain backwards";
    EXPECT_DOUBLE_EQ(context.unwarpPosition(48000.0), 200.0);
    for (double x : {0.0, 1.0, 12345.0, -480.0})
        EXPECT_NEAR(context.unwarp(context.warp(x)), x, 1e-9) << x;

    // With the origin at 1 s, the display scale counts from the origin in both domains.
    context.setOrigin(TTime(gSecondsDomain, 1.0));
    EXPECT_DOUBLE_EQ(context.warp(48000.0), 200.0);

    // Clones share the scales.
    TWarpContext copy(context);
    EXPECT_EQ(copy.getScale(0), factor.get());
    EXPECT_DOUBLE_EQ(copy.warp(24000.0), context.warp(24000.0));
}

TEST(WarpContexts, ZeroFactorsPassPositionsThrough)
{
    TWarpContext context(make<PWarpFactor>(0.0).get());
    context.addScale(make<PDisplayWarpScale>(kFrames48k, 0.0).get());
    context.addScale(nullptr);
    EXPECT_EQ(context.countScales(), 2);
    EXPECT_EQ(context.warp(77.0), 77.0);
    EXPECT_EQ(context.unwarp(77.0), 77.0);
}

TEST(WarpContexts, RelativeConversionsAnchorAtTheOrigin)
{
    TWarpContext context;
    context.setOrigin(TTime(gSecondsDomain, 2.0));
    EXPECT_EQ(context.convertRelative(5.0, kFrames48k, kFrames48k), 5.0) << "equal domains: unchanged";
    EXPECT_DOUBLE_EQ(context.convertRelative(48000.0, kFrames48k, gSecondsDomain), 1.0);
    context.setOrigin(TTime(gSecondsDomain, 0.0));
    EXPECT_DOUBLE_EQ(context.convertFromDomain(24000.0, kFrames48k), 0.5);
    EXPECT_DOUBLE_EQ(context.convertToDomain(0.25, kFrames48k), 12000.0);
}

} // namespace warpcontext_test
