#include "studio/engine/zykprocesschannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "studio/engine/zykopchannelinputsplitter.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykopchannelpostsplitter.h"
#include "studio/engine/zykopchannelpresplitter.h"
#include "studio/engine/zykopoutputsplitterpatcher.h"
#include "studio/engine/zykoppatcher.h"
#include "studio/engine/zykopwexilinputbus.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_channel_test {

using namespace enginetest;

namespace {

constexpr int32_t kChannelBlock = 64;

// A bus that sums into its own unit, so that a test can read what reached it.
struct BusUnit {
    ZykOpBus bus;
    ZykProcessUnit unit;
    BusUnit(const char* name, int32_t type, const ASpeakerArrangement& speakers) : bus(name, type), unit(name)
    {
        bus.configureArrangements(speakers, speakers);
        unit.addChild(&bus);
    }
};

// Counts the change notices of a value.
class NoticeWatch : public CmObject {
public:
    explicit NoticeWatch(CmObject* value) : m_value(value)
    {
        FDependencies::instance()->addDependent(value, this);
    }
    ~NoticeWatch() override { FDependencies::instance()->removeDependent(m_value, this); }
    void update(CmObject* sender, int32_t) override
    {
        if (sender == m_value)
            ++notices;
    }
    int32_t notices = 0;

private:
    CmObject* m_value;
};

} // namespace

TEST(EngineChannel, ChainCarriesTheInputToItsOutputBusAndItsSends)
{
    ZykProcessRoot root;
    BusUnit input("input", ZykOpBus::kDefault, stereo());
    Feeder feeder("feeder", stereo(), 3.0f, &input.bus);
    BusUnit group("group", ZykOpBus::kGroup, stereo());
    BusUnit fx("fx", ZykOpBus::kEffect, stereo());
    ZykProcessChannel channel("channel", nullptr, 2);
    input.unit.removeChild(&input.bus);
    channel.setInputOperator(&input.bus);
    channel.configureArrangement(stereo());
    channel.setOutputBus(&group.bus);
    ASSERT_TRUE(channel.setSend(1, &fx.bus, true));
    channel.setSendLevel(1, 0.5f);
    channel.setSendActive(1, true);
    EXPECT_EQ(channel.getSendBus(1), &fx.bus);
    EXPECT_EQ(channel.findSendSplitter(1), static_cast<ZykOpChannelSplitter*>(channel.getPreSplitter()));
    EXPECT_EQ(channel.getSendBus(0), nullptr);
    EXPECT_EQ(channel.getChild(0), &input.bus) << "the input bus sums before the chain reads it";

    startEngine(root, {&feeder.unit, &channel, &group.unit, &fx.unit}, kChannelBlock);
    for (int32_t block = 0; block < 4; ++block) {
        ASSERT_TRUE(root.driverCallback());
        if (block == 0)
            continue; // the send fades in
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kChannelBlock; ++i) {
                const float x = feeder.source.value(ch, int64_t(block) * kChannelBlock + i);
                ASSERT_EQ(group.bus.outputBuffer(0, ch)[i], x) << "block " << block << " sample " << i;
                ASSERT_EQ(fx.bus.outputBuffer(0, ch)[i], x * 0.5f) << "block " << block << " sample " << i;
            }
    }

    // Moved behind the fader, the send keeps its bus and level; muting the channel silences both.
    root.suspendEngine();
    ASSERT_TRUE(channel.moveSend(1, false));
    (void)root.requestResume();
    EXPECT_EQ(channel.findSendSplitter(1), static_cast<ZykOpChannelSplitter*>(channel.getPostSplitter()));
    EXPECT_EQ(channel.getSendBus(1), &fx.bus);
    channel.setSendActive(1, true);
    channel.setMuted(true);
    for (int32_t block = 0; block < 4; ++block)
        ASSERT_TRUE(root.driverCallback());
    for (int32_t ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(allZero(group.bus.outputBuffer(0, ch), kChannelBlock));
        EXPECT_TRUE(allZero(fx.bus.outputBuffer(0, ch), kChannelBlock));
    }
    root.setProcessing(false);
}

