#include <string>

#include <gtest/gtest.h>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fuid.h"
#include "studio/devices/tests/devicenodefixtures.h"

TEST_NODE_REGISTRATION

namespace {

const char* const kStrip = "00000000000000000000000000000A01";
const char* const kSlot = "00000000000000000000000000000B02";

TestNode* makeNode(const char* name, const char* identifier)
{
    auto* node = new TestNode(name);
    FUID uid;
    EXPECT_TRUE(uid.fromString(identifier));
    NodeRef<CmUID> id(new CmUID(uid));
    node->removeAllClassIDs();
    node->addClassID(id.node);
    return node;
}

// Mixer
//   Strip0 (strip)  -> Slot0 (slot), Slot1 (slot)
//   Folder          (a plain node without identifiers)
//   Strip1 (strip)  -> Slot0 (slot)
//   Strip2 (strip)
struct Tree {
    NodeRef<TestNode> mixer{new TestNode("Mixer")};
    TestNode* strips[3] = {};
    TestNode* slots[3] = {};

    Tree()
    {
        strips[0] = makeNode("Strip0", kStrip);
        strips[1] = makeNode("Strip1", kStrip);
        strips[2] = makeNode("Strip2", kStrip);
        slots[0] = makeNode("Slot0", kSlot);
        slots[1] = makeNode("Slot1", kSlot);
        slots[2] = makeNode("Slot0", kSlot);
        auto* folder = new TestNode("Folder");
        folder->removeAllClassIDs();
        EXPECT_TRUE(mixer->addChild(strips[0]));
        EXPECT_TRUE(mixer->addChild(folder));
        EXPECT_TRUE(mixer->addChild(strips[1]));
        EXPECT_TRUE(mixer->addChild(strips[2]));
        EXPECT_TRUE(strips[0]->addChild(slots[0]));
        EXPECT_TRUE(strips[0]->addChild(slots[1]));
        EXPECT_TRUE(strips[1]->addChild(slots[2]));
    }
};

std::string item(const char* identifier, int index)
{
    return std::string("[") + identifier + "," + std::to_string(index) + "]";
}

} // namespace

TEST(ClassPath, BuiltPathsLeadBackToTheirNodes)
{
    Tree tree;
    struct Case {
        PDeviceNode* node;
        std::string path;
    };
    const Case cases[] = {
        {tree.strips[0], item(kStrip, 0)},
        {tree.strips[1], item(kStrip, 1)}, // the folder between does not count
        {tree.strips[2], item(kStrip, 2)},
        {tree.slots[1], item(kStrip, 0) + item(kSlot, 1)},
        {tree.slots[2], item(kStrip, 1) + item(kSlot, 0)},
        {tree.mixer.node, ""},
    };
    for (const auto& c : cases) {
        FString path;
        ASSERT_TRUE(c.node->buildClassPath(tree.mixer.node, path));
        EXPECT_EQ(std::string(path.isEmpty() ? "" : path.getText()), c.path);
        FUID found;
        EXPECT_EQ(tree.mixer->findByClassPath(c.path.c_str(), &found), c.node) << c.path;
    }
    FString path;
    TestNode unrelated("Alone");
    EXPECT_FALSE(tree.slots[0]->buildClassPath(&unrelated, path));
}

TEST(ClassPath, LastMatchedIdentifierIsCopiedOut)
{
    Tree tree;
    FUID found;
    ASSERT_EQ(tree.mixer->findByClassPath((item(kStrip, 0) + item(kSlot, 1)).c_str(), &found), tree.slots[1]);
    FUID expected;
    ASSERT_TRUE(expected.fromString(kSlot));
    EXPECT_TRUE(found == expected);
}

TEST(ClassPath, MalformedOrUnmatchedPathsFindNothing)
{
    Tree tree;
    const std::string cases[] = {
        item(kStrip, 5),                                    // three strips only
        std::string("[") + kStrip + ",00001]",               // five digits
        std::string("[") + kStrip + ",]",                    // no digits
        std::string("[") + kStrip + ",1",                    // not closed
        std::string("[") + kStrip + ";1]",                   // neither ',' nor ']'
        "[0000000000000000000000000000XXXX,0]",              // no identifier
        "[0000]",                                            // too short
        "Strip0",                                            // no bracket
        item("00000000000000000000000000000C03", 0),         // nobody carries it
        std::string("[") + kStrip + "]",                     // the mixer itself does not carry it
    };
    for (const auto& path : cases)
        EXPECT_EQ(tree.mixer->findByClassPath(path.c_str(), nullptr), nullptr) << path;
}

TEST(ClassPath, SelfItemsAndTagEnds)
{
    Tree tree;
    const std::string strip0Self = item(kStrip, 0) + "[" + kStrip + "]" + item(kSlot, 0);
    EXPECT_EQ(tree.mixer->findByClassPath(strip0Self.c_str(), nullptr), tree.slots[0]);
    EXPECT_EQ(tree.mixer->findByClassPath((item(kStrip, 2) + "[Tag:10]").c_str(), nullptr), tree.strips[2]);
    EXPECT_EQ(tree.mixer->findByClassPath("[Tag:10]", nullptr), tree.mixer.node);
    EXPECT_EQ(tree.mixer->findByClassPath("", nullptr), tree.mixer.node);
}

