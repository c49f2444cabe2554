// The edit-modifier pool: the text form of a modifier word both ways, groups and the pool stored
// and restored (a restore that makes two actions equal keeps the whole group), deep copies, the
// "Controls" registration, and hostile stored texts.

#include <gtest/gtest.h>

#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassdictionary.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/control/geditmodifiers.h"
#include "ui/control/ucontrol.h"

namespace editmodifiers_test {

// The drag-and-drop and select-tool groups as the application registers them.
Orvantide::IPtr<GEditModifierPool> makeDefaultPool()
{
    auto pool = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool);
    GEditModifiers& drag = pool->findOrAddGroup("Drag & Drop");
    drag.setModifiers("Copy", 2);
    drag.setModifiers("Shared Copy", 3);
    drag.setModifiers("Constraint Direction", 4);
    GEditModifiers& select = pool->findOrAddGroup("Select Tool");
    select.setModifiers("Split Event", 2);
    select.setModifiers("Slip Event", 6);
    select.setModifiers("Edit Velocity", 5);
    return pool;
}

TEST(ModifierText, ParsesBySubstrings)
{
    struct Case {
        const char* text;
        int32_t word;
    };
    const Case cases[] = {
        {"Alt+Shift", 3}, {"Shift+Alt", 3}, {"Option", 2}, {"Command", 4}, {"Control", 8}, {"none", 0},
        {"Shift+Ctrl", 5}, {"Ctrl+Alt+Meta", 14}, {"shift", 0}, {"", 0}, {nullptr, 0},
        {"Command+Option+Shift+Control", 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GEditModifiers::textToModifiers(c.text), c.word) << (c.text ? c.text : "(null)");
}

TEST(ModifierText, WritesShiftCtrlAltMetaInOrder)
{
    EXPECT_EQ(GEditModifiers::modifiersToText(5), "Shift+Ctrl");
    EXPECT_EQ(GEditModifiers::modifiersToText(6), "Ctrl+Alt");
    EXPECT_EQ(GEditModifiers::modifiersToText(3), "Shift+Alt");
    EXPECT_EQ(GEditModifiers::modifiersToText(15), "Shift+Ctrl+Alt+Meta");
    EXPECT_EQ(GEditModifiers::modifiersToText(0), "");
    for (int32_t word = 1; word < 16; ++word)
        EXPECT_EQ(GEditModifiers::textToModifiers(GEditModifiers::modifiersToText(word).c_str()), word) << word;
}

TEST(EditModifiers, GroupAnswersByNameAndIndex)
{
    GEditModifiers group("Size Objects");
    group.setModifiers("Disable Snapping", 4);
    group.setModifiers("Repeat Event", 2);
    group.setModifiers("Disable Snapping", 1); // changes in place
    EXPECT_EQ(group.countActions(), 2);
    EXPECT_STREQ(group.getActionName(0), "Disable Snapping");
    EXPECT_EQ(group.getModifiersAt(0), 1);
    EXPECT_EQ(group.getModifiers("Repeat Event"), 2);
    EXPECT_EQ(group.getModifiers("Time Stretch"), 0);
    EXPECT_EQ(group.getActionName(2), nullptr);
    EXPECT_EQ(group.getModifiersAt(-1), 0);
    EXPECT_FALSE(group.setModifiersAt(2, 4));
    EXPECT_FALSE(group.hasDuplicates());
    group.setModifiers("Common Position", 0);
    group.setModifiers("Time Stretch", 0);
    EXPECT_FALSE(group.hasDuplicates()) << "unassigned actions never collide";
    ASSERT_TRUE(group.setModifiersAt(1, 1));
    EXPECT_TRUE(group.hasDuplicates());
}

TEST(EditModifiers, PoolRoundTripsThroughAttributes)
{
    auto pool = makeDefaultPool();
    pool->findGroup("Select Tool")->setModifiers("Split Event", 0);
    FAttributes stored;
    ASSERT_TRUE(pool->storeAttributes(stored));
    const FAttributes* select = stored.getAttributes("Select Tool");
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->getText("Split Event"), "none");
    EXPECT_STREQ(select->getText("Slip Event"), "Ctrl+Alt");

    auto fresh = makeDefaultPool();
    ASSERT_TRUE(fresh->restoreAttributes(stored));
    for (int32_t g = 0; g < pool->countGroups(); ++g) {
        const GEditModifiers* a = pool->getGroup(g);
        const GEditModifiers* b = fresh->findGroup(a->getName().getText());
        ASSERT_NE(b, nullptr);
        for (int32_t i = 0; i < a->countActions(); ++i)
            EXPECT_EQ(b->getModifiersAt(i), a->getModifiersAt(i)) << a->getActionName(i);
    }
}

