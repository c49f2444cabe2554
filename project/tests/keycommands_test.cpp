#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/gcommandvalue.h"
#include "platform/folders.h"
#include "project/gaction.h"
#include "project/gcommand.h"
#include "project/gcommandcategory.h"
#include "project/gcommandmanager.h"
#include "project/gkeycommand.h"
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
    ASSERT_EQ(manager.countCategories(), 2);
    GCommand* tidy = manager.findCommand("Edit", "Tidy");
    ASSERT_NE(tidy, nullptr);
    EXPECT_EQ(tidy->countDefaultKeys(), 2);
    std::vector<GKeyCommand*> keys;
    EXPECT_TRUE(manager.findKeysOfCommand("Edit", "Tidy", keys));
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(manager.findCommand("Edit", "Plain")->countDefaultKeys(), 0);
    EXPECT_EQ(manager.findCommandOfKey({'T', 0, UKeyCode::kCtrl}), tidy) << "letters in lower case";

    // The first assignment of a key wins.
    EXPECT_FALSE(manager.assignKey("Edit", "Plain", {0, UKeyCode::kF1, 0}));
    EXPECT_EQ(manager.findCommandOfKey({0, UKeyCode::kF1, 0}), tidy);
    EXPECT_TRUE(manager.assignKey("Edit", "Plain", {})) << "an empty key assigns nothing";
    EXPECT_EQ(manager.countKeyCommands(), 3);

    // The table keeps a command's assignments side by side, sorted by category and name.
    EXPECT_TRUE(manager.assignKey("Edit", "Plain", {0, UKeyCode::kF1 + 1, 0}));
    std::vector<std::string> order;
    for (int32_t i = 0; i < manager.countKeyCommands(); ++i)
        order.push_back(std::string(manager.getKeyCommand(i)->getCategory().getText()) + "/" +
                        manager.getKeyCommand(i)->getName().getText());
    EXPECT_EQ(order, (std::vector<std::string>{"Edit/Plain", "Edit/Tidy", "Edit/Tidy", "File/Save"}));

    EXPECT_TRUE(tidy->isOrdinary());
    manager.removeCommand("Edit", "Tidy");
    EXPECT_EQ(manager.findKeyCommand({'t', 0, UKeyCode::kCtrl}), nullptr) << "its assignments went with it";
    manager.resetToDefaultKeys();
    EXPECT_EQ(manager.countKeyCommands(), 1) << "only Save has a default key now";

    EXPECT_FALSE(manager.findCommand("File", "Save")->isOrdinary()) << "a standard file command";
}

TEST(KeyCommandTable, KeyStrokesFireTheirCommands)
{
    GCommandManager manager;
    RecordingHandler handler(0);
    manager.addHandler(&handler);
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Tidy", {'t', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Alt", {'a', 0, UKeyCode::kAlt}},
                                                {"Edit", "Shifty", {0, UKeyCode::kShiftKey, UKeyCode::kShift}},
                                                {"Gone", "Away", {0, UKeyCode::kF1 + 4, 0}}};
    manager.registerDefaultKeys(rows, 4);
    manager.removeCategory("Gone");
    ASSERT_TRUE(manager.assignKey("Gone", "Away", {0, UKeyCode::kF1 + 4, 0})) << "a key of a command now gone";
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
        {{0, UKeyCode::kShiftKey, UKeyCode::kShift}, false, 2}, // Shift alone, though assigned
        {{0, UKeyCode::kF1 + 4, 0}, true, 2},         // its command is gone: swallowed
        {{'A', 0, 0}, false, 2},                      // the Alt key's letter without Alt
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

