#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/cmuid.h"
#include "studio/devices/tests/devicenodefixtures.h"

namespace devicenode_test {


namespace {

// Counts the notices an object hears from what it observes.
class Listener : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        m_senders.push_back(sender);
        m_messages.push_back(message);
    }
    std::vector<CmObject*> m_senders;
    std::vector<int32_t> m_messages;
};

// A plain FNode child: counted by the tree, but no device node.
FNode* plainChild(const char* name)
{
    return new FNode(name, nullptr);
}

} // namespace

// --- names

TEST(DeviceNode, DisplayNameFollowsConstruction)
{
    struct Case {
        const char* name;
        const char* display;
        const char* expected;
    };
    const Case cases[] = {
        {"Mixer", nullptr, "Mixer"},       // no display name: the (untranslated) node name
        {"Mixer", "Main Mix", "Main Mix"}, // a given display name wins
        {nullptr, nullptr, ""},            // no name at all
    };
    for (const auto& c : cases) {
        NodeRef node(new TestNode(c.name, c.display));
        EXPECT_STREQ(node->getDeviceNameValue().getText().isEmpty() ? "" : node->getDeviceNameValue().getText().getText(),
                     c.expected)
            << (c.name ? c.name : "(null)");
        EXPECT_STREQ(node->getDeviceInterface()->getDeviceName(), c.expected);
    }
}

TEST(DeviceNode, SettingTheNameBindsItsValueOnce)
{
    NodeRef node(new TestNode("Node"));
    EXPECT_EQ(node->getDeviceNameValue().getTarget(), nullptr);
    node->setDeviceName("Renamed");
    EXPECT_EQ(node->getDeviceNameValue().getTarget(), node.node);
    EXPECT_EQ(node->getDeviceNameValue().getTag(), PDeviceNode::kTagName);
    EXPECT_TRUE(node->getDeviceName() == "Renamed");
}

TEST(DeviceNode, FindChildTriesNodeNamesThenDisplayNames)
{
    NodeRef root(new TestNode("Root"));
    auto* first = new TestNode("Alpha", "Beta");
    ASSERT_TRUE(root->addChild(first));
    auto* second = new TestNode("Beta", "Other");
    ASSERT_TRUE(root->addChild(second));
    EXPECT_EQ(root->findChild("Beta"), second); // a node name beats an earlier display name
    EXPECT_EQ(root->findChild("Other"), second);
    EXPECT_EQ(root->findChild("Alpha"), first);
    EXPECT_EQ(root->findChild("Nobody"), nullptr);
    EXPECT_EQ(root->findChild(nullptr), nullptr);
}

TEST(DeviceNode, DisplayPathJoinsDisplayNamesFromTheTop)
{
    NodeRef root(new TestNode("Root", "Studio"));
    auto* device = new TestNode("Dev", "Synth");
    ASSERT_TRUE(root->addChild(device));
    auto* channel = new TestNode("Ch", "Channel 1");
    ASSERT_TRUE(device->addChild(channel));
    FString path;
    EXPECT_TRUE(channel->getDisplayPath(path));
    EXPECT_TRUE(path == "Studio - Synth - Channel 1") << path.getText();
    EXPECT_TRUE(root->getDisplayPath(path));
    EXPECT_TRUE(path == "Studio");
}

// --- parameters

