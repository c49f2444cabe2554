#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmbitset.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uintvalue.h"
#include "ui/view/uexpandview.h"
#include "ui/view/urackview.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uslotcolumn.h"
#include "ui/view/utemplateview.h"

namespace rowcolumn_test {

UView* item(int32_t width, const char* name)
{
    return new UView(URect(0, 0, width, 10), name);
}

std::vector<std::string> titles(const UView& view)
{
    std::vector<std::string> out;
    for (const UView* v : view.subviews())
        out.push_back(v->getTitle());
    return out;
}

TEST(RowColumn, EveryChangeOfTheSubviewsLaysThemOutAgain)
{
    auto* row = new URowColumn(URect(0, 0, 10, 10), 0x1);
    row->setSpacing(2, 2);
    UView* a = item(10, "a");
    UView* b = item(20, "b");
    (void)row->addView(a);
    (void)row->addView(b);
    EXPECT_EQ(b->getFrame().left, 14);
    (void)row->insertViewBefore(item(5, "c"), b);
    (void)row->insertViewAt(item(7, "d"), 0);
    (void)row->insertViewAt(item(3, "e"), 99);   // past the end: appended
    EXPECT_EQ(titles(*row), (std::vector<std::string>{"d", "a", "c", "b", "e"}));
    EXPECT_EQ(row->subviews()[2]->getFrame().left, 2 + 7 + 2 + 10 + 2);

    // A subview's new size moves its neighbours.
    (void)row->setSubviewFrame(a, URect(0, 0, 30, 10), false);
    EXPECT_EQ(row->subviews()[2]->getFrame().left, 2 + 7 + 2 + 30 + 2);
    const int32_t before = row->getFrame().getWidth();
    EXPECT_TRUE(row->removeView(a));   // hands the list's reference back
    a->releaseReference();
    EXPECT_EQ(row->getFrame().getWidth(), before - 32);
    row->releaseReference();
}

// Sections of a rack: expand views with a content view each.
class Rack : public ::testing::Test {
protected:
    Rack() : rack(new URackView(URect(0, 0, 100, 10), &value))
    {
        for (const char* name : {"One", "Two", "Three"}) {
            auto* section = new UExpandView(URect(0, 0, 100, 12), 0, name, nullptr);
            auto* content = new UView(URect(0, 0, 100, 40), nullptr);
            section->setContentView(content);
            content->releaseReference();
            (void)rack->addView(section);
        }
        value.setValue(5);
    }
    ~Rack() override { rack->releaseReference(); }

    std::vector<bool> open() const
    {
        std::vector<bool> out;
        for (const UExpandView* s : rack->getSections())
            out.push_back(s->isExpanded());
        return out;
    }