TEST(KeyCodes, NormaliseAndPack)
{
    struct Case {
        UKeyCode key;
        UKeyCode normal;
    };
    const Case cases[] = {
        {{'s', 0, UKeyCode::kCtrl}, {0, 'S' + 80, UKeyCode::kCtrl}},
        {{'7', 0, 0}, {0, '7' + 80, 0}},
        {{'x', UKeyCode::kF1, 0}, {0, UKeyCode::kF1, 0}},       // a named key drops its character
        {{'!', 0, UKeyCode::kShift}, {'!', 0, 0}},               // Shift says nothing more
        {{'a', 0, UKeyCode::kShift}, {0, 'A' + 80, UKeyCode::kShift}},
        {{0, UKeyCode::kPadAdd, UKeyCode::kShift}, {0, UKeyCode::kPadAdd, UKeyCode::kShift}},
        {{0xE9, 0, UKeyCode::kShift}, {0xC9, 0, UKeyCode::kShift}}, // a letter outside ASCII keeps Shift
        {{',', 0, UKeyCode::kCtrl | UKeyCode::kShift}, {',', 0, UKeyCode::kCtrl | UKeyCode::kShift}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.normalised(), c.normal) << c.key.toText();
        EXPECT_EQ(GCommandManager::packKeyCode(c.key), c.normal.pack());
        EXPECT_TRUE(c.key.equals(c.key.normalised()) || c.key.keyIndex == 0) << c.key.toText();
    }
    EXPECT_EQ((UKeyCode{'c', 3, 5}).pack(), 0x05030063);
    EXPECT_EQ(UKeyCode::unpack(0x05030063), (UKeyCode{'c', 3, 5}));
    EXPECT_EQ(UKeyCode::fromWord(UKeyCode{'c', 3, 5}.toWord()), (UKeyCode{'c', 3, 5}));
    EXPECT_TRUE((UKeyCode{'q', 0, 4}).equals({'Q', 0, 4}));
    EXPECT_FALSE((UKeyCode{'q', 0, 4}).equals({'q', 0, 5}));
    EXPECT_EQ((UKeyCode{}).packNormalised(), 0);
}

TEST(KeyCodes, TextsOfEveryNamedKeyReadBack)
{
    for (int32_t index = 1; index < UKeyCode::kKeyNameCount; ++index) {
        for (uint8_t modifiers : {uint8_t(0), uint8_t(UKeyCode::kCtrl | UKeyCode::kShift)}) {
            const UKeyCode key{0, static_cast<uint8_t>(index), modifiers};
            const std::string text = key.toText();
            UKeyCode read;
            ASSERT_TRUE(read.fromText(text.c_str(), false)) << text;
            // "Next" names two keys; reading finds the first.
            const int32_t expected = index == 62 ? 8 : index;
            EXPECT_EQ(read, (UKeyCode{0, static_cast<uint8_t>(expected), modifiers})) << text;
        }
    }
}

TEST(KeyCodes, Texts)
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
        {{'x', 0, UKeyCode::kAlt | UKeyCode::kMeta}, "Meta+Alt+X"},
        {{0, UKeyCode::kAltKey, 0}, "Alt"},
        {{'z', 0, UKeyCode::kCtrl | UKeyCode::kShift}, "Ctrl+Shift+Z"},
        {{'+', 0, UKeyCode::kCtrl}, "Ctrl++"},
        {{0, UKeyCode::kPadAdd, UKeyCode::kShift}, "Shift+Pad +"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.toText(), c.text);
        if (c.key.isEmpty())
            continue;
        UKeyCode read;
        ASSERT_TRUE(read.fromText(c.text, false)) << c.text;
        EXPECT_EQ(read.packNormalised(), c.key.packNormalised()) << c.text;
    }
    std::string modifiersOnly;
    (UKeyCode{0, UKeyCode::kF1, UKeyCode::kCtrl | UKeyCode::kAlt}).toText(modifiersOnly, false, true);
    EXPECT_EQ(modifiersOnly, "Ctrl+Alt");
    EXPECT_EQ(UKeyCode::keyName(0), nullptr);
    EXPECT_EQ(UKeyCode::keyName(UKeyCode::kKeyNameCount), nullptr);

    // Texts that name no key leave the code empty.
    for (const char* text : {"", "Ctrl+", "Ctrl+Shift+"}) {
        UKeyCode read{'q', 1, 1};
        EXPECT_FALSE(read.fromText(text, false)) << text;
        EXPECT_TRUE(read.isEmpty()) << text;
    }
    EXPECT_FALSE((UKeyCode{}).fromText(nullptr, false));
}