TEST(EngineChannel, SplittersSitBetweenLinkedPatchers)
{
    ZykProcessRoot root;
    BusUnit input("input", ZykOpBus::kDefault, stereo());
    Feeder feeder("feeder", stereo(), 3.0f, &input.bus);
    BusUnit group("group", ZykOpBus::kGroup, stereo());
    ZykProcessChannel channel("channel", nullptr, 1);
    input.unit.removeChild(&input.bus);
    channel.setInputOperator(&input.bus);
    channel.configureArrangement(stereo());
    channel.setOutputBus(&group.bus);

    ZykOpPatcher* in = channel.getInputSplitterPatcher();
    ZykOpPatcher* pre = channel.getPreSplitterPatcher();
    ZykOpPatcher* post = channel.getPostSplitterPatcher();
    ZykOpPatcher* out = channel.getMainOutputPatcher();
    const std::vector<ZykProcessNode*> order{&input.bus, channel.getInputSplitter(), in, pre, post, out};
    ASSERT_EQ(channel.getChildCount(), static_cast<int32_t>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(channel.getChild(static_cast<int32_t>(i)), order[i]) << "child " << i;
    EXPECT_STREQ(in->getName(), "input splitter patcher");
    EXPECT_STREQ(pre->getName(), "pre splitter patcher");
    EXPECT_STREQ(post->getName(), "post splitter patcher");
    EXPECT_EQ(pre->getPatchedNode(), channel.getPreSplitter());
    EXPECT_EQ(post->getPatchedNode(), channel.getPostSplitter());
    EXPECT_EQ(out->getPatchedNode(), nullptr);
    const std::vector<ZykOpPatcher*> chain{in, pre, post, out};
    for (size_t i = 1; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i]->getLinkedOutputPatcher(), chain[i - 1]) << "patcher " << i;
        EXPECT_EQ(chain[i - 1]->getBypassPatcher(), chain[i]) << "patcher " << i;
    }
    EXPECT_EQ(channel.getPreSplitter()->getInputArrangement(0)->getSpeakerCount(), 2);
    EXPECT_EQ(channel.getPostSplitter()->getInputArrangement(0)->getSpeakerCount(), 2);

    // The mute lives in the pre splitter: a speaker routed around it, or a disabled pre splitter
    // patcher, leaves that speaker unmuted.
    startEngine(root, {&feeder.unit, &channel, &group.unit}, kChannelBlock);
    channel.setMuted(true);
    auto run = [&](int32_t blocks) {
        for (int32_t b = 0; b < blocks; ++b)
            EXPECT_TRUE(root.driverCallback());
    };
    auto carries = [&](int32_t ch) {
        const int64_t start = feeder.source.m_position - kChannelBlock;
        for (int32_t i = 0; i < kChannelBlock; ++i)
            if (group.bus.outputBuffer(0, ch)[i] != feeder.source.value(ch, start + i))
                return false;
        return true;
    };
    run(2);
    EXPECT_TRUE(allZero(group.bus.outputBuffer(0, 0), kChannelBlock));
    EXPECT_TRUE(allZero(group.bus.outputBuffer(0, 1), kChannelBlock));

    root.suspendEngine();
    in->getOutputRoutes(2)->clear();
    pre->getInputRoutes(2)->clear();
    ASSERT_TRUE(pre->toggleBypass(2));
    (void)root.requestResume();
    run(2);
    EXPECT_TRUE(allZero(group.bus.outputBuffer(0, 0), kChannelBlock));
    EXPECT_TRUE(carries(1)) << "the right speaker bypasses the pre splitter";

    root.suspendEngine();
    channel.configureArrangement(stereo());   // back to the default routes
    pre->setEnabled(false);
    pre->rebuild();
    (void)root.requestResume();
    run(2);
    EXPECT_TRUE(carries(0));
    EXPECT_TRUE(carries(1));

    root.suspendEngine();
    pre->setEnabled(true);
    pre->rebuild();
    (void)root.requestResume();
    run(2);
    EXPECT_TRUE(allZero(group.bus.outputBuffer(0, 0), kChannelBlock));
    EXPECT_TRUE(allZero(group.bus.outputBuffer(0, 1), kChannelBlock));
    root.setProcessing(false);
}

