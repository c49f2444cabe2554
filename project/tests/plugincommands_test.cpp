#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "project/gaction.h"
#include "project/gcommandmanager.h"
#include "project/gplugcommandmanager.h"

namespace plugincommands_test {

namespace {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

// A component's handler: answers every command with the set result and notes what it was asked.
class ComponentHandler : public Orvantide::ICommandHandler, public Orvantide::IEditorCommandHandler {
public:
    tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (editorAnswer != kResultFalse && Orvantide::sameIid(iid, Orvantide::IEditorCommandHandler::iid)) {
            addRef();
            *obj = static_cast<Orvantide::IEditorCommandHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    tresult interpret(const char* category, const char* name, bool checkOnly) override
    {
        heard.push_back(std::string(checkOnly ? "can " : "do ") + category + "/" + name);
        threads.push_back(std::this_thread::get_id());
        return answer;
    }
    tresult canInterpretInEditor(const char* category, const char* name) override
    {
        heard.push_back(std::string("editor ") + category + "/" + name);
        return editorAnswer;
    }

    std::atomic<uint32_t> references{1};
    tresult answer = kResultOk;
    tresult editorAnswer = kResultFalse; // kResultFalse: no editor interface
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
};

Orvantide::ICommandManager* plugInterface(GCommandManager& manager)
{
    void* face = nullptr;
    EXPECT_EQ(manager.queryInterface(Orvantide::ICommandManager::iid, &face), kResultOk);
    return static_cast<Orvantide::ICommandManager*>(face);
}

} // namespace

TEST(PluginCommands, TablesThroughTheInterface)
{
    GCommandManager manager;
    Orvantide::ICommandManager* face = plugInterface(manager);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->addRef(), 1u);
    EXPECT_EQ(face->release(), 1u);

    EXPECT_EQ(face->registerCommand("Tools", "Measure"), kResultOk);
    EXPECT_EQ(face->registerCommand("Tools", "Count"), kResultOk);
    EXPECT_FALSE(manager.findCommand("Tools", "Measure")->isOrdinary()) << "a plug-in's command";
    EXPECT_EQ(face->countCategories(), 1);
    EXPECT_EQ(face->getCategoryIndex("Tools"), 0);
    EXPECT_EQ(face->getCategoryIndex("Nope"), -1);
    EXPECT_EQ(face->countCommands(0), 2);
    EXPECT_EQ(face->countCommands(1), -1);
    EXPECT_EQ(face->getCommandIndex(0, "Count"), 1);
    EXPECT_EQ(face->getCommandIndex(0, "Nope"), -1);
    EXPECT_EQ(face->getCommandIndex(3, "Count"), static_cast<int32_t>(kInvalidArgument));
    EXPECT_EQ(face->getCommandIndex(0, nullptr), static_cast<int32_t>(kInvalidArgument));