    UIntValue value{0, 10};
    URackView* rack;
};

TEST_F(Rack, OpensSectionsExclusivelyAndWrapsAround)
{
    EXPECT_TRUE(rack->allClosed());
    rack->openPrevious();   // none open: the last
    EXPECT_EQ(open(), (std::vector<bool>{false, false, true}));
    rack->openNext();       // the last open: the first
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false}));
    rack->openNext();
    EXPECT_EQ(rack->openSectionIndex(), 1);
    rack->setAllOpen(true);
    EXPECT_EQ(open(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(rack->setSectionOpen("Three", true, true));
    EXPECT_EQ(open(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(rack->setSectionOpen("One", true, false));
    EXPECT_EQ(open(), (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(rack->setSectionOpen("Four", true, true));
    EXPECT_FALSE(rack->isSectionOpen("Four"));
    rack->openSection(nullptr, true);
    EXPECT_EQ(open(), (std::vector<bool>{true, false, true}));
}

TEST_F(Rack, OpenSectionsGrowTheColumn)
{
    const int32_t closed = rack->getFrame().getHeight();
    EXPECT_EQ(closed, 3 * 12);
    rack->openFirstSection();
    EXPECT_EQ(rack->getFrame().getHeight(), 3 * 12 + 40);
    EXPECT_EQ(rack->getSections()[1]->getFrame().top, 12 + 40);
}

TEST_F(Rack, OpensByBits)
{
    CmBitSet bits;
    EXPECT_TRUE(bits.set(0));
    EXPECT_TRUE(bits.set(2));
    EXPECT_FALSE(bits.set(-1));
    EXPECT_FALSE(bits.test(1));
    EXPECT_FALSE(bits.test(500));
    rack->openByBits(bits);
    EXPECT_EQ(open(), (std::vector<bool>{true, false, true}));
}

TEST_F(Rack, StoresAndRestoresOpenStatesByName)
{
    rack->setAllOpen(true);
    rack->openSection(rack->findSection("Two"), false);
    FAttributes stored;
    EXPECT_TRUE(rack->storeAttributes(stored));
    int64_t state = -1;
    EXPECT_TRUE(stored.getInt64("Two", state));
    EXPECT_EQ(state, 0);

    rack->setAllOpen(false);
    EXPECT_TRUE(rack->restoreAttributes(stored));
    EXPECT_EQ(open(), (std::vector<bool>{true, false, true}));

    // A name missing from the attributes closes that section.
    FAttributes partial;
    (void)partial.setInt64("Two", 1);
    EXPECT_TRUE(rack->restoreAttributes(partial));
    EXPECT_EQ(open(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(rack->getFlags() & UView::kStoreState);
}

TEST_F(Rack, AStateChangeOfASectionResetsTheValue)
{
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(rack->notify(aware), 1);
    EXPECT_EQ(value.getValue(), 5);
    rack->openFirstSection();
    EXPECT_EQ(value.getValue(), 0);
}

TEST_F(Rack, ASectionThatLeavesIsNoLongerASection)
{
    UExpandView* two = rack->findSection("Two");
    EXPECT_TRUE(rack->removeView(two));   // hands the list's reference back
    EXPECT_EQ(rack->getSections().size(), 2u);
    EXPECT_EQ(rack->findSection("Two"), nullptr);
    rack->setAllOpen(true);   // would reach the removed view if it stayed listed
    EXPECT_FALSE(two->isExpanded());
    two->releaseReference();
}

// Slots 0..count-1; the used ones are listed. Views carry their slot number as title.
class Provider : public ISlotViewProvider {
public:
    int32_t countSlots(int32_t key) override
    {
        EXPECT_EQ(key, 7);
        return count;
    }
    bool isSlotEmpty(int32_t index, int32_t) override { return !used.contains(index); }
    UView* createSlotView(int32_t index, int32_t) override
    {
        ++made;
        return new UView(URect(0, 0, 50, 10), std::to_string(index).c_str());
    }
    int32_t count = 8;
    std::set<int32_t> used;
    int32_t made = 0;
};

std::vector<std::string> slotsShown(const USlotColumn& column)
{
    return titles(column);
}

TEST(SlotColumn, ShowsTheUsedSlotsAndOneEmptySlotAfterThem)
{
    struct Case {
        std::set<int32_t> used;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{0, 3}, {"0", "1", "2", "3", "4"}},
        {{}, {"0"}},
        {{7}, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {{0}, {"0", "1"}},
    };
    for (const Case& c : cases) {
        Provider provider;
        provider.used = c.used;
        auto* column = new USlotColumn(URect(0, 0, 10, 10), 7, &provider);
        EXPECT_EQ(slotsShown(*column), c.shown);
        EXPECT_STREQ(column->getClassName(), "URowColumn");
        // Laid out as a column.
        EXPECT_EQ(column->getFrame().getHeight(), static_cast<int32_t>(c.shown.size()) * 10);
        column->releaseReference();
    }
}

TEST(SlotColumn, FollowsSlotsThatEmptyAndFill)
{
    Provider provider;
    provider.used = {0, 3};
    auto* parent = new UView(URect(0, 0, 10, 10), nullptr);
    auto* column = new USlotColumn(URect(0, 0, 10, 10), 7, &provider);
    (void)parent->addView(column);

    provider.used.erase(3);
    EXPECT_TRUE(column->updateSlot(3));
    EXPECT_EQ(slotsShown(*column), (std::vector<std::string>{"0", "1"}));
    // The parent follows the column's size.
    EXPECT_EQ(parent->getFrame().getHeight(), 20);
    EXPECT_EQ(parent->getFrame().getWidth(), 50);

    provider.used.insert(1);
    FMessage update("Update Slot");
    update.setInt64Arg("Index", 1);
    EXPECT_EQ(column->notify(update), 1);
    EXPECT_EQ(slotsShown(*column), (std::vector<std::string>{"0", "1", "2"}));

    // Filling a slot far past the shown ones shows every slot up to it and one more.
    provider.used.insert(5);
    EXPECT_TRUE(column->updateSlot(5));
    EXPECT_EQ(slotsShown(*column), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));

    EXPECT_FALSE(column->updateSlot(8));
    EXPECT_FALSE(column->updateSlot(-1));
    FMessage other("Something");
    EXPECT_EQ(column->notify(other), 0);
    parent->releaseReference();
}

TEST(SlotColumn, AViewThatCannotBeMadeKeepsItsPlace)
{
    class Failing : public Provider {
    public:
        UView* createSlotView(int32_t index, int32_t key) override
        {
            return index == 1 ? nullptr : Provider::createSlotView(index, key);
        }
    };
    Failing provider;
    provider.used = {0, 1, 2};
    auto* column = new USlotColumn(URect(0, 0, 10, 10), 7, &provider);
    ASSERT_EQ(column->countSubviews(), 4);
    EXPECT_EQ(column->subviews()[2]->getTitle(), "2");
    column->releaseReference();
}

// Counts the "Reset State" messages of the sections it builds.
class SectionController : public FController {
public:
    int32_t handleMessage(FMessage& message) override
    {
        if (message.hasName("Reset State"))
            ++resets;
        return 0;
    }
    int32_t resets = 0;
};

TEST(ExpandView, FollowsItsValueAndItsValueFollowsIt)
{
    UIntValue value(0, 1);
    auto* section = new UExpandView(URect(0, 0, 80, 12), 0, "Section", &value);
    auto* content = new UView(URect(0, 0, 10, 30), nullptr);
    section->setContentView(content);
    content->releaseReference();

    value.setValue(1);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(section->getFrame().getHeight(), 12 + 30);
    EXPECT_EQ(content->getFrame(), URect(0, 12, 80, 42));   // as wide as the section

    EXPECT_TRUE(section->setExpanded(false));
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(section->getFrame().getHeight(), 12);
    // Without a controller the content cannot be built again, so it is kept, detached.
    EXPECT_EQ(section->getContentView(), content);
    EXPECT_TRUE(section->containsView(content));
    section->releaseReference();
    EXPECT_EQ(value.getRefCount(), 1);
}

TEST(ExpandView, BuiltContentGoesOnCollapseUnlessKept)
{
    UTemplateView::setTemplateBuilder([](const char*, IController*) -> UView* {
        return new UView(URect(0, 0, 10, 30), nullptr);
    });
    for (uint32_t options : {0u, static_cast<uint32_t>(UExpandView::kKeepContent)}) {
        SectionController controller;
        auto* section = new UExpandView(URect(0, 0, 80, 12), options, "Section", nullptr);
        EXPECT_FALSE(section->setExpanded(true));   // nothing to show yet
        section->setTemplate("Content", &controller);
        EXPECT_TRUE(section->setExpanded(true));
        UView* first = section->getContentView();
        EXPECT_TRUE(section->setExpanded(false));
        EXPECT_TRUE(section->setExpanded(true));
        const bool kept = options & UExpandView::kKeepContent;
        EXPECT_EQ(controller.resets, kept ? 0 : 1) << options;
        EXPECT_EQ(section->getContentView() == first, kept) << options;
        section->releaseReference();
    }
    UTemplateView::setTemplateBuilder(nullptr);
}

} // namespace rowcolumn_test
