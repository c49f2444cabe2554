#include "studio/mixer/pmixerdevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/value/uintvalue.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/mixer/pmixergroup.h"
#include "studio/mixer/pmixergrouplist.h"
#include "studio/studio/psolomanager.h"

namespace mixer_test {

using Orvantide::IPtr;

namespace {

class MixerTestChannel : public PMixerChannel {
    CM_DECLARE_CLASS(MixerTestChannel, PMixerChannel)
public:
    MixerTestChannel(const char* name, int32_t order) : PMixerChannel(name, name, nullptr, order) {}
    bool applyMute(bool on) override { return on; }
};

// A controller with one value, retained and released by count.
class CountedController : public IController {
public:
    UValue* findValue(const char* name) override { return std::string(name) == "gain" ? &m_value : nullptr; }
    void retain() override { ++m_references; }
    void releaseController() override { --m_references; }
    int32_t m_references = 1;
    UValue m_value;
};

class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < 6; ++i)
            m_channels.push_back(add(i));
    }
    void TearDown() override { PMixerChannel::setProgramSelectionMode(1); }

    MixerTestChannel* add(int32_t order)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "Ch%d", order);
        auto* channel = new MixerTestChannel(name, order);
        EXPECT_TRUE(m_device->addChannel(channel));
        return channel;
    }
    std::set<int32_t> selected() const
    {
        std::set<int32_t> result;
        for (int32_t i = 0; i < m_device->getChannelCount(); ++i) {
            if (m_device->getMixerChannel(i)->isSelected())
                result.insert(i);
        }
        return result;
    }

    IPtr<PMixerDevice> m_device = IPtr<PMixerDevice>::adopt(new PMixerDevice("Mixer"));
    std::vector<MixerTestChannel*> m_channels;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(MixerTestChannel)

TEST_F(Mixer, SelectsChannelsBySingleRangeAndToggleClicks)
{
    struct Case {
        const char* what;
        std::set<int32_t> before;
        int32_t clicked;
        bool select;
        int32_t mode;
        std::set<int32_t> after;
    };
    const Case cases[] = {
        {"range up from the anchor", {1}, 4, true, 2, {1, 2, 3, 4}},
        {"range down to the anchor", {3}, 0, true, 2, {0, 1, 2, 3}},
        {"range without anchor", {}, 3, true, 2, {3}},
        {"range deselects", {1, 2, 3}, 2, false, 2, {1, 3}},
        {"single", {1, 3}, 5, true, 1, {5}},
        {"single ignores select", {1, 3}, 2, false, 1, {2}},
        {"toggle on", {2}, 4, true, 3, {2, 4}},
        {"toggle off", {2, 4}, 2, false, 3, {4}},
    };
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 6; ++i)
            m_channels[i]->setSelected(c.before.count(i) != 0);
        m_device->selectChannel(m_channels[c.clicked], c.select, c.mode);
        EXPECT_EQ(selected(), c.after) << c.what;
        if (c.select) {
            EXPECT_EQ(m_device->getChannelSelector().getValue(), c.clicked) << c.what;
        }
    }
    m_device->selectChannel(nullptr, true, 1);
    EXPECT_EQ(selected(), (std::set<int32_t>{4})) << "no channel, no change";
}

TEST_F(Mixer, RangeUsesTheMixerIndexWhenAChannelHasOne)
{
    // Shown in reverse: the mixer index puts channel 5 first.
    for (int32_t i = 0; i < 6; ++i) {
        m_channels[i]->getMixerIndexValue().setValue(6 - i);
        EXPECT_TRUE(m_channels[i]->getMixerIndexValue().isEnabled());
    }
    m_channels[5]->setSelected(true);
    m_device->selectChannel(m_channels[2], true, 2);
    EXPECT_EQ(selected(), (std::set<int32_t>{2, 3, 4, 5}));
    m_channels[0]->getMixerIndexValue().setValue(0);
    EXPECT_FALSE(m_channels[0]->getMixerIndexValue().isEnabled());
}