TEST(DeviceNode, ParameterTableAnswersEveryQuery)
{
    NodeRef node(new TestNode("Node"));
    struct Case {
        int32_t query;
        int32_t tagOrIndex;
        const char* key;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {PDeviceNode::kQueryCount, 0, nullptr, 3, nullptr},
        {PDeviceNode::kQueryTag, 0, nullptr, 10, nullptr},
        {PDeviceNode::kQueryTag, 2, nullptr, PDeviceNode::kTagMute, nullptr},
        {PDeviceNode::kQueryTag, 3, nullptr, -1, nullptr},   // at the end
        {PDeviceNode::kQueryTag, -1, nullptr, -1, nullptr},  // before the start
        {PDeviceNode::kQueryKey, 11, nullptr, 0, "note"},
        {PDeviceNode::kQueryName, 10, nullptr, 0, "Level"},
        {PDeviceNode::kQueryName, 11, nullptr, 0, "note"},     // no display name: the key
        {PDeviceNode::kQueryShortName, 10, nullptr, 0, "Lvl"},
        {PDeviceNode::kQueryShortName, PDeviceNode::kTagMute, nullptr, 0, "Mute"}, // falls to the display name
        {PDeviceNode::kQueryShortName, 11, nullptr, 0, "note"}, // then to the key
        {PDeviceNode::kQueryFlagA, 10, nullptr, 1, nullptr},
        {PDeviceNode::kQueryFlagA, 11, nullptr, 0, nullptr},
        {PDeviceNode::kQueryFlagB, 11, nullptr, 1, nullptr},
        {PDeviceNode::kQueryName, 99, nullptr, 0, nullptr},    // unknown tag
    };
    for (const auto& c : cases) {
        const PParamAnswer answer = node->parameterQuery(c.query, c.tagOrIndex, c.key);
        EXPECT_EQ(answer.number, c.number) << "query " << c.query << " at " << c.tagOrIndex;
        if (c.text)
            EXPECT_STREQ(answer.text, c.text) << "query " << c.query << " at " << c.tagOrIndex;
        else
            EXPECT_EQ(answer.text, nullptr) << "query " << c.query << " at " << c.tagOrIndex;
    }
}

TEST(DeviceNode, HandedOutValuesAreBoundAndFlagged)
{
    NodeRef node(new TestNode("Node"));
    UValue* level = node->getParameter(10);
    ASSERT_EQ(level, &node->m_level);
    EXPECT_EQ(level->getTarget(), node.node);
    EXPECT_EQ(level->getTag(), 10);
    EXPECT_TRUE(level->getFlagBit13());
    EXPECT_EQ(level->getFlags() & UValue::kOption2, 0u);

    UValue* note = node->parameterQuery(PDeviceNode::kQueryValueByKey, 0, "note").value;
    ASSERT_EQ(note, &node->m_note);
    EXPECT_EQ(note->getTag(), 11);
    EXPECT_NE(note->getFlags() & UValue::kOption2, 0u);
    EXPECT_FALSE(note->getFlagBit13());

    EXPECT_EQ(node->parameterQuery(PDeviceNode::kQueryValueByKey, 0, "Note").value, nullptr); // case matters
    EXPECT_EQ(node->getParameter(12), nullptr);
}

TEST(DeviceNode, ParameterHelpersFollowTheQueries)
{
    NodeRef node(new TestNode("Node"));
    EXPECT_TRUE(node->hasParameter(10));
    EXPECT_FALSE(node->hasParameter(11)); // no flag A
    int32_t tag = 0;
    EXPECT_TRUE(node->findParameterByIndex(0, tag));
    EXPECT_EQ(tag, 10);
    EXPECT_FALSE(node->findParameterByIndex(1, tag)); // exists, but not automatable
    EXPECT_FALSE(node->findParameterByIndex(3, tag));
    EXPECT_EQ(tag, -1);

    node->setParameterInt(10, 7);
    EXPECT_EQ(node->getParameterInt(10), 7);
    node->setParameterInt(10, 70); // clamped by the value
    EXPECT_EQ(node->getParameterInt(10), 10);
    EXPECT_EQ(node->getParameterInt(55), 0);

    FString text;
    EXPECT_TRUE(node->getParameterNameByIndex(2, text));
    EXPECT_TRUE(text == "Mute");
    EXPECT_TRUE(node->getParameterShortName(10, text, 2));
    EXPECT_TRUE(text == "Lv");
    EXPECT_FALSE(node->getParameterName(99, text));
}

