// The plain selection and the notice contract every selection keeps: deferred notices while
// notifying, dependents before the viewer, one immediate notice when notifying is turned back on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "ui/edit/gselection.h"
#include "ui/edit/gviewer.h"

namespace selection_test {

namespace {

// Who heard what, in order, across the dependent and the viewer.
using Log = std::vector<std::string>;

class LoggingViewer : public GViewer {
public:
    explicit LoggingViewer(Log& log) : GViewer(URect(0, 0, 100, 100), nullptr), m_log(log) {}
    void update(CmObject* sender, int32_t message) override
    {
        m_log.push_back("viewer " + std::to_string(message) + (sender ? "" : " (no sender)"));
        GViewer::update(sender, message);
    }

private:
    Log& m_log;
};

class LoggingDependent : public CmObject {
public:
    explicit LoggingDependent(Log& log) : m_log(log) {}
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        m_log.push_back("dependent " + std::to_string(message));
    }

private:
    Log& m_log;
};

void deliverAll() { FDependencies::instance()->deliverDeferredChanges(nullptr); }

// A list selection with a viewer and one dependent, both logging.
class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deliverAll();
        selection.addDependent(&dependent);
    }
    void TearDown() override
    {
        selection.removeDependent(&dependent);
        deliverAll();
    }

    Log log;
    LoggingViewer viewer{log};
    LoggingDependent dependent{log};
    GSelectionList selection{&viewer};
    CmObject a, b, c;
};

} // namespace

TEST(SelectionClasses, AreRecordedWithTheirParents)
{
    struct Record {
        const char* name;
        const char* parent;
        bool creatable;
    };
    const Record records[] = {{"GSelection", "CmContainer", false}, {"GSelectionList", "GSelection", true}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        const CmClassInfo* record = CmClassDictionary::registry().findClass(r.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), r.parent);
        EXPECT_EQ(record->getCreator() != nullptr, r.creatable);
    }
    Orvantide::IPtr<CmObject> made = CmClassDictionary::registry().findClass("GSelectionList")->createInstance();
    auto* list = castTo<GSelectionList>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isA("GSelection"));
    EXPECT_TRUE(list->isA("CmContainer"));
    EXPECT_EQ(list->getViewer(), nullptr);
    EXPECT_TRUE(list->isNotifying());
    EXPECT_EQ(list->getKind(), GSelection::kKindObjects);
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(SelectionTest, ChangesReachDependentsThenTheViewerWhenDelivered)
{
    EXPECT_TRUE(selection.add(&a));
    EXPECT_TRUE(selection.add(&b));
    EXPECT_TRUE(log.empty()) << "notices wait for the idle step";
    deliverAll();
    EXPECT_EQ(log, (Log{"dependent 1", "viewer 1"})) << "equal notices merge; the viewer hears last";

    log.clear();
    EXPECT_FALSE(selection.add(&a)) << "held already";
    EXPECT_FALSE(selection.add(nullptr));
    deliverAll();
    EXPECT_TRUE(log.empty()) << "a refused add announces nothing";
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(selection.at(0), &a);
    EXPECT_EQ(selection.at(1), &b);
    EXPECT_EQ(selection.indexOf(&b), 1);
}

TEST_F(SelectionTest, RemovingKeepsTheCountTrueAndRefusesIndexes)
{
    ASSERT_TRUE(selection.add(&a));
    ASSERT_TRUE(selection.add(&b));
    ASSERT_TRUE(selection.add(&c));
    deliverAll();
    log.clear();

    for (int32_t index : {-1, 0, 1, 2, 3})
        EXPECT_FALSE(selection.removeAt(index)) << index;
    CmObject stranger;
    EXPECT_FALSE(selection.remove(&stranger));
    EXPECT_EQ(selection.count(), 3);
    deliverAll();
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(selection.remove(&b));
    EXPECT_EQ(selection.count(), 2);
    std::unique_ptr<CmIterator> it = selection.newIterator();
    ASSERT_EQ(it->current(), &a);
    EXPECT_TRUE(selection.removeAtIterator(*it));
    EXPECT_EQ(it->current(), &c) << "the iterator stands on the next element";
    EXPECT_EQ(selection.count(), 1);
    CmDLinkedList other;
    std::unique_ptr<CmIterator> foreign = other.newIterator();
    EXPECT_FALSE(selection.removeAtIterator(*foreign));
    deliverAll();
    EXPECT_EQ(log, (Log{"dependent 1", "viewer 1"}));
}