TEST_F(Mixer, PendingModeComesFromTheModifiersOfTheClick)
{
    struct Case { int32_t modifiers; std::set<int32_t> after; };
    const Case cases[] = {
        {1, {1, 2, 3}}, // Shift: range
        {4, {1, 3}},    // Ctrl: toggle
        {5, {1, 2, 3}}, // Shift wins over Ctrl
        {0, {3}},       // plain click
        {2, {3}},       // Alt alone: single
    };
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 6; ++i)
            m_channels[i]->setSelected(i == 1);
        m_channels[3]->setClickModifiers(&m_channels[3]->getSelectedValue(), c.modifiers);
        m_device->selectChannel(m_channels[3], true, 0);
        EXPECT_EQ(selected(), c.after) << "modifiers " << c.modifiers;
        EXPECT_EQ(m_device->getSelectionMode(), 0) << "the pending mode is used once";
    }
    m_channels[0]->resetSelectionMode();
    EXPECT_EQ(m_device->getSelectionMode(), 1);
}

TEST_F(Mixer, SoloModeComesFromTheModifiersOfTheClick)
{
    UValue solo;
    solo.setTag(PDeviceNode::kTagSolo);
    struct Case { int32_t modifiers; int32_t mode; };
    for (const Case c : {Case{4, 2}, Case{6, 2}, Case{2, 3}, Case{1, 1}, Case{0, 1}}) {
        m_channels[0]->setClickModifiers(&solo, c.modifiers);
        EXPECT_EQ(static_cast<int32_t>(PSoloManager::instance().getSoloMode()), c.mode) << "modifiers " << c.modifiers;
    }
}

TEST_F(Mixer, KeepsChannelsInTheOrderOfTheirIndexes)
{
    EXPECT_FALSE(m_device->isOrderChanged());
    m_channels[4]->setOrderIndex(1);
    m_channels[4]->setOrderIndex(1);
    EXPECT_TRUE(m_device->isOrderChanged());
    EXPECT_TRUE(m_device->sortChannels());
    EXPECT_FALSE(m_device->isOrderChanged());
    const MixerTestChannel* expected[] = {m_channels[0], m_channels[4], m_channels[1], m_channels[2], m_channels[3],
                                          m_channels[5]};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(m_device->getMixerChannel(i), expected[i]) << i;
    EXPECT_FALSE(m_device->sortChannels()) << "nothing left to move";

    auto* late = new MixerTestChannel("Late", 2);
    ASSERT_TRUE(m_device->insertChannelSorted(late));
    EXPECT_EQ(m_device->findChannel(late), 3) << "before the first channel not below it";
    auto* last = new MixerTestChannel("Last", 99);
    ASSERT_TRUE(m_device->insertChannelSorted(last));
    EXPECT_EQ(m_device->findChannel(last), 7);
}

TEST_F(Mixer, SelectorFollowsTheChannelCount)
{
    PDeviceChannelValue& selector = m_device->getChannelSelector();
    EXPECT_EQ(selector.getMax(), 5);
    selector.setValue(9);
    EXPECT_EQ(selector.getValue(), 5);
    Orvantide::String text;
    selector.toString(text);
    EXPECT_STREQ(text.getText(), "Ch5");
    EXPECT_EQ(m_device->getParameter(PMixerDevice::kTagSelector), &selector);
    EXPECT_EQ(m_device->findValue("selected"), &selector);

    IPtr<PMixerDevice> empty = IPtr<PMixerDevice>::adopt(new PMixerDevice);
    EXPECT_EQ(empty->getChannelSelector().getMax(), 0);
    PDeviceChannelValue loose;
    EXPECT_EQ(loose.getMax(), 0);
}

TEST_F(Mixer, SelectorMovesPostAChangeOfSelection)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    m_device->getChannelSelector().setValue(4);
    m_device->getChannelSelector().sendChange();
    messenger->dispatchPosted();
    EXPECT_EQ(selected(), (std::set<int32_t>{4}));
}