TEST(DeviceNode, ParameterKeysOfTheSharedTags)
{
    NodeRef plain(new TestNode("Plain"));
    NodeRef owner(new TestNode("Owner"));
    owner->changeFlags(PDeviceNode::kAutomationOwner, true);
    struct Case {
        int32_t tag;
        const char* plainKey;
        const char* ownerKey;
    };
    const Case cases[] = {
        {PDeviceNode::kTagVolume, nullptr, "volume"},
        {PDeviceNode::kTagPan, "pan", "pan"},
        {PDeviceNode::kTagPanAndVolume, "pan", "pan"},
        {PDeviceNode::kTagMute, "mute", "mute"},
        {PDeviceNode::kTagSolo, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* a = plain->getParameterKey(c.tag);
        const char* b = owner->getParameterKey(c.tag);
        EXPECT_EQ(std::string(a ? a : "-"), std::string(c.plainKey ? c.plainKey : "-")) << c.tag;
        EXPECT_EQ(std::string(b ? b : "-"), std::string(c.ownerKey ? c.ownerKey : "-")) << c.tag;
    }
    EXPECT_TRUE(plain->matchesParameterKey("pan", PDeviceNode::kTagPanAndVolume));
    EXPECT_FALSE(plain->matchesParameterKey("Pan", PDeviceNode::kTagPan));
    EXPECT_FALSE(plain->matchesParameterKey("volume", PDeviceNode::kTagVolume));
}

TEST(DeviceNode, DeepParametersWalkTheSubtreeInOrder)
{
    NodeRef root(new TestNode("Root"));
    auto* a = new TestNode("A");
    ASSERT_TRUE(root->addChild(a));
    ASSERT_TRUE(root->addChild(plainChild("Folder")));
    auto* b = new TestNode("B");
    ASSERT_TRUE(root->addChild(b));
    EXPECT_EQ(root->countParametersDeep(), 9);
    PDeviceNode* node = nullptr;
    int32_t tag = 0;
    struct Case {
        int32_t index;
        PDeviceNode* node;
        int32_t tag;
    };
    const Case cases[] = {{0, root.node, 10}, {3, a, 10}, {5, a, PDeviceNode::kTagMute}, {7, b, 11}};
    for (const auto& c : cases) {
        ASSERT_TRUE(root->findParameterDeep(c.index, node, tag)) << c.index;
        EXPECT_EQ(node, c.node) << c.index;
        EXPECT_EQ(tag, c.tag) << c.index;
    }
    EXPECT_FALSE(root->findParameterDeep(9, node, tag));
    EXPECT_FALSE(root->findParameterDeep(-1, node, tag));
}

TEST(DeviceNode, CreateAllParametersBindsEveryValue)
{
    NodeRef node(new TestNode("Node"));
    node->createAllParameters();
    EXPECT_EQ(node->m_level.getTarget(), node.node);
    EXPECT_EQ(node->m_note.getTarget(), node.node);
    EXPECT_EQ(node->m_mute.getTag(), PDeviceNode::kTagMute);
}

TEST(DeviceNode, GetValueNameMessage)
{
    NodeRef node(new TestNode("Node"));
    UValue* level = node->getParameter(10);
    struct Case {
        bool withValue;
        bool withString;
        CmObject* valueArg;
        int32_t expected;
    };
    CmString notAValue("x");
    const Case cases[] = {
        {true, true, level, 1},
        {false, true, nullptr, -1},
        {true, false, level, -1},
        {true, true, &notAValue, -1},
    };
    for (const auto& c : cases) {
        FMessage message("Get Value Name");
        CmString text;
        if (c.withValue)
            message.setObjectArg("Value", c.valueArg);
        if (c.withString)
            message.setObjectArg("String", &text);
        EXPECT_EQ(node->notify(message), c.expected);
        if (c.expected == 1) {
            EXPECT_TRUE(text == "Level");
        }
    }
    FMessage other("Something Else");
    EXPECT_EQ(node->notify(other), 0);
}

// --- active state, changed mark, notify lock

TEST(DeviceNode, SetActiveWalksChildrenEvenWithoutChange)
{
    NodeRef root(new TestNode("Root"));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));
    Listener observer;
    root->setObserver(&observer);

    root->setActive(true);
    EXPECT_TRUE(child->hasFlag(PDeviceNode::kActive));
    ASSERT_EQ(observer.m_messages.size(), 1u);
    EXPECT_EQ(observer.m_messages[0], PDeviceNode::kMessageActive);

    // The child lost its state behind the root's back; setting the same state again restores it.
    child->changeFlags(PDeviceNode::kActive, false);
    root->setActive(true);
    EXPECT_TRUE(child->hasFlag(PDeviceNode::kActive));
    EXPECT_EQ(observer.m_messages.size(), 1u); // the root itself did not change
    root->setActive(false);
    EXPECT_FALSE(child->hasFlag(PDeviceNode::kActive));
    EXPECT_EQ(observer.m_messages.size(), 2u);
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->dropDeferredChanges(root.node);
}