TEST(KeyCommandTable, KeyTextOfACommandListsItsKeys)
{
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"File", "Save", {'s', 0, UKeyCode::kCtrl}},
                                                {"File", "Save", {0, UKeyCode::kF1 + 1, 0}},
                                                {"File", "Open", {}}};
    manager.registerDefaultKeys(rows, 3);
    std::string text;
    EXPECT_TRUE(manager.getKeyText("File", "Save", text));
    EXPECT_EQ(text, "(Ctrl+S, F2)");
    EXPECT_FALSE(manager.getKeyText("File", "Open", text));
    EXPECT_EQ(text, "");
}

namespace {

Orvantide::IPtr<FAttributes> commandEntry(const char* name, std::vector<const char*> keys, bool asList)
{
    auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (name)
        entry->setText("Name", name);
    if (!asList && keys.size() == 1)
        entry->setText("Key", keys.front());
    else
        for (const char* key : keys)
            entry->addListString("Key", key);
    return entry;
}

Orvantide::IPtr<FAttributes> categoryEntry(const char* name, std::vector<Orvantide::IPtr<FAttributes>> commands)
{
    auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (name)
        entry->setText("Name", name);
    for (auto& command : commands)
        entry->addToSubList("Commands", command);
    return entry;
}

std::vector<std::string> keyTexts(GCommandManager& manager, const char* category, const char* name)
{
    std::vector<GKeyCommand*> keys;
    (void)manager.findKeysOfCommand(category, name, keys);
    std::vector<std::string> texts;
    for (GKeyCommand* key : keys)
        texts.push_back(key->getKeyCode().toText());
    return texts;
}

class ScriptedAlerts : public IAlertHandler {
public:
    ScriptedAlerts() { setAlertHandler(this); }
    ~ScriptedAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { shown.emplace_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { shown.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> shown;
};

} // namespace

TEST(KeySettings, StoreWritesOneKeyAsTextAndSeveralAsAList)
{
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"File", "Save", {'s', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Copy", {'c', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Copy", {0, UKeyCode::kF1 + 1, 0}},
                                                {"Edit", "Tidy", {}}};
    manager.registerDefaultKeys(rows, 4);
    FAttributes stored;
    ASSERT_TRUE(manager.storeAttributes(stored));
    auto file = castTo<FAttributes>(stored.getNextFromSubList("Categories"));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->getText("Name"), "File");
    auto save = castTo<FAttributes>(file->getNextFromSubList("Commands"));
    ASSERT_TRUE(save);
    EXPECT_STREQ(save->getText("Key"), "Ctrl+S");
    auto edit = castTo<FAttributes>(stored.getNextFromSubList("Categories"));
    ASSERT_TRUE(edit);
    auto copy = castTo<FAttributes>(edit->getNextFromSubList("Commands"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getText("Key"), nullptr);
    EXPECT_EQ(copy->getListCount("Key"), 2);
    auto tidy = castTo<FAttributes>(edit->getNextFromSubList("Commands"));
    ASSERT_TRUE(tidy);
    EXPECT_FALSE(tidy->contains("Key"));

    // Read back by a manager whose commands have other keys.
    stored.rewindLists();
    GCommandManager second;
    const GCommandManager::DefaultKey others[] = {{"File", "Save", {0, UKeyCode::kF1 + 2, 0}},
                                                  {"Edit", "Copy", {}}};
    second.registerDefaultKeys(others, 2);
    ASSERT_TRUE(second.restoreAttributes(stored));
    EXPECT_EQ(keyTexts(second, "File", "Save"), std::vector<std::string>{"Ctrl+S"});
    EXPECT_EQ(keyTexts(second, "Edit", "Copy"), (std::vector<std::string>{"Ctrl+C", "F2"}));
}

TEST(KeySettings, ReadingMovesKeysAndKeepsKeysOfLaterCommandsWhileFree)
{
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Paste", {0, UKeyCode::kF1 + 4, 0}},
                                                {"Edit", "Copy", {}},
                                                {"Edit", "Cut", {'x', 0, UKeyCode::kCtrl}}};
    manager.registerDefaultKeys(rows, 3);
    FAttributes settings;
    settings.addToSubList("Categories",
                          categoryEntry("Edit", {commandEntry("Copy", {"F5"}, false),
                                                 commandEntry("Later", {"Ctrl+L", "Ctrl+X"}, true),
                                                 commandEntry("Taken", {"Ctrl+T"}, false)}));
    ASSERT_TRUE(manager.restoreAttributes(settings));
    EXPECT_EQ(keyTexts(manager, "Edit", "Copy"), std::vector<std::string>{"F5"});
    EXPECT_TRUE(keyTexts(manager, "Edit", "Paste").empty()) << "F5 moved to the command read";
    EXPECT_TRUE(keyTexts(manager, "Edit", "Cut").empty()) << "Ctrl+X moved to the pending command";
    EXPECT_EQ(manager.countPendingKeys(), 3);