TEST(EngineChannel, ALateChannelDelaysItsNeighboursOnTheSharedBus)
{
    constexpr int32_t kLate = 100;
    ZykProcessRoot root;
    BusUnit inputA("input a", ZykOpBus::kDefault, stereo());
    BusUnit inputB("input b", ZykOpBus::kDefault, stereo());
    Feeder feederA("feeder a", stereo(), 1.0f, &inputA.bus);
    Feeder feederB("feeder b", stereo(), 5000.0f, &inputB.bus);
    BusUnit group("group", ZykOpBus::kGroup, stereo());
    ZykProcessChannel late("late", nullptr, 0), plain("plain", nullptr, 0);
    ZykOpDelay node("late node", stereo(), kLate, kChannelBlock);
    for (auto [channel, input] : {std::pair{&late, &inputA}, std::pair{&plain, &inputB}}) {
        input->unit.removeChild(&input->bus);
        channel->setInputOperator(&input->bus);
        channel->configureArrangement(stereo());
        channel->setOutputBus(&group.bus);
    }
    late.getMainOutputPatcher()->setPatchedNode(&node, false, true);
    late.invalidateTimeOffset();
    EXPECT_EQ(late.getTimeOffset(nullptr), kLate);
    EXPECT_EQ(plain.getTimeOffset(nullptr), 0);

    const int64_t offset = group.bus.collectTimeOffset();
    EXPECT_EQ(offset, kLate);
    group.bus.applyTimeOffsets(offset);
    EXPECT_EQ(late.getMainOutputPatcher()->getOutputDelay(), 0);
    EXPECT_EQ(plain.getMainOutputPatcher()->getOutputDelay(), kLate);

    startEngine(root, {&feederA.unit, &feederB.unit, &late, &plain, &group.unit}, kChannelBlock);
    for (int32_t block = 0; block < 4; ++block) {
        ASSERT_TRUE(root.driverCallback());
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kChannelBlock; ++i) {
                const int64_t t = int64_t(block) * kChannelBlock + i - kLate;
                const float expected =
                    t < 0 ? 0.0f : feederA.source.value(ch, t) + feederB.source.value(ch, t);
                ASSERT_EQ(group.bus.outputBuffer(0, ch)[i], expected) << "block " << block << " sample " << i;
            }
    }

    // A patched node destroyed first leaves no route naming it: the next rebuild reads none.
    root.suspendEngine();
    const void* goneAddress = nullptr;
    {
        ZykOpDelay gone("gone", stereo(), 10, kChannelBlock);
        goneAddress = &gone;
        plain.getMainOutputPatcher()->setPatchedNode(&gone, false, true);
    }
    ZykOpPatcher* out = plain.getMainOutputPatcher();
    out->rebuild();
    for (int32_t t : stereo().types()) {
        for (const auto& r : *out->getInputRoutes(t))
            EXPECT_NE(static_cast<const void*>(r.peer), goneAddress);
        for (const auto& r : *out->getLinkedOutputPatcher()->getOutputRoutes(t))
            EXPECT_NE(static_cast<const void*>(r.peer), goneAddress);
    }
    (void)root.requestResume();
    root.setProcessing(false);
}

