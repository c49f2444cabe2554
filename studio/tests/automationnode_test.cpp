// The automation node tracks make by class name: found through the project's interface, stored and
// restored in both forms.

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/stream/fmemorystream.h"
#include "project/iautomationnode.h"
#include "studio/automation/mautomationnode.h"

namespace automationnode_test {

using Orvantide::IPtr;

TEST(AutomationNode, IsMadeByItsClassNameAndKeepsItsSettingsInBothForms)
{
    ASSERT_NE(CmClassDictionary::instance(), nullptr);
    IPtr<CmObject> made = CmClassDictionary::instance()->createObject(IAutomationNode::kClassName);
    auto* node = castTo<MAutomationNode>(made.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(IAutomationNode::of(node), static_cast<IAutomationNode*>(node));
    EXPECT_EQ(node->getDisplayFlags(), -1);
    node->setDisplayFlags(5);
    EXPECT_TRUE(node->setExpanded(true));
    EXPECT_FALSE(node->setExpanded(true)) << "nothing changed";

    FAttributes stored;
    ASSERT_TRUE(node->storeAttributes(stored));
    MAutomationNode restored;
    ASSERT_TRUE(restored.restoreAttributes(stored));
    EXPECT_EQ(restored.getDisplayFlags(), 5);
    EXPECT_TRUE(restored.isExpanded());

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(node));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    IPtr<CmObject> read = reader.readObject(IAutomationNode::kClassName);
    auto* copy = castTo<MAutomationNode>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDisplayFlags(), 5);
    EXPECT_TRUE(copy->isExpanded());
}

} // namespace automationnode_test
