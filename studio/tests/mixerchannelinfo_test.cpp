#include <gtest/gtest.h>

#include "foundation/object/funknown.h"
#include "project/mdevicetrackevent.h"
#include "project/mmixerinterfaces.h"
#include "studio/mixer/zykchannel.h"

namespace mixerchannelinfo_test {

// The project model reads mixer channels through IMixerChannelInfo only.
TEST(MixerChannelInfo, ChannelsAnswerTypeFrozenStateAndInstrumentSlot)
{
    auto group = Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Group 1", "Group 1", ZYKChannel::kInstrument));
    IMixerChannelInfo* info = mixerChannelInfoOf(group.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getChannelType(), ZYKChannel::kInstrument);
    EXPECT_FALSE(info->isChannelFrozen());
    group->setFrozen(true);
    EXPECT_TRUE(info->isChannelFrozen());
    bool frozen = true;
    EXPECT_FALSE(info->getInstrumentSlotFrozen(frozen));
    EXPECT_FALSE(frozen);
    EXPECT_EQ(MDeviceTrackEvent::kindOf(group.get()), 4);

    auto synth = Orvantide::IPtr<ZYKSynthChannel>::adopt(new ZYKSynthChannel("Synth", "Synth"));
    IMixerChannelInfo* synthInfo = mixerChannelInfoOf(synth.get());
    ASSERT_NE(synthInfo, nullptr);
    synth->setInstrumentSlotFrozen(true);
    EXPECT_TRUE(synthInfo->getInstrumentSlotFrozen(frozen));
    EXPECT_TRUE(frozen);
    EXPECT_EQ(effectControllerInfoOf(synth.get()), nullptr);
    EXPECT_FALSE(isMidiDeviceManagerObject(synth.get()));
}

}  // namespace mixerchannelinfo_test