TEST_F(SelectionTest, EmptyingAnEmptyListStillAnnouncesIt)
{
    selection.removeAll();
    deliverAll();
    EXPECT_EQ(log, (Log{"dependent 1", "viewer 1"}));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_TRUE(selection.isEmpty());
}

TEST_F(SelectionTest, BatchedChangesAnnounceOnceWhenNotifyingReturns)
{
    selection.setNotifying(false);
    ASSERT_TRUE(selection.add(&a));
    ASSERT_TRUE(selection.add(&b));
    EXPECT_TRUE(selection.remove(&a));
    selection.removeAll();
    ASSERT_TRUE(selection.add(&c));
    deliverAll();
    EXPECT_TRUE(log.empty()) << "nothing while not notifying";

    selection.setNotifying(true);
    EXPECT_EQ(log, (Log{"dependent 1", "viewer 1"})) << "at once, not deferred";
    log.clear();
    selection.setNotifying(true);
    deliverAll();
    EXPECT_TRUE(log.empty()) << "already notifying";
    EXPECT_EQ(selection.count(), 1);
}

TEST(Selection, WithoutAViewerOnlyDependentsHear)
{
    Log log;
    LoggingDependent dependent(log);
    GSelectionList selection;
    selection.addDependent(&dependent);
    CmObject a;
    ASSERT_TRUE(selection.add(&a));
    FDependencies::instance()->deliverDeferredChanges(&selection);
    EXPECT_EQ(log, (Log{"dependent 1"}));
    selection.removeDependent(&dependent);
}

TEST(Selection, HoldsObjectsByIdentityNotEquality)
{
    CmString first("take");
    CmString twin("take");
    ASSERT_TRUE(first.isEqual(&twin));
    GSelectionList selection;
    selection.setNotifying(false);
    ASSERT_TRUE(selection.add(&first));
    EXPECT_TRUE(selection.containsEqual(&first));
    EXPECT_FALSE(selection.containsEqual(&twin));
    EXPECT_TRUE(selection.add(&twin)) << "an equal object is another object";
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(first.getRefCount(), 1) << "the selection holds no references";
}

TEST_F(SelectionTest, ACopyHoldsTheSameObjectsAndChangesApart)
{
    ASSERT_TRUE(selection.add(&a));
    ASSERT_TRUE(selection.add(&b));
    selection.setNotifying(false);
    deliverAll();
    log.clear();

    GSelectionList copy(selection);
    EXPECT_EQ(copy.getViewer(), &viewer);
    EXPECT_FALSE(copy.isNotifying()) << "the flags come along";
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.at(0), &a);
    EXPECT_EQ(copy.at(1), &b);
    EXPECT_TRUE(copy.remove(&a));
    EXPECT_TRUE(copy.add(&c));
    EXPECT_EQ(selection.count(), 2);
    EXPECT_TRUE(selection.contains(&a));
    EXPECT_FALSE(selection.contains(&c));

    Orvantide::IPtr<CmObject> cloned = Orvantide::IPtr<CmObject>::adopt(selection.clone());
    auto* clone = castTo<GSelectionList>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->count(), 2);
    EXPECT_EQ(clone->at(1), &b);
    selection.setNotifying(true);
}

TEST(Selection, GoingAwayWithANoticeQueuedLeavesNothingBehind)
{
    Log log;
    LoggingDependent dependent(log);
    CmObject a;
    {
        GSelectionList selection;
        selection.addDependent(&dependent);
        ASSERT_TRUE(selection.add(&a));
        EXPECT_EQ(FDependencies::instance()->countDependents(&selection), 1);
    }
    // The queued notice and the pair went with the selection; delivering touches nothing freed.
    FDependencies::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(log.empty());
}

} // namespace selection_test