TEST(DeviceNode, IsActiveAsksTheParent)
{
    NodeRef root(new TestNode("Root"));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));
    EXPECT_FALSE(root->isActive()); // no parent
    EXPECT_FALSE(child->isActive());
    EXPECT_EQ(child->getDevice(), nullptr);
}

TEST(DeviceNode, ChangedMarkIsSeenAndClearedDeep)
{
    NodeRef root(new TestNode("Root"));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));
    auto* grandChild = new TestNode("Grand");
    ASSERT_TRUE(child->addChild(grandChild));
    EXPECT_FALSE(root->isChangedDeep());
    grandChild->setChanged();
    EXPECT_TRUE(root->isChangedDeep());
    EXPECT_FALSE(root->isChanged());
    root->clearChangedDeep();
    EXPECT_FALSE(grandChild->isChanged());
    EXPECT_FALSE(root->isChangedDeep());
}

TEST(DeviceNode, NotifyLockCoversEveryAncestor)
{
    NodeRef root(new TestNode("Root"));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));
    auto* grandChild = new TestNode("Grand");
    ASSERT_TRUE(child->addChild(grandChild));
    grandChild->setNotifyLock(true);
    for (PDeviceNode* node : {static_cast<PDeviceNode*>(root.node), static_cast<PDeviceNode*>(child), static_cast<PDeviceNode*>(grandChild)})
        EXPECT_TRUE(node->hasFlag(PDeviceNode::kNotifyLock));
    grandChild->setNotifyLock(false);
    EXPECT_FALSE(root->hasFlag(PDeviceNode::kNotifyLock));
}

// --- tree changes reach the automation track

TEST(DeviceNode, AddAndRemoveTellTheNearestAutomation)
{
    FakeAutomation automation;
    NodeRef root(new TestNode("Root"));
    auto* device = new TestNode("Device");
    ASSERT_TRUE(root->addChild(device));
    root->setDeviceAutomation(&automation);
    EXPECT_EQ(automation.m_refs, 2);

    auto* channel = new TestNode("Channel");
    ASSERT_TRUE(device->addChild(channel)); // found through the ancestor
    ASSERT_TRUE(device->addChild(plainChild("Folder")));
    ASSERT_EQ(automation.m_added.size(), 1u);
    EXPECT_EQ(automation.m_added[0], channel);

    TestNode stranger("Stranger");
    EXPECT_FALSE(device->removeChild(&stranger)); // not a child: nobody is told
    EXPECT_TRUE(automation.m_removed.empty());
    ASSERT_TRUE(device->removeChild(channel));
    const auto removed = Orvantide::IPtr<TestNode>::adopt(channel);
    ASSERT_EQ(automation.m_removed.size(), 1u);
    EXPECT_EQ(automation.m_removed[0], channel);

    root->setDeviceAutomation(nullptr);
    EXPECT_EQ(automation.m_refs, 1);
}

TEST(DeviceNode, DestructionReleasesTheAutomation)
{
    FakeAutomation automation;
    {
        NodeRef node(new TestNode("Node"));
        node->setDeviceAutomation(&automation);
        EXPECT_EQ(automation.m_refs, 2);
    }
    EXPECT_EQ(automation.m_refs, 1);
}

// --- the component interface