TEST_F(Mixer, SwitchesAndIndicatorsAreFoundByNameAndTag)
{
    struct Case { const char* name; int32_t tag; };
    const Case cases[] = {
        {"copy", 8196}, {"paste", 8197}, {"init", 8198}, {"meterFast", 8200}, {"meterHold", 8201},
        {"meterHoldMode", 8202}, {"soloDisplay", 8194}, {"muteDisplay", 8195},
    };
    for (const auto& c : cases) {
        UValue* value = m_device->findValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value, m_device->getParameter(c.tag)) << c.name;
    }
    EXPECT_EQ(m_device->getParameter(8199), m_device->getParameter(8198));
    EXPECT_EQ(m_device->getParameter(8196)->getTarget(), m_device.get());
    EXPECT_EQ(m_device->getParameter(8194), &PSoloManager::instance().getSoloIndicator());
}

TEST_F(Mixer, AutomationSwitchesActOnEveryChannel)
{
    EXPECT_FALSE(m_device->isAutomationWriteOn());
    m_channels[2]->getWriteEnableValue()->setValue(1);
    EXPECT_TRUE(m_device->isAutomationWriteOn());
    m_device->setAutomationRead(true, false);
    for (auto* channel : m_channels)
        EXPECT_TRUE(channel->isAutomationReadOn()) << channel->getName().getText();
    EXPECT_TRUE(m_device->isAutomationReadOn());
    m_device->setAutomationWrite(false, false);
    EXPECT_FALSE(m_device->isAutomationWriteOn());
}

TEST(MixerChannel, GroupNumberFollowsTheGroupName)
{
    MixerTestChannel channel("A", 0);
    struct Case { const char* name; int32_t number; };
    for (const Case c : {Case{"Group", 1}, Case{"Group 3", 4}, Case{"Drums", 1}, Case{"Group 99", 63}}) {
        PMixerGroupList::setChannelGroup(&channel, c.name);
        EXPECT_EQ(channel.getGroupNumberValue().getValue(), c.number) << c.name;
        EXPECT_STREQ(channel.getGroupName().getText(), c.name);
        EXPECT_EQ(channel.findValue("usedInGroup"), &channel.getGroupNumberValue());
    }
    PMixerGroupList::setChannelGroup(&channel, "");
    EXPECT_EQ(channel.getGroupNumberValue().getValue(), 0);
    EXPECT_EQ(channel.getGroup(), nullptr);
    EXPECT_EQ(PMixerGroupList::count(), 0);
}