    // Ctrl+T is taken before "Taken" registers: the first assignment wins.
    ASSERT_TRUE(manager.assignKey("Edit", "Cut", {'t', 0, UKeyCode::kCtrl}));
    manager.findOrCreateCommand("Edit", "Later", nullptr);
    manager.findOrCreateCommand("Edit", "Taken", nullptr);
    EXPECT_EQ(keyTexts(manager, "Edit", "Later"), (std::vector<std::string>{"Ctrl+L", "Ctrl+X"}));
    EXPECT_TRUE(keyTexts(manager, "Edit", "Taken").empty());
    EXPECT_EQ(keyTexts(manager, "Edit", "Cut"), std::vector<std::string>{"Ctrl+T"});
}

TEST(KeySettings, BadEntriesEndTheReadingAndKeepWhatWasRead)
{
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Copy", {}}, {"Edit", "Cut", {}}, {"Edit", "Paste", {}}};
    manager.registerDefaultKeys(rows, 3);
    FAttributes settings;
    settings.addToSubList("Categories",
                          categoryEntry("Edit", {commandEntry("Copy", {"Ctrl+", "F5"}, true),
                                                 commandEntry(nullptr, {"F6"}, false),
                                                 commandEntry("Cut", {"F7"}, false)}));
    settings.addToSubList("Categories", categoryEntry("Edit", {commandEntry("Paste", {"F8"}, false)}));
    ASSERT_TRUE(manager.restoreAttributes(settings));
    EXPECT_EQ(keyTexts(manager, "Edit", "Copy"), std::vector<std::string>{"F5"}) << "a text naming no key is skipped";
    EXPECT_TRUE(keyTexts(manager, "Edit", "Cut").empty()) << "a command without a name ends the reading";
    EXPECT_TRUE(keyTexts(manager, "Edit", "Paste").empty());
    EXPECT_EQ(manager.countKeyCommands(), 1);
}

