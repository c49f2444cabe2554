#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/value/gcommandvalue.h"
#include "project/gaction.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "studio/studio/iaction.h"

namespace keycommands_test {

namespace {

// Notes every action it is sent as "kind category/name key", and answers as told.
class RecordingHandler : public CmObject {
public:
    explicit RecordingHandler(int32_t answer = 0) : m_answer(answer) {}
    int32_t notify(FMessage& message) override
    {
        CmObject* object = message.getObjectArg("Action");
        void* found = nullptr;
        if (!object || object->queryInterface(IAction::iid, &found) != Orvantide::kResultOk)
            return 0;
        auto* action = static_cast<IAction*>(found);
        const auto* asGAction = castTo<GAction>(object);
        heard.push_back(std::string(message.getName().getText()) + " " + action->getCategory() + "/" +
                        action->getName() + " " + std::to_string(asGAction ? asGAction->getInt64Attribute("KeyCommand") : -1));
        action->release();
        if (removeOnCall && manager)
            manager->removeHandler(removeOnCall);
        return m_answer;
    }
    std::vector<std::string> heard;
    GCommandManager* manager = nullptr;
    CmObject* removeOnCall = nullptr;

private:
    int32_t m_answer;
};

} // namespace

// The global manager is the program's one command table: the studio's command manager and the
// finder of command values, while it lives.
TEST(KeyCommandTable, TheGlobalManagerIsTheOneTable)
{
    ASSERT_EQ(GCommandManager::existing(), nullptr);
    {
        GCommandManager manager;
        EXPECT_EQ(GCommandManager::existing(), &manager);
        EXPECT_EQ(commandManager(), static_cast<ICommandManager*>(&manager));
        CmObject* added = commandManager()->addCommand("Edit", "Tidy", nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(commandManager()->addCommand("Edit", "Tidy", "Another title"), added) << "found, not made again";
        EXPECT_EQ(findCommandObject("Edit", "Tidy"), added);
        EXPECT_EQ(findCommandObject("Edit", "tidy"), nullptr) << "names compare exactly";
        GCommandValue value("Edit", "Tidy");
        EXPECT_EQ(value.getCommand(), added);

        GCommandManager second;
        EXPECT_EQ(GCommandManager::existing(), &manager) << "only the first is global";
        EXPECT_EQ(second.countHandlers(), 0);
        EXPECT_EQ(manager.getHandler(0), &manager) << "the global manager is its own first handler";
    }
    EXPECT_EQ(GCommandManager::existing(), nullptr);
    EXPECT_EQ(commandManager(), nullptr);
    EXPECT_EQ(findCommandObject("Edit", "Tidy"), nullptr);
}

TEST(KeyCommandTable, HandlersAnswerInOrderUntilOneIsNotZero)
{
    GCommandManager manager;
    RecordingHandler silent(0), refusing(-1), late(1);
    manager.addHandler(&silent);
    manager.addHandler(&silent);
    manager.addHandler(&refusing);
    manager.addHandler(&late);
    EXPECT_EQ(manager.countHandlers(), 4) << "itself, and each handler once";
    EXPECT_EQ(manager.dispatch("Edit", "Tidy", true, 0x04000031), -1);
    EXPECT_EQ(silent.heard, std::vector<std::string>{"Interpret Edit/Tidy 67108913"});
    EXPECT_EQ(refusing.heard.size(), 1u);
    EXPECT_TRUE(late.heard.empty());

    // A handler that removes another while it runs: the removed one is not asked.
    manager.removeHandler(&refusing);
    silent.manager = &manager;
    silent.removeOnCall = &late;
    silent.heard.clear();
    EXPECT_EQ(manager.dispatch("Edit", "Tidy", false), 0);
    EXPECT_EQ(silent.heard, std::vector<std::string>{"CanInterpret Edit/Tidy 0"});
    EXPECT_TRUE(late.heard.empty());
}

TEST(KeyCommandTable, DefaultKeysAndAssignments)
{
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {
        {"Edit", "Tidy", {'t', 0, UKeyCode::kCtrl}},
        {"Edit", "Tidy", {0, UKeyCode::kF1, 0}},
        {"Edit", "Plain", {}},
        {"File", "Save", {'s', 0, UKeyCode::kCtrl}},
    };
    manager.registerDefaultKeys(rows, 4);
    ASSERT_EQ(manager.countCommands(), 3);
    GCommand* tidy = manager.findCommand("Edit", "Tidy");
    ASSERT_NE(tidy, nullptr);
    EXPECT_EQ(tidy->countDefaultKeys(), 2);
    EXPECT_EQ(manager.findKeysOfCommand("Edit", "Tidy").size(), 2u);
    EXPECT_EQ(manager.findCommand("Edit", "Plain")->countDefaultKeys(), 0);
    EXPECT_EQ(manager.findCommandOfKey({'T', 0, UKeyCode::kCtrl}), tidy) << "letters in lower case";

    // A key assigned again moves to its new command.
    EXPECT_TRUE(manager.assignKey("Edit", "Plain", {0, UKeyCode::kF1, 0}));
    EXPECT_EQ(manager.findCommandOfKey({0, UKeyCode::kF1, 0}), manager.findCommand("Edit", "Plain"));
    EXPECT_EQ(manager.findKeysOfCommand("Edit", "Tidy").size(), 1u);
    EXPECT_FALSE(manager.assignKey("Edit", "Plain", {}));

    // A key for a command not there yet waits for it.
    EXPECT_TRUE(manager.assignKey("Edit", "Later", {'l', 0, UKeyCode::kCtrl}));
    EXPECT_EQ(manager.findCommandOfKey({'l', 0, UKeyCode::kCtrl}), nullptr);
    GCommand* later = manager.findOrCreateCommand("Edit", "Later", nullptr);
    EXPECT_EQ(manager.findCommandOfKey({'l', 0, UKeyCode::kCtrl}), later);

    EXPECT_TRUE(tidy->isOrdinary());
    EXPECT_FALSE(manager.findCommand("File", "Save")->isOrdinary()) << "a standard file command";
}

TEST(KeyCommandTable, KeyStrokesFireTheirCommands)
{
    GCommandManager manager;
    RecordingHandler handler(0);
    manager.addHandler(&handler);
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Tidy", {'t', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Alt", {'a', 0, UKeyCode::kAlt}}};
    manager.registerDefaultKeys(rows, 2);
    struct Case {
        UKeyCode key;
        bool handled;
        size_t heard;
    };
    const Case cases[] = {
        {{'T', 0, UKeyCode::kCtrl}, false, 1},        // fired, nobody acted
        {{'a', 0, UKeyCode::kAlt}, true, 2},          // nobody acted, but Alt swallows it
        {{'x', 0, UKeyCode::kCtrl}, false, 2},        // not assigned
        {{0, UKeyCode::kCtrlKey, UKeyCode::kCtrl}, false, 2}, // a modifier alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.handleKey(c.key), c.handled) << c.key.toText();
        EXPECT_EQ(handler.heard.size(), c.heard) << c.key.toText();
    }
    EXPECT_EQ(handler.heard.front(), "Interpret Edit/Tidy " + std::to_string(0x04000000 | 0x54))
        << "the key as it was typed";
}