TEST(MixerChannel, NamesTheChannelControls)
{
    struct Case { int32_t tag; const char* name; };
    const Case cases[] = {
        {1024, "name"}, {1028, "solo"}, {1031, "insert"}, {4000, "selected"}, {4012, "peak"}, {4013, "write"},
        {4025, "timeFormat"}, {4026, "tempo"}, {4037, "usePreRollusePostRoll"}, {4038, ""}, {1023, ""},
        {1032, ""}, {3999, ""}, {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(PMixerChannel::channelControlName(c.tag), c.name) << c.tag;
}

TEST(MixerChannel, KeepsTheFirstSubController)
{
    IPtr<PMixerDevice> device = IPtr<PMixerDevice>::adopt(new PMixerDevice("Mixer"));
    auto* channel = new MixerTestChannel("A", 0);
    ASSERT_TRUE(device->addChannel(channel));
    CountedController first;
    CountedController second;
    EXPECT_FALSE(channel->checkCondition("hasQOZController"));
    EXPECT_EQ(channel->addSubController(&first), 0);
    EXPECT_EQ(channel->addSubController(&second), 1);
    EXPECT_EQ(channel->getSubController(), &first);
    EXPECT_EQ(first.m_references, 2);
    EXPECT_EQ(second.m_references, 1);
    EXPECT_TRUE(channel->checkCondition("hasQOZController"));
    EXPECT_EQ(channel->findValue("qozcontroller:gain"), &first.m_value);
    EXPECT_EQ(channel->findValue("qozcontroller/gain"), &first.m_value);
    EXPECT_EQ(channel->findValue("track:gain"), nullptr);
    EXPECT_EQ(channel->removeSubController(), 0);
    EXPECT_EQ(channel->removeSubController(), 1);
    EXPECT_EQ(first.m_references, 1);
    FMessenger::instance()->dispatchPosted();
}

TEST(MixerChannel, AsksTheExtraControllerFirst)
{
    MixerTestChannel channel("A", 0);
    CountedController extra;
    channel.onChannelChange(&extra);
    EXPECT_EQ(extra.m_references, 2);
    EXPECT_EQ(channel.findValue("gain"), &extra.m_value);
    EXPECT_EQ(channel.findValue("mixerIndex"), &channel.getMixerIndexValue());
    EXPECT_EQ(channel.findValue("automationDiff"), &channel.getAutomationDiffValue());
    channel.onChannelChange(nullptr);
    EXPECT_EQ(extra.m_references, 1);
    EXPECT_EQ(channel.findValue("gain"), nullptr);
    UValue* name = channel.getParameter(PDeviceNode::kTagName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTarget(), &channel);
    for (int32_t tag : {PDeviceNode::kTagAutomationWrite, PDeviceNode::kTagAutomationRead}) {
        UValue* value = channel.getParameter(tag);
        ASSERT_NE(value, nullptr) << tag;
        EXPECT_EQ(value->getTarget(), &channel) << tag;
        EXPECT_EQ(value->getTag(), tag);
    }
    EXPECT_EQ(channel.getParameter(PDeviceNode::kTagAutomationWrite), channel.getWriteEnableValue());
}

namespace {

// A channel's open settings view: counts the refreshes it is sent and hears of the channel's end.
class SettingsView : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        if (message.getName().compare("updateView") == 0)
            ++refreshes;
        return 1;
    }
    void update(CmObject* sender, int32_t message) override
    {
        if (message == UValue::kMessageDestroyed)
            gone = sender;
    }
    int32_t refreshes = 0;
    CmObject* gone = nullptr;
};

} // namespace

TEST(MixerChannel, SettingsViewsRefreshWhenSubControllersComeAndGo)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    IPtr<PMixerDevice> device = IPtr<PMixerDevice>::adopt(new PMixerDevice("Mixer"));
    auto* channel = new MixerTestChannel("A", 0);
    ASSERT_TRUE(device->addChannel(channel));
    auto* other = new MixerTestChannel("B", 1);
    ASSERT_TRUE(device->addChannel(other));
    IPtr<SettingsView> view = IPtr<SettingsView>::adopt(new SettingsView);
    IPtr<SettingsView> otherView = IPtr<SettingsView>::adopt(new SettingsView);
    channel->setSettingsView(view.get());
    other->setSettingsView(otherView.get());
    messenger->dispatchPosted();

    CountedController controller;
    EXPECT_EQ(channel->addSubController(&controller), 0);
    messenger->dispatchPosted(); // the device hears of it, then posts to the views
    messenger->dispatchPosted();
    EXPECT_EQ(view->refreshes, 1);
    EXPECT_EQ(otherView->refreshes, 1) << "every open settings view of the mixer";
    EXPECT_EQ(channel->removeSubController(), 0);
    messenger->dispatchPosted();
    messenger->dispatchPosted();
    EXPECT_EQ(view->refreshes, 2);

    other->clearSettingsView();
    ASSERT_TRUE(device->removeChannel(other));
    EXPECT_EQ(otherView->gone, nullptr) << "a cleared view is not told";
    ASSERT_TRUE(device->removeChannel(channel));
    EXPECT_EQ(view->gone, channel) << "the view hears of the channel's end";
    messenger->dispatchPosted();
}

}  // namespace mixer_test