TEST(DeviceNode, ComponentInterfaceAnswers)
{
    NodeRef root(new TestNode("Root", "My Device"));
    ASSERT_TRUE(root->addChild(plainChild("Folder")));
    auto* child = new TestNode("Child");
    ASSERT_TRUE(root->addChild(child));

    Orvantide::IDevice2* device = nullptr;
    ASSERT_EQ(root->queryInterface(Orvantide::IDevice2::iid, reinterpret_cast<void**>(&device)),
              Orvantide::kResultOk);
    ASSERT_NE(device, nullptr);
    Orvantide::IDevice* base = nullptr;
    ASSERT_EQ(root->queryInterface(Orvantide::IDevice::iid, reinterpret_cast<void**>(&base)), Orvantide::kResultOk);
    EXPECT_EQ(base, static_cast<Orvantide::IDevice*>(device));
    base->release();

    EXPECT_STREQ(device->getName(), "Root");
    EXPECT_STREQ(device->getDeviceName(), "My Device");
    EXPECT_EQ(device->getParameterCount(), 3);
    EXPECT_EQ(device->getParameterTag(1), 11);
    EXPECT_EQ(device->getParameterTag(3), -1);
    EXPECT_STREQ(device->getParameterName(10), "Level");
    EXPECT_STREQ(device->getParameterName(99), "");
    EXPECT_STREQ(device->getParameterShortName(PDeviceNode::kTagMute, 3), "Mut");
    EXPECT_EQ(device->getParameterValue(10), root->m_level.getInterface());
    EXPECT_EQ(device->getParameterValue(99), nullptr);
    EXPECT_EQ(device->getControllerValue("note"), root->m_note.getInterface());
    EXPECT_EQ(device->getControllerValue("nothing"), nullptr);

    EXPECT_EQ(device->getChildCount(), 2);
    EXPECT_EQ(device->getChild(0), nullptr); // no device node, yet counted
    ASSERT_EQ(device->getChild(1), child->getDeviceInterface());
    EXPECT_STREQ(device->getChild(1)->getPathText(), "Child");

    // The part shares the node's count.
    const int32_t before = root->getRefCount();
    device->release();
    EXPECT_EQ(root->getRefCount(), before - 1);

    NodeRef nameless(new TestNode);
    EXPECT_STREQ(nameless->getDeviceInterface()->getName(), "");
}

// --- copies

TEST(DeviceNode, CloneOwnsItsValuesAndSharesIdentifiers)
{
    FakeAutomation automation;
    NodeRef node(new TestNode("Node", "Shown"));
    node->setDeviceName("Shown");
    (void)node->getWriteEnableValue();
    node->changeFlags(PDeviceNode::kProjectDevice, true);
    node->setChanged();
    NodeRef<CmUID> extra(new CmUID(1, 2, 3, 4));
    node->addClassID(extra.node);
    node->setDeviceAutomation(&automation);

    NodeRef<PDeviceNode> copy(castTo<PDeviceNode>(node->clone()));
    ASSERT_NE(copy.node, nullptr);
    EXPECT_TRUE(copy->getDeviceName() == "Shown");
    EXPECT_EQ(copy->getDeviceNameValue().getTarget(), copy.node);
    EXPECT_EQ(copy->getWriteEnableValue()->getTarget(), copy.node);
    EXPECT_EQ(copy->getFlags(), node->getFlags());
    EXPECT_TRUE(copy->isChanged());
    ASSERT_EQ(copy->getEntryCount(), 3);
    EXPECT_EQ(copy->getEntry(2), extra.node);
    EXPECT_EQ(automation.m_refs, 3);
    EXPECT_EQ(copy->getPresetValue(), nullptr);
    copy->setDeviceAutomation(nullptr);
    node->setDeviceAutomation(nullptr);
}

TEST(DeviceNode, EveryNodeCarriesTheTwoBaseIdentifiers)
{
    NodeRef node(new TestNode("Node"));
    ASSERT_EQ(node->getEntryCount(), 2);
    char text[CmUID::kHexTextSize];
    node->getEntry(0)->getFUID().toString(text);
    EXPECT_STREQ(text, "CA1729D088FC4857937F78CC37D45B48");
    node->getEntry(1)->getFUID().toString(text);
    EXPECT_STREQ(text, "AB9705CD467B4D7A946C8860C504F492");
    EXPECT_FALSE(node->hasManyEntries());
    EXPECT_EQ(node->getEntryText(false), nullptr);
    NodeRef<CmUID> extra(new CmUID(1, 2, 3, 4));
    node->addClassID(extra.node);
    EXPECT_TRUE(node->hasManyEntries());
    EXPECT_STREQ(node->getEntryText(false), "Device");
    EXPECT_EQ(node->getEntryText(true), nullptr);
}

}  // namespace devicenode_test
