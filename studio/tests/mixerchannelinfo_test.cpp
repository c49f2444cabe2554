#include <gtest/gtest.h>

#include "foundation/object/funknown.h"
#include "project/mdevicetrackevent.h"
#include "project/mmixerinterfaces.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"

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

// The conversion of older projects reads the mixer's channels and main output; what the mixer does
// not hold yet answers empty.
TEST(MixerChannelInfo, TheMixerAnswersItsChannelsAndMainOutputForDeviceTracks)
{
    auto mixer = Orvantide::IPtr<ZYKMixerDevice>::adopt(new ZYKMixerDevice("Mixer"));
    IMixerDeviceTracks* tracks = mixerDeviceTracksOf(mixer.get());
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->getMainOutput(), nullptr);
    auto* group = new ZYKChannel("Group 1", "Group 1", ZYKChannel::kGroup);
    auto* output = new ZYKOutputChannel("Stereo Out", "Stereo Out");
    ASSERT_TRUE(mixer->addChannel(group));
    ASSERT_TRUE(mixer->addChannel(output));
    ASSERT_EQ(tracks->countMixerChannels(), 2);
    EXPECT_EQ(tracks->mixerChannelAt(0), group);
    EXPECT_EQ(tracks->mixerChannelAt(1), output);
    EXPECT_EQ(tracks->mixerChannelAt(2), nullptr);
    EXPECT_EQ(tracks->getMainOutput(), output);
    EXPECT_EQ(tracks->getPendingFxChannelCount(), 0);
    EXPECT_EQ(tracks->getInstrumentCount(), 0);
    EXPECT_EQ(tracks->getFirstInsertName(group), "");
}

}  // namespace mixerchannelinfo_test