TEST(KeyCommandTable, CommandsFireFromValuesMenusAndCalls)
{
    GCommandManager manager;
    RecordingHandler handler(1);
    manager.addHandler(&handler);
    GCommand* command = manager.findOrCreateCommand("Edit", "Tidy", nullptr);

    GCommandValue value(command);
    value.setValueAndSend(1);
    value.setValueAndSend(0); // back to 0: nothing
    FMessage select("MenuSelect");
    EXPECT_EQ(command->notify(select), 1);
    FMessage canSelect("MenuCanSelect");
    EXPECT_EQ(command->notify(canSelect), 1);
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"Interpret Edit/Tidy 0", "Interpret Edit/Tidy 0",
                                                       "CanInterpret Edit/Tidy 0"}));

    command->setOrdinary(true);
    command->updateEnabled(false);
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->fire(0), -1) << "a disabled command does not fire";
    EXPECT_EQ(handler.heard.size(), 3u);
}

TEST(KeyCommandTable, KeyTexts)
{
    struct Case {
        UKeyCode key;
        const char* text;
    };
    const Case cases[] = {
        {{0, UKeyCode::kPadMultiply, UKeyCode::kShift}, "Shift+Pad *"},
        {{'1', 0, UKeyCode::kCtrl}, "Ctrl+1"},
        {{',', 0, 0}, ","},
        {{0, UKeyCode::kF1 + 11, 0}, "F12"},
        {{0, 64, 0}, "VolDown"},
        {{'x', 0, UKeyCode::kAlt | UKeyCode::kMeta}, "Meta+Alt+x"},
        {{0, UKeyCode::kAltKey, 0}, "Alt"},
        {{'z', 0, UKeyCode::kCtrl | UKeyCode::kShift}, "Ctrl+Shift+z"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key.toText(), c.text);
    EXPECT_EQ(UKeyCode::keyName(0), nullptr);
    EXPECT_EQ(UKeyCode::keyName(UKeyCode::kKeyNameCount), nullptr);
    EXPECT_EQ(UKeyCode::fromWord(UKeyCode{'c', 3, 5}.toWord()), (UKeyCode{'c', 3, 5}));
}

} // namespace keycommands_test