TEST(EngineChannel, DriverBusesHandChildBusesToTheirChannel)
{
    // An output channel: its input operator is a 5.1 bus, its main output feeds the driver bus.
    ZykOpBus channelInput("output channel input", ZykOpBus::kDefault);
    channelInput.configureArrangements(surround51(), surround51());
    ZykOpWexilOutputBus onChannel("Main", true);
    onChannel.configureArrangements(surround51(), surround51());
    ZykProcessChannel outputChannel("output", nullptr, 0);
    outputChannel.setInputOperator(&channelInput);
    outputChannel.configureArrangement(surround51());
    outputChannel.setOutputBus(&onChannel);
    ASSERT_EQ(onChannel.getOwningChannel(), &outputChannel);
    ZykOpBus* child = onChannel.createChildBus("front", stereo());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(channelInput.getChildBusCount(), 1);
    EXPECT_EQ(channelInput.getChildBus(0), child);
    EXPECT_EQ(onChannel.getChildBusCount(), 1);
    EXPECT_EQ(onChannel.getChildBus(0), child);
    onChannel.removeChildBus(child);
    EXPECT_EQ(channelInput.getChildBusCount(), 0);
    EXPECT_EQ(onChannel.getChildBusCount(), 0);

    // Without the flag the output bus keeps its own.
    ZykOpWexilOutputBus own("Studio", false);
    own.configureArrangements(surround51(), surround51());
    ZykOpBus* ownChild = own.createChildBus("front", stereo());
    ASSERT_NE(ownChild, nullptr);
    EXPECT_EQ(own.getChildBusCount(), 1);
    EXPECT_EQ(ownChild->getParent(), &own);

    // An input channel: child buses are those of the bus its main output feeds; a child is made there
    // only for a recorder.
    ZykOpWexilInputBus capture("In");
    capture.configureArrangements(stereo(), stereo());
    ZykOpBus target("target", ZykOpBus::kDefault);
    target.configureArrangements(surround51(), surround51());
    ZykProcessChannel inputChannel("input", nullptr, 0);
    EXPECT_EQ(capture.getChildBusCount(), 0) << "no channel yet";
    inputChannel.setInputOperator(&capture);
    inputChannel.configureArrangement(stereo());
    inputChannel.setOutputBus(&target);
    ASSERT_EQ(capture.getOwningChannel(), &inputChannel);
    EXPECT_EQ(capture.createChildBus("left", stereo()), nullptr);
    ZykOpBus* targetChild = target.createChildBus("front", stereo());
    EXPECT_EQ(capture.getChildBusCount(), 1);
    EXPECT_EQ(capture.getChildBus(0), targetChild);
    capture.removeChildBus(targetChild);
    EXPECT_EQ(target.getChildBusCount(), 0);
    inputChannel.setOutputBus(nullptr);
}

TEST(EngineChannel, TimeOffsetIsCachedUntilTheChannelIsMarkedInvalid)
{
    ZykOpBus input("input", ZykOpBus::kDefault);
    input.configureArrangements(stereo(), stereo());
    ZykProcessChannel channel("channel", nullptr, 0);
    channel.setBlockSize(kChannelBlock, kChannelBlock);
    channel.setInputOperator(&input);
    channel.configureArrangement(stereo());
    EXPECT_EQ(channel.getTimeOffset(nullptr), 0);
    input.applyTimeOffsets(100);
    EXPECT_EQ(channel.getTimeOffset(nullptr), 0) << "kept until marked invalid";
    channel.invalidateTimeOffset();
    EXPECT_EQ(channel.getTimeOffset(nullptr), 100);
    input.applyTimeOffsets(300);
    EXPECT_EQ(channel.getTimeOffset(nullptr), 100);
    channel.resume();
    EXPECT_EQ(channel.getTimeOffset(nullptr), 300) << "a resume recomputes";
    channel.setInputOperator(nullptr);
    EXPECT_EQ(channel.getTimeOffset(nullptr), 0) << "a new input recomputes";

    // A channel feeding its own input asks itself once, and the loop adds nothing.
    channel.setInputOperator(&input);
    channel.setOutputBus(&input);
    EXPECT_EQ(channel.getTimeOffset(nullptr), 300);
    channel.setOutputBus(nullptr);
}

TEST(EngineChannel, SideChainInUseFollowsItsConnection)
{
    auto channel =
        Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Audio 1", "Audio 1", ZYKChannel::kAudio));
    auto* bus = new ZykOpBus("SideChain", ZykOpBus::kSideChain);
    bus->configureArrangements(stereo(), stereo());
    channel->connectSideBus(bus);
    ZykProcessChannel* unit = channel->createProcessUnit(0);
    unit->configureArrangement(stereo());
    EXPECT_TRUE(unit->isSideChainInUse()) << "a unit made later takes the state";
    channel->connectSideBus(nullptr);
    EXPECT_FALSE(unit->isSideChainInUse());
    channel->connectSideBus(bus);
    // The listening channel is found through the bus's sources: the channel feeds it.
    channel->setOutputBus(bus);
    EXPECT_TRUE(unit->isSideChainInUse());
    bus->releaseReference();
    EXPECT_EQ(channel->getSideChainSource(), nullptr);
    EXPECT_FALSE(unit->isSideChainInUse()) << "a destroyed bus releases the side chain";
}

