#include <gtest/gtest.h>

#include <vector>

#include "studio/devices/ideviceautomation.h"
#include "studio/devices/pautomationparamcollector.h"
#include "studio/devices/tests/devicenodefixtures.h"

namespace collector_test {


namespace {

// What the track was handed: the value's state at that moment, not only its address.
class RecordingAutomation : public FakeAutomation {
public:
    struct Entry {
        PDeviceNode* node;
        UValue* value;
        int32_t state;
        bool editing;
        double position;
    };
    bool recordValue(UValue* value, PDeviceNode* node, const IAutomationContext* context) override
    {
        m_entries.push_back({node, value, value->getValue(), value->isEditing(), context ? context->getPosition() : -1});
        if (m_detachFrom) {
            m_detachFrom->setDeviceAutomation(nullptr);
            m_detachFrom = nullptr;
        }
        return true;
    }
    std::vector<Entry> m_entries;
    PDeviceNode* m_detachFrom = nullptr; // the first call removes the track from this node
};

// A device with a child; the device's track serves both unless the child owns its automation.
struct Tree {
    NodeRef<TestNode> root{new TestNode("Root")};
    TestNode* child = new TestNode("Child");
    RecordingAutomation automation;

    explicit Tree(bool childOwnsAutomation = false, bool withTrack = true)
    {
        if (childOwnsAutomation)
            child->changeFlags(PDeviceNode::kAutomationOwner, true);
        EXPECT_TRUE(root->addChild(child));
        if (withTrack)
            root->setDeviceAutomation(&automation);
        root->m_level.setValue(2);
        child->m_level.setValue(4);
    }
    ~Tree() { root->setDeviceAutomation(nullptr); }
};

} // namespace

TEST(AutomationCollector, WritesOldThenNewValueAtOnePosition)
{
    Tree tree;
    {
        PAutomationParamCollector collector(tree.root.node, 96.0);
        // level and mute of each node (note is not automatable)
        EXPECT_EQ(collector.count(), 4);
        tree.root->m_level.setValue(7);
        tree.child->m_level.setValue(9);
        tree.root->m_note.setValue(60);
    }
    for (const auto& e : tree.automation.m_entries) {
        EXPECT_EQ(e.node, tree.root.node) << "the serving node is the one with the track";
        EXPECT_EQ(e.position, 96.0);
        EXPECT_TRUE(e.editing);
    }
    ASSERT_EQ(tree.automation.m_entries.size(), 8u);
    const auto& entries = tree.automation.m_entries;
    EXPECT_EQ(entries[0].value, &tree.root->m_level);
    EXPECT_EQ(entries[0].state, 2);
    EXPECT_EQ(entries[1].value, &tree.root->m_level);
    EXPECT_EQ(entries[1].state, 7);
    EXPECT_EQ(entries[4].value, &tree.child->m_level);
    EXPECT_EQ(entries[4].state, 4);
    EXPECT_EQ(entries[5].state, 9);
    EXPECT_EQ(tree.root->m_level.getValue(), 7);
    EXPECT_EQ(tree.child->m_level.getValue(), 9);
    EXPECT_FALSE(tree.root->m_level.isEditing());
    EXPECT_EQ(tree.root->m_note.getValue(), 60);
}

TEST(AutomationCollector, NothingWithoutATrack)
{
    Tree tree(false, false);
    {
        PAutomationParamCollector collector(tree.root.node, 0.0);
        EXPECT_EQ(collector.count(), 0);
        tree.root->m_level.setValue(7);
    }
    EXPECT_TRUE(tree.automation.m_entries.empty());
    EXPECT_EQ(tree.root->m_level.getValue(), 7);
}

TEST(AutomationCollector, OverTheLimitCollectsNothing)
{
    Tree tree;
    {
        PAutomationParamCollector collector(tree.root.node, 0.0, 3);
        EXPECT_EQ(collector.count(), 0);
        EXPECT_FALSE(collector.collect(tree.root.node, 3));
        EXPECT_TRUE(collector.collect(tree.root.node, 4));
        EXPECT_EQ(collector.count(), 4);
        EXPECT_FALSE(collector.collect(tree.root.node, 3));
        tree.root->m_level.setValue(7);
    }
    EXPECT_TRUE(tree.automation.m_entries.empty());
    EXPECT_EQ(tree.root->m_level.getValue(), 7);
}

TEST(AutomationCollector, SubNodesOwningAutomationAreLeftToTheirOwnCollector)
{
    Tree tree(true);
    PAutomationParamCollector collector(tree.root.node, 0.0);
    EXPECT_EQ(collector.count(), 2);
    for (int32_t i = 0; i < collector.count(); ++i)
        EXPECT_NE(collector.at(i).value.get(), &tree.child->m_level);

    // A child's own collector finds the track of its nearest serving ancestor.
    Tree plain;
    PAutomationParamCollector childCollector(plain.child, 0.0);
    ASSERT_EQ(childCollector.count(), 2);
    EXPECT_EQ(childCollector.at(0).owner.get(), plain.root.node);
}

TEST(AutomationCollector, ValuesEndAtTheirNewStateWhenTheTrackGoes)
{
    struct Case {
        const char* what;
        bool detachBefore;
        bool detachDuringWrite;
        size_t entries;
    };
    const Case cases[] = {
        {"removed before the write", true, false, 0},
        {"removed by the first record", false, true, 1},
    };
    for (const Case& c : cases) {
        Tree tree;
        {
            PAutomationParamCollector collector(tree.root.node, 0.0);
            tree.root->m_level.setValue(7);
            tree.child->m_level.setValue(1);
            if (c.detachBefore)
                tree.root->setDeviceAutomation(nullptr);
            if (c.detachDuringWrite)
                tree.automation.m_detachFrom = tree.root.node;
        }
        EXPECT_EQ(tree.automation.m_entries.size(), c.entries) << c.what;
        EXPECT_EQ(tree.root->m_level.getValue(), 7) << c.what;
        EXPECT_EQ(tree.child->m_level.getValue(), 1) << c.what;
        EXPECT_FALSE(tree.root->m_level.isEditing()) << c.what;
    }
}

TEST(AutomationCollector, NotificationStateIsKeptAsItWas)
{
    Tree tree;
    tree.root->m_level.setNotify(false);
    {
        PAutomationParamCollector collector(tree.root.node, 0.0);
        tree.root->m_level.setValue(5);
    }
    EXPECT_NE(tree.root->m_level.getFlags() & UValue::kSilent, 0u);
    EXPECT_EQ(tree.root->m_mute.getFlags() & UValue::kSilent, 0u);
}

}  // namespace collector_test
