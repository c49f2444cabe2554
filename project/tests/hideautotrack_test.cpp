// Hiding automation tracks instead of removing them: the node's expanded switch follows the last
// shown lane, the inline lane does not count, and a track outside an automation node is left alone.

#include <gtest/gtest.h>

#include "foundation/object/cmclassinfo.h"
#include "project/iautomationnode.h"
#include "project/mhideautotrackcommand.h"
#include "project/mlistnode.h"
#include "project/mtrackevent.h"
#include "project/tests/listsfixture.h"

namespace hideautotrack_test {

// Stands in for the automation subsystem's node: only the expanded switch matters here.
class HideAutoNode : public MListNode, public IAutomationNode {
public:
    HideAutoNode() : MListNode("Automation") {}
    void bindChannel(CmObject* channel) override { (void)channel; }
    bool activateAutomation() override { return true; }
    bool deactivateAutomation() override { return true; }
    int32_t getDisplayFlags() const override { return -1; }
    void setDisplayFlags(int32_t flags) override { (void)flags; }
    bool isExpanded() const override { return expanded; }
    bool setExpanded(bool on) override
    {
        const bool changed = expanded != on;
        expanded = on;
        ++switches;
        return changed;
    }

    bool expanded = true;
    int32_t switches = 0;
};

namespace {

using Orvantide::IPtr;

MTrackEvent* addLane(MDataNode* node, uint32_t flags)
{
    auto* track = new MTrackEvent(nullptr);
    track->setTrackFlags(flags);
    EXPECT_TRUE(node->insert(track));
    return track;
}

} // namespace

TEST(HideAutomationTrack, LastShownLaneSwitchesTheNodeOffAndShowingSwitchesItOn)
{
    auto node = IPtr<HideAutoNode>::adopt(new HideAutoNode);
    MTrackEvent* first = addLane(node.get(), MHideAutoTrackCommand::kShownTrack);
    MTrackEvent* second = addLane(node.get(), MHideAutoTrackCommand::kShownTrack);
    // An inline lane is shown but does not keep the node open.
    addLane(node.get(), MHideAutoTrackCommand::kShownTrack | MHideAutoTrackCommand::kHiddenByUser);

    auto hideFirst = IPtr<MHideAutoTrackCommand>::adopt(new MHideAutoTrackCommand(first));
    auto hideSecond = IPtr<MHideAutoTrackCommand>::adopt(new MHideAutoTrackCommand(second));
    ASSERT_EQ(hideFirst->getNode(), node.get());

    hideFirst->execute();
    EXPECT_FALSE(first->getTrackFlags() & MHideAutoTrackCommand::kShownTrack);
    EXPECT_TRUE(node->expanded) << "another lane is still shown";
    hideSecond->execute();
    EXPECT_FALSE(node->expanded) << "the last shown lane went";

    hideSecond->undo();
    EXPECT_TRUE(second->getTrackFlags() & MHideAutoTrackCommand::kShownTrack);
    EXPECT_TRUE(node->expanded) << "showing a lane opens the node again";
    const int32_t switches = node->switches;
    hideFirst->undo();
    EXPECT_TRUE(first->getTrackFlags() & MHideAutoTrackCommand::kShownTrack);
    EXPECT_EQ(node->switches, switches) << "an open node is left as it is";
}

TEST(HideAutomationTrack, OutsideAnAutomationNodeNothingHappens)
{
    auto plain = IPtr<MListNode>::adopt(new MListNode("Plain"));
    MTrackEvent* track = addLane(plain.get(), MHideAutoTrackCommand::kShownTrack);
    auto command = IPtr<MHideAutoTrackCommand>::adopt(new MHideAutoTrackCommand(track));
    EXPECT_EQ(command->getNode(), nullptr);
    command->execute();
    EXPECT_EQ(track->getTrackFlags(), MHideAutoTrackCommand::kShownTrack);
}

} // namespace hideautotrack_test