TEST(EditModifiers, RestoreThatMakesTwoActionsEqualKeepsTheWholeGroup)
{
    auto pool = makeDefaultPool();
    FAttributes stored;
    auto* drag = new FAttributes;
    drag->setText("Copy", "Alt");
    drag->setText("Shared Copy", "Alt");
    drag->setText("Constraint Direction", "Shift");
    ASSERT_TRUE(stored.setObject("Drag & Drop", Orvantide::IPtr<CmObject>::adopt(drag)));
    auto* select = new FAttributes;
    select->setText("Split Event", "Meta");
    ASSERT_TRUE(stored.setObject("Select Tool", Orvantide::IPtr<CmObject>::adopt(select)));

    ASSERT_TRUE(pool->restoreAttributes(stored));
    const GEditModifiers* dragGroup = pool->findGroup("Drag & Drop");
    EXPECT_EQ(dragGroup->getModifiers("Copy"), 2);
    EXPECT_EQ(dragGroup->getModifiers("Shared Copy"), 3);
    EXPECT_EQ(dragGroup->getModifiers("Constraint Direction"), 4) << "nothing of the refused group applies";
    EXPECT_EQ(pool->getModifiers("Select Tool", "Split Event"), 8) << "other groups are unaffected";
    EXPECT_EQ(pool->getModifiers("Select Tool", "Slip Event"), 6);
}

TEST(EditModifiers, UnknownStoredNamesAndHostileTextsLoseNothing)
{
    auto pool = makeDefaultPool();
    FAttributes stored;
    auto* drag = new FAttributes;
    drag->setText("Copy", std::string(10000, 'x').c_str()); // no known name: 0
    drag->setText("Teleport", "Ctrl");
    drag->setInt64("Shared Copy", 12); // not a text: ignored
    ASSERT_TRUE(stored.setObject("Drag & Drop", Orvantide::IPtr<CmObject>::adopt(drag)));
    stored.setText("Select Tool", "not a group");
    auto* unknown = new FAttributes;
    unknown->setText("Anything", "Alt");
    ASSERT_TRUE(stored.setObject("Removed Tool", Orvantide::IPtr<CmObject>::adopt(unknown)));

    ASSERT_TRUE(pool->restoreAttributes(stored));
    EXPECT_EQ(pool->getModifiers("Drag & Drop", "Copy"), 0);
    EXPECT_EQ(pool->getModifiers("Drag & Drop", "Shared Copy"), 3);
    EXPECT_EQ(pool->findGroup("Drag & Drop")->countActions(), 3);
    EXPECT_EQ(pool->getModifiers("Select Tool", "Split Event"), 2);
    EXPECT_EQ(pool->findGroup("Removed Tool"), nullptr);
    EXPECT_EQ(pool->countGroups(), 2);
}

TEST(EditModifiers, CopiesAreDeep)
{
    auto pool = makeDefaultPool();
    auto copy = Orvantide::IPtr<GEditModifierPool>::adopt(static_cast<GEditModifierPool*>(pool->clone()));
    copy->findGroup("Drag & Drop")->setModifiers("Copy", 8);
    EXPECT_EQ(pool->getModifiers("Drag & Drop", "Copy"), 2);
    EXPECT_EQ(copy->getModifiers("Drag & Drop", "Copy"), 8);
    EXPECT_NE(copy->findGroup("Select Tool"), pool->findGroup("Select Tool"));
}

TEST(EditModifiers, ControlsRegisterResetOnceAndKeepTheUsersWord)
{
    GEditModifierPool& live = GEditModifierPool::live();
    UControl::registerEditModifiers();
    GEditModifiers* controls = live.findGroup("Controls");
    ASSERT_NE(controls, nullptr);
    const int32_t saved = controls->getModifiers("Reset to Default Value");
    controls->setModifiers("Reset to Default Value", 2);
    UControl::registerEditModifiers();
    EXPECT_EQ(live.getModifiers("Controls", "Reset to Default Value"), 2);
    EXPECT_EQ(controls->countActions(), 1);
    controls->setModifiers("Reset to Default Value", saved);
}

TEST(EditModifiers, ClassesAreCreatedByName)
{
    for (const char* name : {"GEditModifiers", "GEditModifierPool"}) {
        auto object = CmClassDictionary::registry().createObject(name);
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(object->isA(name));
    }
}

} // namespace editmodifiers_test