TEST(KeySettings, BinaryKeyFileRoundTripAndDamage)
{
    ScriptedAlerts alerts;
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Copy", {'c', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Copy", {0, UKeyCode::kF1, 0}},
                                                {"Edit", "Cut", {'x', 0, UKeyCode::kCtrl}},
                                                {"Edit", "Plain", {}}};
    manager.registerDefaultKeys(rows, 4);
    FMemoryStream written;
    ASSERT_TRUE(manager.writeKeyFile(written));

    // A reader with other assignments: Cut loses Ctrl+X to the file's Cut, Plain (no keys in the
    // file) loses its key, and a command not yet registered keeps its key pending.
    GCommandManager reader;
    const GCommandManager::DefaultKey readerRows[] = {{"Edit", "Copy", {}},
                                                      {"Edit", "Cut", {}},
                                                      {"Edit", "Plain", {0, UKeyCode::kF1 + 1, 0}}};
    reader.registerDefaultKeys(readerRows, 3);
    written.rewind();
    ASSERT_TRUE(reader.readKeyFile(written));
    EXPECT_EQ(keyTexts(reader, "Edit", "Copy"), (std::vector<std::string>{"Ctrl+C", "F1"}));
    EXPECT_EQ(keyTexts(reader, "Edit", "Cut"), std::vector<std::string>{"Ctrl+X"});
    EXPECT_TRUE(keyTexts(reader, "Edit", "Plain").empty());
    EXPECT_TRUE(alerts.shown.empty());

    // Cut short: what was read stays, the alert tells, the answer is false.
    const int64_t size = written.tell();
    for (const int64_t keep : {int64_t(2), size - 1}) {
        FMemoryStream cut;
        written.rewind();
        ASSERT_TRUE(cut.copyFrom(written, static_cast<uint32_t>(keep)));
        cut.rewind();
        GCommandManager damaged;
        damaged.registerDefaultKeys(readerRows, 3);
        alerts.shown.clear();
        EXPECT_FALSE(damaged.readKeyFile(cut)) << keep;
        EXPECT_EQ(alerts.shown, std::vector<std::string>{"Could not read keycommands"}) << keep;
        if (keep > 2) {
            EXPECT_EQ(keyTexts(damaged, "Edit", "Copy"), (std::vector<std::string>{"Ctrl+C", "F1"}));
        }
    }

    // A count past the end of the records.
    FMemoryStream counted;
    ASSERT_TRUE(counted.writeInt32(1000000));
    counted.rewind();
    alerts.shown.clear();
    EXPECT_FALSE(reader.readKeyFile(counted));
    EXPECT_EQ(alerts.shown.size(), 1u);
}