TEST(EngineChannelRouting, ADestroyedBusClearsTheRoutingsThatEndThere)
{
    auto channel =
        Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Audio 1", "Audio 1", ZYKChannel::kAudio));
    ZykProcessChannel* unit = channel->createProcessUnit(3);
    unit->configureArrangement(stereo());
    auto* group = new ZykOpBus("group", ZykOpBus::kGroup);
    group->configureArrangements(surround51(), surround51());
    ZykOpBus* groupChild = group->createChildBus("front", stereo());
    ZykOpBus fx("fx", ZykOpBus::kEffect);
    fx.configureArrangements(stereo(), stereo());
    // One slot in each of the first two folders; the sends count across folders.
    ASSERT_EQ(channel->addSlot(0), 0);
    ASSERT_EQ(channel->addSlot(1), 0);
    ASSERT_EQ(channel->addSlot(1), 1);
    channel->setOutputBus(group);
    ASSERT_TRUE(channel->routeSlot(0, 0, groupChild, true));
    ASSERT_TRUE(channel->routeSlot(1, 0, &fx, false));
    ASSERT_TRUE(channel->routeSlot(1, 1, group, false));
    channel->connectSideBus(group);
    UValue* output = channel->getParameter(IZykMixerChannel::kTagOutputBus);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getValue(), group->getBusUID());
    EXPECT_EQ(channel->findSlotValue(1, "slot1:outputBus")->getValue(), fx.getBusUID());
    EXPECT_EQ(unit->getSendBus(1), &fx);
    EXPECT_EQ(unit->getSendBus(2), group);

    group->releaseReference();

    EXPECT_EQ(output->getValue(), 0);
    EXPECT_EQ(channel->getOutputBus(), nullptr);
    EXPECT_EQ(unit->getMainOutputPatcher()->getAttachedBus(), nullptr);
    EXPECT_EQ(channel->findSlotValue(0, "slot1:outputBus")->getValue(), 0);
    EXPECT_EQ(channel->findSlotValue(1, "slot2:outputBus")->getValue(), 0);
    EXPECT_EQ(unit->getSendBus(0), nullptr);
    EXPECT_EQ(unit->getSendBus(2), nullptr);
    EXPECT_EQ(channel->findSlotValue(1, "slot1:outputBus")->getValue(), fx.getBusUID())
        << "another bus keeps its send";
    EXPECT_EQ(unit->getSendBus(1), &fx);
    EXPECT_EQ(channel->getSideChainSource(), nullptr);
    EXPECT_EQ(channel->findSlotValue(1, "slot3:outputBus"), nullptr);
    EXPECT_EQ(channel->findSlotValue(1, "slot1:inputBus"), nullptr);
    channel->routeSlot(1, 0, nullptr, false);
}