TEST(ClassPath, FindValueFollowsPathsTagsAndNames)
{
    Tree tree;
    EXPECT_EQ(tree.mixer->findValue((item(kStrip, 1) + "[Tag:10]").c_str()), &tree.strips[1]->m_level);
    EXPECT_EQ(tree.mixer->findValue((item(kStrip, 0) + item(kSlot, 1) + "note").c_str()), &tree.slots[1]->m_note);
    EXPECT_EQ(tree.mixer->findValue((item(kStrip, 7) + "note").c_str()), nullptr);
    EXPECT_EQ(tree.mixer->findValue("[Tag:11]"), &tree.mixer->m_note);
    EXPECT_EQ(tree.mixer->findValue("[Tag:-1]"), nullptr);    // falls through to the keys
    EXPECT_EQ(tree.mixer->findValue("[Tag:12]"), nullptr);    // no such tag
    EXPECT_EQ(tree.mixer->findValue("[Tag:x"), nullptr);
    EXPECT_EQ(tree.mixer->findValue("mute"), &tree.mixer->m_mute);
    EXPECT_EQ(tree.mixer->findValue("deviceName"), &tree.mixer->getDeviceNameValue());
    EXPECT_EQ(tree.mixer->findValue("writeEnable"), tree.mixer->getWriteEnableValue());
    EXPECT_EQ(tree.mixer->findValue("readEnable")->getTag(), PDeviceNode::kTagAutomationRead);
    EXPECT_EQ(tree.mixer->findValue("preset"), nullptr);
    EXPECT_EQ(tree.mixer->findValue(nullptr), nullptr);
}

// --- automation switches

namespace {

// A channel (automation owner) with a plug-in slot (automation owner of its own) and an insert.
struct Channel {
    NodeRef<TestNode> channel{new TestNode("Channel")};
    TestNode* slot = new TestNode("Slot");
    TestNode* insert = new TestNode("Insert");
    TestNode* slotParam = new TestNode("SlotParam");

    Channel()
    {
        channel->changeFlags(PDeviceNode::kAutomationOwner, true);
        slot->changeFlags(PDeviceNode::kAutomationOwner, true);
        EXPECT_TRUE(channel->addChild(slot));
        EXPECT_TRUE(channel->addChild(insert));
        EXPECT_TRUE(slot->addChild(slotParam));
    }
};

struct Context : IAutomationContext {
    bool recording = false;
    bool isRecording() const override { return recording; }
    double getPosition() const override { return 0.0; }
};

int32_t s_createRequests = 0;
PDeviceNode* s_requestedFor = nullptr;
FakeAutomation* s_created = nullptr;

int32_t fakeApplication(FMessage& message)
{
    if (!message.hasName("CreateAutomation"))
        return 0;
    ++s_createRequests;
    s_requestedFor = castTo<PDeviceNode>(message.getObjectArg("DeviceNode"));
    if (s_created && s_requestedFor) {
        for (PDeviceNode* node = s_requestedFor; node; node = castTo<PDeviceNode>(node->getParent())) {
            if (node->hasFlag(PDeviceNode::kAutomationOwner)) {
                node->setDeviceAutomation(s_created);
                break;
            }
        }
    }
    return 1;
}

struct ApplicationScope {
    explicit ApplicationScope(FakeAutomation* created)
    {
        s_createRequests = 0;
        s_requestedFor = nullptr;
        s_created = created;
        PDeviceNode::setApplicationMessageHandler(fakeApplication);
    }
    ~ApplicationScope() { PDeviceNode::setApplicationMessageHandler(nullptr); }
};

} // namespace

TEST(AutomationSwitches, KeepOwnersDecidesWhoFollows)
{
    struct Case {
        bool keepOwners;
        bool slotFollows;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Channel ch;
        FakeAutomation automation;
        ch.channel->setDeviceAutomation(&automation);
        ch.channel->setAutomationWrite(true, c.keepOwners);
        EXPECT_TRUE(ch.channel->isAutomationWriteOn());
        EXPECT_TRUE(ch.insert->isAutomationWriteOn());
        EXPECT_EQ(ch.slot->isAutomationWriteOn(), c.slotFollows);
        EXPECT_EQ(ch.slotParam->isAutomationWriteOn(), c.slotFollows);
        ASSERT_EQ(automation.m_write.size(), 1u);
        EXPECT_TRUE(automation.m_write[0]);
        ch.channel->setAutomationRead(true, c.keepOwners);
        EXPECT_EQ(ch.slot->isAutomationReadOn(), c.slotFollows);
        ch.channel->setDeviceAutomation(nullptr);
    }
}