// The settings file missing, the program's binary fallback damaged: the alert tells, the defaults
// stay, and the file that shipped with the program is still there.
TEST(KeySettings, AnUnreadableFallbackFileIsReportedAndKept)
{
    std::string folder = platform::tempFolder() + "/keycommands-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::string path = folder + "/Key Commands.bin";
    {
        std::ofstream file(path, std::ios::binary);
        file << "\x05\x00\x00\x00\x02";
    }
    ScriptedAlerts alerts;
    GCommandManager manager;
    const GCommandManager::DefaultKey rows[] = {{"Edit", "Copy", {'c', 0, UKeyCode::kCtrl}}};
    manager.registerDefaultKeys(rows, 1);
    manager.loadKeyCommandsFrom(path);
    EXPECT_EQ(alerts.shown, std::vector<std::string>{"Could not read keycommands"});
    EXPECT_EQ(keyTexts(manager, "Edit", "Copy"), std::vector<std::string>{"Ctrl+C"});
    EXPECT_TRUE(std::filesystem::exists(path));
    if (previous)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

namespace {

// A window or application of the dispatch chain: notes its name and answers as told.
class ChainMember : public CmObject {
public:
    ChainMember(std::vector<std::string>& log, const char* name, int32_t answer)
        : m_log(log), m_name(name), m_answer(answer)
    {
    }
    int32_t notify(FMessage& message) override
    {
        if (!message.hasName("Interpret") && !message.hasName("CanInterpret"))
            return 0;
        m_log.push_back(m_name);
        return m_answer;
    }

private:
    std::vector<std::string>& m_log;
    const char* m_name;
    int32_t m_answer;
};

std::vector<std::string> s_chainLog;
ChainMember* s_planes[5] = {};
ChainMember* s_application = nullptr;

CmObject* firstWindowOfPlane(int32_t plane)
{
    return plane >= 0 && plane < 5 ? s_planes[plane] : nullptr;
}

CmObject* applicationObject()
{
    return s_application;
}

} // namespace

TEST(KeyCommandTable, TheDispatchChainAndAModalWindowAlone)
{
    GCommandManager manager;
    ChainMember plane0(s_chainLog, "plane 0", 0), plane2(s_chainLog, "plane 2", 0), plane4(s_chainLog, "plane 4", 0);
    ChainMember handler(s_chainLog, "handler", 0), application(s_chainLog, "application", 7);
    ChainMember modal(s_chainLog, "modal", 0);
    s_planes[0] = &plane0;
    s_planes[2] = &plane2;
    s_planes[4] = &plane4;
    s_application = &application;
    manager.addHandler(&handler);
    GCommandManager::WindowHooks hooks;
    hooks.firstWindowOfPlane = &firstWindowOfPlane;
    hooks.application = &applicationObject;
    GCommandManager::setWindowHooks(&hooks);

    GCommand* command = manager.findOrCreateCommand("Edit", "Tidy", nullptr);
    s_chainLog.clear();
    EXPECT_EQ(command->fire(0), 7);
    EXPECT_EQ(s_chainLog, (std::vector<std::string>{"plane 0", "plane 2", "plane 4", "handler", "application"}));

    s_planes[1] = &modal;
    s_chainLog.clear();
    EXPECT_EQ(command->fire(0), 0) << "the modal window's answer is final";
    EXPECT_FALSE(command->canFire(nullptr));
    EXPECT_EQ(s_chainLog, (std::vector<std::string>{"modal", "modal"}));

    GCommandManager::setWindowHooks(nullptr);
    s_planes[0] = s_planes[1] = s_planes[2] = s_planes[4] = nullptr;
    s_application = nullptr;
}

TEST(KeyCommandTable, TheLastFiredCommandSkipsFileCommands)
{
    GCommandManager manager;
    GCommandManager::lastCommand().copyFrom(GCommand());
    manager.findOrCreateCommand("Edit", "Copy", nullptr)->fire(0);
    manager.findOrCreateCommand("File", "Save", nullptr)->fire(0);
    manager.findOrCreateCommand("Window", "Key Commands", nullptr)->fire(0);
    EXPECT_STREQ(GCommandManager::lastCommand().getCategory().getText(), "Edit");
    EXPECT_STREQ(GCommandManager::lastCommand().getName().getText(), "Copy");
}

TEST(KeyCommandTable, CommandsFiredWhileIdleHandlersRunArePostedToTheManager)
{
    GCommandManager manager;
    RecordingHandler handler(1);
    manager.addHandler(&handler);
    GCommandManager::WindowHooks hooks;
    hooks.isRunningIdleHandlers = [] { return true; };
    GCommandManager::setWindowHooks(&hooks);
    GCommand* command = manager.findOrCreateCommand("Edit", "Tidy", nullptr);
    EXPECT_EQ(command->fire(0x1234), 1);
    GCommandManager::setWindowHooks(nullptr);
    EXPECT_TRUE(handler.heard.empty());
    FMessenger::instance()->dispatchPosted(); // the skipped pass
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(handler.heard, std::vector<std::string>{"Interpret Edit/Tidy 4660"});
}

TEST(KeyCommandTable, EditorCanInterpretAsksTheFirstHandlerThatClaimsIt)
{
    struct Claiming : CmObject {
        int32_t claim = 0;
        std::vector<std::string> heard;
        int32_t notify(FMessage& message) override
        {
            heard.emplace_back(message.getName().getText());
            return message.hasName("EditorCanInterpret") ? claim : 1;
        }
    };
    GCommandManager manager;
    Claiming first, second;
    second.claim = 1;
    manager.addHandler(&first);
    manager.addHandler(&second);
    FMessage message("CanInterpret");
    EXPECT_TRUE(manager.editorCanInterpret(message));
    EXPECT_EQ(first.heard, std::vector<std::string>{"EditorCanInterpret"});
    EXPECT_EQ(second.heard, (std::vector<std::string>{"EditorCanInterpret", "CanInterpret"}));
}

} // namespace keycommands_test