TEST(EngineChannelRouting, SendSlotsReReadTheirBusOnARefresh)
{
    ZYKMixerDevice mixer("Engine Slot Mixer");
    auto channel =
        Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Audio 1", "Audio 1", ZYKChannel::kAudio));
    channel->createProcessUnit(2)->configureArrangement(stereo());
    ZykOpBus group("group", ZykOpBus::kGroup);
    group.configureArrangements(stereo(), stereo());
    ZykOpBus fx("fx", ZykOpBus::kEffect);
    fx.configureArrangements(stereo(), stereo());
    channel->addSlot(0);
    channel->addSlot(0);
    ASSERT_TRUE(channel->routeSlot(0, 0, &group, false));
    ASSERT_TRUE(channel->routeSlot(0, 1, &fx, false));
    ASendSlot* toGroup = channel->getSlot(0, 0);
    ASendSlot* toFx = channel->getSlot(0, 1);
    ASSERT_NE(toGroup, nullptr);
    EXPECT_EQ(toGroup->getOutputPatcher(), channel->getProcessUnit()->getSendPatcher(0));
    NoticeWatch slotWatch(toGroup);
    NoticeWatch valueWatch(&toGroup->getBusValue());
    FDependencies::instance()->deliverDeferredChanges();
    slotWatch.notices = valueWatch.notices = 0;
    mixer.setMixerFlag(ZYKMixerDevice::kChangedByDriverBus, false);

    group.refreshChannelRouting();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(toGroup->getDestination(), &group);
    EXPECT_STREQ(toGroup->getDisplayName(), "group");
    EXPECT_EQ(slotWatch.notices, 1);
    EXPECT_EQ(valueWatch.notices, 1);
    EXPECT_TRUE(mixer.getMixerFlags() & ZYKMixerDevice::kChangedByDriverBus);
    EXPECT_EQ(toFx->getDestination(), nullptr) << "a slot routed elsewhere is not asked";

    ASSERT_TRUE(channel->routeSlot(0, 0, &fx, false));
    EXPECT_EQ(toGroup->getDestination(), nullptr) << "a new route is read anew";
    ASSERT_TRUE(channel->routeSlot(0, 0, &group, false));

    // A number the send does not reach is not taken.
    toGroup->getBusValue().setValue(fx.getBusUID());
    toGroup->refreshDestination();
    EXPECT_EQ(toGroup->getDestination(), nullptr);
    EXPECT_STREQ(toGroup->getDisplayName(), "");

    // Releasing the bus drops the send and the slot forgets its patcher.
    toGroup->getBusValue().setValueAndSend(0);
    EXPECT_EQ(toGroup->getOutputPatcher(), nullptr);
    toGroup->refreshDestination();
    EXPECT_EQ(toGroup->getDestination(), nullptr);
    channel->routeSlot(0, 1, nullptr, false);
}

TEST(EngineChannelRouting, RefreshReannouncesTheRoutingsThatEndThere)
{
    auto feeding =
        Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Audio 1", "Audio 1", ZYKChannel::kAudio));
    auto groupChannel =
        Orvantide::IPtr<ZYKChannel>::adopt(new ZYKChannel("Group 1", "Group 1", ZYKChannel::kGroup));
    ZykProcessChannel* unit = feeding->createProcessUnit(2);
    unit->configureArrangement(stereo());
    groupChannel->createProcessUnit(0)->configureArrangement(stereo());
    ZykOpBus group("group", ZykOpBus::kGroup);
    group.configureArrangements(stereo(), stereo());
    ZykOpBus fx("fx", ZykOpBus::kEffect);
    fx.configureArrangements(stereo(), stereo());
    groupChannel->setInputBus(&group);
    feeding->addSlot(2);
    feeding->addSlot(2);
    feeding->setOutputBus(&group);
    feeding->routeSlot(2, 0, &fx, true);
    feeding->routeSlot(2, 1, &group, true);
    feeding->connectSideBus(&fx);

    NoticeWatch groupInput(groupChannel->getParameter(IZykMixerChannel::kTagInputBus));
    NoticeWatch output(feeding->getParameter(IZykMixerChannel::kTagOutputBus));
    NoticeWatch fxSlot(feeding->findSlotValue(2, "slot1:outputBus"));
    NoticeWatch groupSlot(feeding->findSlotValue(2, "slot2:outputBus"));
    FDependencies::instance()->deliverDeferredChanges();
    groupInput.notices = output.notices = fxSlot.notices = groupSlot.notices = 0;

    group.refreshChannelRouting();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(groupInput.notices, 1);
    EXPECT_EQ(output.notices, 1);
    EXPECT_EQ(groupSlot.notices, 1);
    EXPECT_EQ(fxSlot.notices, 0);
    EXPECT_EQ(feeding->getOutputBus(), &group) << "a refresh clears nothing";
    EXPECT_EQ(unit->getSendBus(1), &group);
    EXPECT_EQ(feeding->getSideChainSource(), &fx);

    // A channel that takes another input bus detaches the channels routed to the old one.
    groupChannel->setInputBus(nullptr);
    EXPECT_EQ(feeding->getOutputBus(), nullptr);
    EXPECT_EQ(unit->getSendBus(1), nullptr);
    EXPECT_EQ(unit->getSendBus(0), &fx);
    EXPECT_EQ(groupChannel->getParameter(IZykMixerChannel::kTagInputBus)->getValue(), 0);
    feeding->routeSlot(2, 0, nullptr, true);
}

} // namespace engine_channel_test
