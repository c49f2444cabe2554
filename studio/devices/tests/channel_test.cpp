#include <gtest/gtest.h>

#include <string>

#include "studio/devices/pchannel.h"
#include "studio/studio/psolomanager.h"

namespace channel_test {

namespace {

// A channel class as the mixers make them: it mutes its own signal and keeps no copy of its own.
class TestChannel : public PChannel {
public:
    using PChannel::PChannel;
    TestChannel(const TestChannel&) = default;

    bool applyMute(bool on) override
    {
        m_signalMuted = on;
        return on;
    }

    bool m_signalMuted = false;
};

TEST(Channel, ConstructorsNameTheNode)
{
    struct Case {
        const char* name;
        const char* display;
        const char* wantName;
        const char* wantDisplay;
    };
    const Case cases[] = {
        {nullptr, nullptr, "NoID", "Noname"}, // the default constructor
        {"Audio 1", "Vocals", "Audio 1", "Vocals"},
    };
    for (const Case& c : cases) {
        TestChannel* channel = c.name ? new TestChannel(c.name, c.display, nullptr) : new TestChannel;
        EXPECT_TRUE(channel->getName() == c.wantName) << c.wantName;
        EXPECT_TRUE(channel->getDeviceName() == c.wantDisplay) << c.wantDisplay;
        EXPECT_EQ(channel->getParent(), nullptr);
        channel->release();
    }
}

TEST(Channel, IsAChannelNodeWithoutACopyOfItsOwn)
{
    TestChannel* channel = new TestChannel("Audio 1", "Vocals", nullptr);
    CmObject* object = channel;
    EXPECT_STREQ(channel->getClassName(), "PChannel");
    EXPECT_TRUE(channel->isA("PChannel"));
    EXPECT_TRUE(channel->isA("PDeviceNode"));
    EXPECT_EQ(castTo<PChannel>(object), channel);
    EXPECT_EQ(channel->clone(), nullptr) << "only concrete channel classes make copies";
    EXPECT_EQ(channel->getArrangement(), nullptr);
    channel->release();
}

TEST(Channel, SolosAndMutesThroughTheManager)
{
    PSoloManager manager;
    TestChannel* input = new TestChannel("In", nullptr, nullptr);
    TestChannel* bus = new TestChannel("Bus", nullptr, nullptr);
    TestChannel* other = new TestChannel("Other", nullptr, nullptr);
    bus->addSource(input);
    for (TestChannel* c : {input, bus, other})
        manager.registerChannel(c);

    ASSERT_TRUE(manager.setSolo(input, true));
    EXPECT_TRUE(bus->isSoloed());
    EXPECT_TRUE(other->m_signalMuted);
    EXPECT_FALSE(bus->m_signalMuted);

    // The soloed channel goes away without unregistering: its solo goes with it.
    input->release();
    EXPECT_FALSE(manager.isSoloActive());
    EXPECT_FALSE(other->m_signalMuted);
    EXPECT_TRUE(bus->getSources().empty());
    bus->release();
    other->release();
    EXPECT_FALSE(manager.isKnown(other));
}

TEST(Channel, CopyKeepsNamesAndSoloStateButNoRouting)
{
    TestChannel* input = new TestChannel("In", nullptr, nullptr);
    TestChannel* original = new TestChannel("Audio 1", "Vocals", nullptr);
    original->addSource(input);
    original->setMuteBit(true);
    original->setSoloDefeatBit(true);
    TestChannel* copy = new TestChannel(*original);
    EXPECT_TRUE(copy->getDeviceName() == "Vocals");
    EXPECT_EQ(copy->getSoloState(), original->getSoloState());
    EXPECT_TRUE(copy->getSources().empty());
    EXPECT_EQ(input->getDestinations().size(), 1u);
    for (TestChannel* c : {copy, original, input})
        c->release();
}

} // namespace

}  // namespace channel_test