    const char* text = nullptr;
    EXPECT_EQ(face->getCategoryName(0, &text), kResultOk);
    EXPECT_STREQ(text, "Tools");
    EXPECT_EQ(face->getCommandTitle(0, 0, &text), kResultOk);
    EXPECT_STREQ(text, "Measure");
    struct Bad {
        tresult result;
        const char* what;
    };
    const Bad bad[] = {
        {face->getCategoryName(1, &text), "category index equal to the count"},
        {face->getCategoryName(-1, &text), "negative category index"},
        {face->getCategoryName(0, nullptr), "null output"},
        {face->getCategoryTitle(1, &text), "title of a bad category"},
        {face->getCommandName(0, 2, &text), "command index equal to the count"},
        {face->getCommandName(1, 0, &text), "bad category of a command"},
        {face->getCommandTitle(0, 0, nullptr), "null title output"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(b.result, kInvalidArgument) << b.what;

    EXPECT_EQ(face->unregisterCommand("Tools", "Count"), kResultOk);
    EXPECT_EQ(face->countCommands(0), 1);

    // The host class answers the global manager's interface.
    runStartupFunctions();
    Orvantide::FUnknown* created = createHostClassObject(Orvantide::ICommandManager::iid);
    EXPECT_EQ(created, static_cast<Orvantide::FUnknown*>(face));
}

TEST(PluginCommands, ComponentHandlersAnswerLikeTheProgramsOwn)
{
    GCommandManager manager;
    Orvantide::ICommandManager* face = plugInterface(manager);
    ComponentHandler handler;
    ComponentHandler stranger;
    EXPECT_EQ(face->removeHandler(&stranger), kResultFalse) << "never added";
    EXPECT_EQ(face->addHandler(&handler), kResultOk);
    EXPECT_EQ(handler.references, 2u);
    face->registerCommand("Tools", "Measure");

    struct Case {
        tresult answer;
        tresult fired;
        tresult canFire;
    };
    const Case cases[] = {
        {kResultOk, kResultOk, kResultOk},
        {kResultFailed, kResultFailed, kResultFalse}, // refused: the menu item is disabled
        {kResultFalse, kResultFalse, kResultFalse},   // not the handler's
    };
    for (const Case& c : cases) {
        handler.answer = c.answer;
        EXPECT_EQ(face->fireCommand("Tools", "Measure"), c.fired);
        EXPECT_EQ(face->canFireCommand("Tools", "Measure"), c.canFire);
        EXPECT_EQ(face->fireCommand("Tools", "Unregistered"), c.fired) << "a temporary command";
    }
    EXPECT_EQ(handler.heard.front(), "do Tools/Measure");

    FMessage editor("CanInterpret");
    auto action = GCommandManager::newAction("Tools", "Measure");
    editor.setObjectArg("Action", action.get());
    handler.answer = kResultOk;
    EXPECT_FALSE(manager.editorCanInterpret(editor)) << "no editor interface";
    handler.editorAnswer = kResultOk;
    EXPECT_TRUE(manager.editorCanInterpret(editor));
    EXPECT_EQ(handler.references, 2u) << "the queried editor interface was released";

    EXPECT_EQ(face->removeHandler(&handler), kResultOk);
    EXPECT_EQ(handler.references, 1u);

    // A manager that goes releases the handlers components left in it.
    {
        GCommandManager other;
        void* otherFace = nullptr;
        ASSERT_EQ(other.queryInterface(Orvantide::ICommandManager::iid, &otherFace), kResultOk);
        static_cast<Orvantide::ICommandManager*>(otherFace)->addHandler(&handler);
        EXPECT_EQ(handler.references, 2u);
    }
    EXPECT_EQ(handler.references, 1u);
}

TEST(PluginCommands, LastCommandBeforeAndAfterFiring)
{
    GCommandManager manager;
    Orvantide::ICommandManager* face = plugInterface(manager);
    GCommandManager::lastCommand().copyFrom(GCommand());
    const char* category = nullptr;
    const char* name = nullptr;
    EXPECT_EQ(face->getLastCommand(&category, &name), kResultFalse);
    EXPECT_EQ(face->getLastCommand(nullptr, &name), kInvalidArgument);
    face->registerCommand("Tools", "Measure");
    (void)face->fireCommand("Tools", "Measure");
    EXPECT_EQ(face->getLastCommand(&category, &name), kResultOk);
    EXPECT_STREQ(category, "Tools");
    EXPECT_STREQ(name, "Measure");
}

TEST(PluginCommands, ACommandFiredFromAnotherThreadRunsOnceOnTheUserInterfaceThread)
{
    GCommandManager manager;
    Orvantide::ICommandManager* face = plugInterface(manager);
    ComponentHandler handler;
    face->addHandler(&handler);
    face->registerCommand("Tools", "Measure");
    face->registerCommand("Tools", "Doomed");
    FMessenger::instance()->dispatchPosted();

    std::thread worker([face] {
        EXPECT_EQ(face->fireCommand("Tools", "Measure"), kResultOk);
        EXPECT_EQ(face->fireCommand("Tools", "Doomed"), kResultOk);
        EXPECT_EQ(face->fireCommand("Tools", "Unregistered"), kResultOk);
    });
    worker.join();
    EXPECT_TRUE(handler.heard.empty()) << "posted, not run on the worker";
    face->unregisterCommand("Tools", "Doomed");
    FMessenger::instance()->dispatchPosted();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(handler.heard, std::vector<std::string>{"do Tools/Measure"})
        << "once; the removed command's request was cancelled; the unregistered pair dropped";
    ASSERT_EQ(handler.threads.size(), 1u);
    EXPECT_EQ(handler.threads.front(), std::this_thread::get_id());
    face->removeHandler(&handler);
}

} // namespace plugincommands_test