TEST(AutomationSwitches, SwitchOnASlotSwitchesItsWholeChannel)
{
    Channel ch;
    ch.slot->changeFlags(PDeviceNode::kAutomationOwner, false); // a slot inside the channel
    FakeAutomation automation;
    ch.channel->setDeviceAutomation(&automation);
    ApplicationScope application(nullptr);

    UValue* write = ch.slotParam->getWriteEnableValue();
    write->getInterface()->setValue(1); // as a control would
    EXPECT_EQ(s_requestedFor, ch.slotParam); // the node has no track of its own: the application is asked
    EXPECT_TRUE(ch.channel->isAutomationWriteOn());
    EXPECT_TRUE(ch.insert->isAutomationWriteOn());
    EXPECT_TRUE(ch.slot->isAutomationWriteOn());

    UValue* read = ch.insert->getReadEnableValue();
    read->getInterface()->setValue(1);
    EXPECT_TRUE(ch.channel->isAutomationReadOn());
    EXPECT_TRUE(ch.slotParam->isAutomationReadOn());
    ch.channel->setDeviceAutomation(nullptr);
    EXPECT_FALSE(ch.channel->isAutomationReadOn());
    EXPECT_FALSE(ch.slotParam->isAutomationWriteOn());
}

TEST(AutomationSwitches, WriteWithoutATrackAsksForOneOrFallsBack)
{
    {
        Channel ch;
        ApplicationScope application(nullptr); // the application makes none
        ch.insert->getWriteEnableValue()->getInterface()->setValue(1);
        EXPECT_EQ(s_createRequests, 1);
        EXPECT_EQ(s_requestedFor, ch.insert);
        EXPECT_FALSE(ch.insert->isAutomationWriteOn());
        EXPECT_FALSE(ch.channel->isAutomationWriteOn());
    }
    {
        Channel ch;
        FakeAutomation automation;
        ApplicationScope application(&automation); // the application attaches a track to the owner
        ch.insert->getWriteEnableValue()->getInterface()->setValue(1);
        EXPECT_EQ(s_createRequests, 1);
        EXPECT_TRUE(ch.channel->isAutomationWriteOn());
        EXPECT_TRUE(ch.insert->isAutomationWriteOn());
        ch.channel->setDeviceAutomation(nullptr);
    }
    {
        // Read never asks for a track.
        Channel ch;
        ApplicationScope application(nullptr);
        ch.insert->getReadEnableValue()->getInterface()->setValue(1);
        EXPECT_EQ(s_createRequests, 0);
        EXPECT_FALSE(ch.insert->isAutomationReadOn());
    }
    {
        // No automation owner above: the switch is left as it is.
        NodeRef lone(new TestNode("Lone"));
        ApplicationScope application(nullptr);
        lone->getWriteEnableValue()->getInterface()->setValue(1);
        EXPECT_TRUE(lone->isAutomationWriteOn());
    }
}

TEST(AutomationSwitches, ChangesAreRecordedOnlyWhileRecording)
{
    Channel ch;
    FakeAutomation automation;
    Context context;
    UValue* level = ch.channel->getParameter(10);
    EXPECT_TRUE(ch.channel->writeAutomationAt(&context, level)); // no track: the node takes it
    ch.channel->setDeviceAutomation(&automation);
    EXPECT_TRUE(ch.channel->writeAutomationAt(&context, level));
    EXPECT_TRUE(automation.m_recorded.empty());
    context.recording = true;
    EXPECT_TRUE(ch.channel->writeAutomationAt(&context, level));
    ASSERT_EQ(automation.m_recorded.size(), 1u);
    EXPECT_EQ(automation.m_recorded[0].value, level);
    EXPECT_EQ(automation.m_recorded[0].node, ch.channel.node);
    EXPECT_TRUE(ch.channel->writeAutomationAt(nullptr, level));
    EXPECT_EQ(automation.m_recorded.size(), 1u);
    ch.channel->setDeviceAutomation(nullptr);
}

namespace {

class Dependent : public CmObject {
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == UValue::kMessageChanged)
            ++m_changes;
    }
    int32_t m_changes = 0;
};

} // namespace

TEST(AutomationSwitches, AutomationValuesAnnounceOnlyVisibleChanges)
{
    NodeRef node(new TestNode("Node"));
    UValue* level = node->getParameter(10);
    level->setValue(5);
    level->setFlagBit12(true); // announce at once, so the count is exact
    Dependent dependent;
    level->addDependent(&dependent);

    node->setParameterFromAutomation(10, 0.52f); // still shows 5
    EXPECT_EQ(level->getValue(), 5);
    EXPECT_EQ(dependent.m_changes, 0);
    node->setParameterFromAutomation(10, 0.8f);
    EXPECT_EQ(level->getValue(), 8);
    EXPECT_EQ(dependent.m_changes, 1);

    level->setEditingFlag(true); // the user holds it
    node->setParameterFromAutomation(10, 0.1f);
    EXPECT_EQ(level->getValue(), 8);
    level->setEditingFlag(false);
    level->setEnabled(false);
    node->setParameterFromAutomation(10, 0.1f);
    EXPECT_EQ(level->getValue(), 8);
    node->setParameterFromAutomation(99, 0.1f); // no such parameter: nothing
    level->removeDependent(&dependent);
}
