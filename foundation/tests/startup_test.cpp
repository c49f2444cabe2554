#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpostinitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fterminator.h"

namespace startup_test {

namespace {

std::vector<std::string> s_startupCalls;

template <char Tag, bool Result = true> bool record()
{
    s_startupCalls.emplace_back(1, Tag);
    return Result;
}

// Leaves every list empty and no start begun, before and after each test, so that records of the
// program itself cannot interfere and nothing is left for the next test.
class StartupRecords : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        FPreInitializer::discardAll();
        FPostInitializer::discardAll();
        FInitializer::discardAll();
        FTerminator::discardAll();
        s_startupCalls.clear();
    }
};

std::string joined()
{
    std::string all;
    for (const auto& c : s_startupCalls)
        all += c;
    return all;
}

} // namespace

TEST_F(StartupRecords, InitialisersRunAfterTheirPredecessors)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> records; // name, predecessor
        const char* order;
    };
    // Names are single letters and the function of a record appends its own letter.
    const Case cases[] = {
        {"second pass", {{"A", nullptr}, {"B", "C"}, {"C", nullptr}}, "ACB"},
        {"chain given backwards", {{"C", "B"}, {"B", "A"}, {"A", nullptr}}, "ABC"},
        {"cycle runs forced, in list order", {{"X", "Y"}, {"Y", "X"}}, "XY"},
        {"unknown predecessor runs last", {{"U", "nobody"}, {"A", nullptr}, {"B", "A"}}, "ABU"},
        {"predecessor names are case-sensitive", {{"B", "a"}, {"A", nullptr}}, "AB"},
    };
    for (const auto& c : cases) {
        s_startupCalls.clear();
        std::vector<std::unique_ptr<FInitializer>> records;
        for (const auto& [name, predecessor] : c.records) {
            const auto fn = [](char n) -> FInitializer::Function {
                switch (n) {
                case 'A':
                    return &record<'A'>;
                case 'B':
                    return &record<'B'>;
                case 'C':
                    return &record<'C'>;
                case 'X':
                    return &record<'X'>;
                case 'Y':
                    return &record<'Y'>;
                default:
                    return &record<'U'>;
                }
            }(name[0]);
            records.push_back(std::make_unique<FInitializer>(fn, name, predecessor));
        }
        EXPECT_TRUE(FInitializer::runAll()) << c.what;
        EXPECT_EQ(joined(), c.order) << c.what;
        EXPECT_TRUE(FInitializer::runAll()) << c.what << ": the list is gone, a second run does nothing";
        EXPECT_EQ(joined(), c.order) << c.what;
    }
}

TEST_F(StartupRecords, FailingInitialiserAbortsTheStartAndNoTerminatorRuns)
{
    FInitializer a(&record<'A'>, "A");
    FInitializer b(&record<'B', false>, "B");
    FInitializer c(&record<'C'>, "C");
    FTerminator t(&record<'T'>, "T");
    EXPECT_FALSE(FInitializer::runAll());
    EXPECT_EQ(joined(), "AB");
    // As the application abandons a start: everything discarded, so no terminator can run.
    FInitializer::discardAll();
    FTerminator::discardAll();
    EXPECT_TRUE(FTerminator::runAll());
    EXPECT_EQ(joined(), "AB");
}

TEST_F(StartupRecords, PreInitialisersRunByOrderAndStopAtTheFirstFailure)
{
    FPreInitializer late(&record<'L'>, "late", 5);
    FPreInitializer first(&record<'A'>, "first", -1);
    FPreInitializer failing(&record<'F', false>, "failing", 0);
    FPreInitializer sameOrder(&record<'S'>, "same order, registered later", 0);
    EXPECT_FALSE(FPreInitializer::runAll());
    EXPECT_EQ(joined(), "AF");
    EXPECT_TRUE(FPreInitializer::runAll()) << "the list is gone";
    EXPECT_EQ(late.compare(&first), 1);
    EXPECT_EQ(failing.compare(&sameOrder), 0);
}

TEST_F(StartupRecords, TerminatorsRunOnlyAfterTheInitialisers)
{
    {
        FTerminator t1(&record<'T'>, "T1");
        EXPECT_FALSE(FTerminator::runAll()) << "no start began";
        EXPECT_EQ(joined(), "");
    }
    FTerminator t1(&record<'T', false>, "T1");
    FTerminator t2(&record<'U'>, "T2");
    EXPECT_TRUE(FInitializer::runAll());
    // Every terminator runs whatever the others answer; the last answer is the result.
    EXPECT_TRUE(FTerminator::runAll());
    EXPECT_EQ(joined(), "TU");
}

TEST_F(StartupRecords, RecordsAreNamedClassesAndLeaveTheListWhenTheyGo)
{
    const auto* dictionary = CmClassDictionary::instance();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_NE(dictionary->findClass("FInitializer"), nullptr);
    EXPECT_NE(dictionary->findClass("FTerminator"), nullptr);
    {
        FInitializer gone(&record<'G'>, "gone");
        const auto copy = Orvantide::IPtr<CmObject>::adopt(gone.clone());
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_STREQ(static_cast<FInitializer*>(copy.get())->getName(), "gone");
        EXPECT_TRUE(copy->isA("CmObject"));
    }
    FInitializer kept(&record<'K'>, "kept");
    EXPECT_TRUE(FInitializer::runAll());
    EXPECT_EQ(joined(), "K") << "a destroyed record and a copy never run";
}

TEST_F(StartupRecords, PreInitialisersOfEqualOrderKeepRegistrationOrder)
{
    FPreInitializer a(&record<'A'>, "A", 5);
    FPreInitializer b(&record<'B'>, "B", 0);
    FPreInitializer c(&record<'C'>, "C", 5);
    FPreInitializer d(&record<'D'>, "D", 0);
    EXPECT_TRUE(FPreInitializer::runAll());
    EXPECT_EQ(joined(), "BDAC");
}

TEST_F(StartupRecords, PostInitialisersRunOnceAndStopAtAFailure)
{
    FPostInitializer a(&record<'A'>, "A");
    FPostInitializer f(&record<'F', false>, "F");
    FPostInitializer b(&record<'B'>, "B");
    EXPECT_FALSE(FPostInitializer::runAll());
    EXPECT_EQ(joined(), "AF");
    EXPECT_TRUE(FPostInitializer::runAll()) << "the list is gone";
    EXPECT_EQ(joined(), "AF");
    FPostInitializer late(&record<'L'>, "L");
    FPostInitializer::discardAll();
    EXPECT_TRUE(FPostInitializer::runAll());
    EXPECT_EQ(joined(), "AF") << "a discarded list never runs";
}

TEST_F(StartupRecords, RecordsMadeByNameNeverRun)
{
    const auto initializer = CmClassDictionary::registry().findClass("FInitializer")->createInstance();
    const auto terminator = CmClassDictionary::registry().findClass("FTerminator")->createInstance();
    ASSERT_NE(initializer.get(), nullptr);
    ASSERT_NE(terminator.get(), nullptr);
    EXPECT_EQ(static_cast<FInitializer*>(initializer.get())->getName(), nullptr);
    FInitializer real(&record<'R'>, "R");
    FTerminator stop(&record<'T'>, "T");
    EXPECT_TRUE(FInitializer::runAll());
    EXPECT_TRUE(FTerminator::runAll());
    EXPECT_EQ(joined(), "RT");
}

} // namespace startup_test
