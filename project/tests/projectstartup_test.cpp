// What the project model registers before the application exists: class records, its start-up
// steps in their order, the project action interpreters and the project list's host class.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"
#include "project/iproject2.h"
#include "project/mprojectactioninterpreter.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"

namespace projectstartup_test {
namespace {

// Answers its value and counts how often it was asked and how many of its kind are alive.
class CountingInterpreter : public MProjectActionInterpreter {
public:
    explicit CountingInterpreter(int32_t answer) : m_answer(answer) { ++s_alive; }
    ~CountingInterpreter() override { --s_alive; }
    int32_t interpretAction(CmObject*, GAction*, int32_t argument) override
    {
        ++asked;
        return m_answer * argument;
    }
    int32_t asked = 0;
    static inline int32_t s_alive = 0;

private:
    int32_t m_answer;
};

template <class Record> std::vector<std::string> registeredNames()
{
    std::vector<std::string> names;
    if (const auto& list = FStartupList<Record>::list())
        for (const Record* record : *list)
            names.emplace_back(record->getName());
    return names;
}

} // namespace

TEST(ProjectStartup, ClassRecordsHaveTheirParentsVersionsAndCreators)
{
    struct Row {
        const char* name;
        const char* parent;
        uint16_t version;
        bool creator;
    };
    const Row rows[] = {
        {"MEventArray", "CmOrderedArray", 0, true}, {"MArrayNode", "MDataNode", 0, true},
        {"MArrayAccessor", "CmObject", 0, true},     {"MCommand", "CmObject", 0, false},
        {"MMacroCommand", "MCommand", 0, true},      {"MDataNode", "GModel", 0, true},
        {"MDeviceTrackEvent", "MTrackEvent", 0, true}, {"MEvent", "CmIDLink", 1, false},
        {"MEventList", "CmIDLinkedList", 0, true},   {"MGroupEvent", "MPartEvent", 0, true},
        {"MListNode", "MDataNode", 0, true},         {"MListAccessor", "CmObject", 0, true},
        {"MPartEvent", "MEvent", 1, true},           {"MPartNode", "MListNode", 0, true},
        {"MRoot", "MGroupEvent", 5, true},           {"MTimeSignatureEvent", "MEvent", 0, true},
        {"MTrackList", "MDataNode", 0, true},        {"MVirtualGroup", "MDataNode", 0, true},
        {"MVirtualGroupEvent", "MEvent", 0, true},
    };
    const CmClassDictionary* dictionary = CmClassDictionary::instance();
    ASSERT_NE(dictionary, nullptr);
    for (const Row& row : rows) {
        const CmClassInfo* info = dictionary->findClass(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        EXPECT_TRUE(info->isA(row.parent)) << row.name;
        EXPECT_EQ(info->getClassVersion(), row.version) << row.name;
        EXPECT_EQ(info->getCreator() != nullptr, row.creator) << row.name;
        EXPECT_EQ(static_cast<bool>(dictionary->createObject(row.name)), row.creator) << row.name;
    }
    auto root = dictionary->createObject(MRoot::kStoredClassName);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isA("MRoot")) << "the second name makes a root";
}

TEST(ProjectStartup, StepsComeInTheModelsOrder)
{
    // Every step of the model, in its order; those registered must keep it.
    const std::vector<std::string> order = {"MEventInfoController",     "MFolderTrackConstructor",
                                            "MFolderTrack",             "MPartController",
                                            "MTrackEventColorController", "MTrackEventConstructor"};
    std::vector<std::string> registered;
    for (const std::string& name : registeredNames<FInitializer>())
        if (std::find(order.begin(), order.end(), name) != order.end())
            registered.push_back(name);
    ASSERT_FALSE(registered.empty()) << "the initialisers were taken before the test";
    EXPECT_NE(std::find(registered.begin(), registered.end(), "MTrackEventConstructor"), registered.end());
    auto at = order.begin();
    for (const std::string& name : registered) {
        at = std::find(at, order.end(), name);
        EXPECT_NE(at, order.end()) << name << " out of order";
    }
    const std::vector<std::string> terminators = registeredNames<FTerminator>();
    EXPECT_EQ(std::count(terminators.begin(), terminators.end(), "MProjectActionInterpreter"), 1);
}

TEST(ProjectStartup, InterpretersAnswerFirstNonZeroInOrderAndGoAtExit)
{
    MProjectActionInterpreter::deleteAll();
    EXPECT_EQ(MProjectActionInterpreter::runInterpreters(nullptr, nullptr, 1), 0) << "none registered";
    EXPECT_FALSE(MProjectActionInterpreter::registerInterpreter(nullptr));
    auto* silent = new CountingInterpreter(0);
    auto* first = new CountingInterpreter(2);
    auto* late = new CountingInterpreter(3);
    for (MProjectActionInterpreter* interpreter : std::vector<MProjectActionInterpreter*>{silent, first, late})
        ASSERT_TRUE(MProjectActionInterpreter::registerInterpreter(interpreter));
    EXPECT_EQ(MProjectActionInterpreter::runInterpreters(nullptr, nullptr, 5), 10);
    EXPECT_EQ(silent->asked, 1);
    EXPECT_EQ(late->asked, 0) << "the first answer ends the round";
    EXPECT_EQ(MProjectActionInterpreter::runInterpreters(nullptr, nullptr, 0), 0);
    MProjectActionInterpreter::deleteAll();
    EXPECT_EQ(CountingInterpreter::s_alive, 0);
    EXPECT_EQ(MProjectActionInterpreter::countInterpreters(), 0);
}

TEST(ProjectStartup, ProjectInformationIsTheListsFaceOnceThereIsAList)
{
    runStartupFunctions();
    MProject* previous = MProject::instance();
    MProject::setInstance(nullptr);
    EXPECT_EQ(createHostClassObject(Orvantide::IProjectInformation::iid), nullptr);

    auto list = Orvantide::IPtr<MProject>::adopt(new MProject);
    MProject::setInstance(list.get());
    auto* information = static_cast<Orvantide::IProjectInformation*>(
        createHostClassObject(Orvantide::IProjectInformation::iid));
    ASSERT_EQ(information, list->getInformation());
    auto root = Orvantide::IPtr<MRoot>::adopt(new MRoot("Project"));
    ASSERT_TRUE(list->addProject(root.get()));
    EXPECT_EQ(information->getProjectCount(), 1);
    EXPECT_EQ(information->getProject(0), root->projectFace());
    EXPECT_EQ(information->getProject(1), nullptr);
    EXPECT_EQ(information->getActiveProject(), nullptr);
    EXPECT_TRUE(list->removeProject(root.get()));
    MProject::setInstance(previous);
}

} // namespace projectstartup_test
