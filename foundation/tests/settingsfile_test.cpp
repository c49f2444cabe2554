#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/objectref.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace settingsfile_test {

namespace {

class Preferences : public CmObject {
    CM_DECLARE_CLASS(Preferences, CmObject)
public:
    Preferences() = default;
    Preferences(const Preferences&) = delete;
    bool storeAttributes(FAttributes& a) override
    {
        if (refuse)
            return false;
        a.setInt64("volume", volume);
        a.setText("name", name.c_str());
        return true;
    }
    bool restoreAttributes(FAttributes& a) override
    {
        if (!a.getInt64("volume", volume))
            return false;
        const char* text = a.getText("name");
        name = text ? text : "";
        return true;
    }
    int64_t volume = 0;
    std::string name;
    bool refuse = false;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(Preferences)

namespace {

std::string contents(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(platform::readWholeFile(path, text, 1 << 24)) << path;
    return text;
}

// What the user answers when a save asks to replace a file.
struct Asked : IAlertHandler {
    static inline bool s_answer = false;
    static inline int s_count = 0;
    static inline std::string s_question, s_replace, s_cancel;
    void runWarningAlert(const char*) override {}
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char* question, const char* const* buttons, int32_t count) override
    {
        ++s_count;
        s_question = question;
        s_replace = count > 0 ? buttons[0] : "";
        s_cancel = count > 1 ? buttons[1] : "";
        return s_answer ? 0 : 1;
    }
};

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
        Asked::s_count = 0;
        m_previousAlerts = getAlertHandler();
        setAlertHandler(&m_asked);
    }
    void TearDown() override
    {
        setAlertHandler(m_previousAlerts);
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    Asked m_asked;

    // Nothing but the settings file itself is left in the folder.
    void expectNoLeftovers(const char* name)
    {
        std::vector<std::string> names;
        ASSERT_TRUE(platform::listFolder(userSettingsFolder(), names));
        for (const std::string& entry : names)
            EXPECT_EQ(entry, std::string(name) + ".xml");
    }

    TempFolder m_folder;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    IAlertHandler* m_previousAlerts = nullptr;
};

TEST_F(SettingsFile, LivesInTheUserSettingsFolder)
{
    EXPECT_EQ(userSettingsFolder().rfind(m_folder.path() + "/", 0), 0u);
    EXPECT_EQ(settingsFilePath("Key Commands"), userSettingsFolder() + "/Key Commands.xml");
}

TEST_F(SettingsFile, SavedObjectLoadsBack)
{
    Ref<Preferences> saved(new Preferences);
    saved->volume = -12;
    saved->name = "Studio \"A\" & B";
    EXPECT_FALSE(settingsFileExists("Prefs"));
    ASSERT_TRUE(saveSettingsFile("Prefs", "Preferences", saved.object, false));
    EXPECT_TRUE(settingsFileExists("Prefs"));
    expectNoLeftovers("Prefs");
    EXPECT_EQ(contents(settingsFilePath("Prefs")).rfind("<Preferences>\r\n", 0), 0u);

    Ref<Preferences> loaded(new Preferences);
    ASSERT_TRUE(loadSettingsFile("Prefs", "Preferences", loaded.object));
    EXPECT_EQ(loaded->volume, -12);
    EXPECT_EQ(loaded->name, saved->name);

    // Another root name is another document.
    Ref<Preferences> other(new Preferences);
    EXPECT_FALSE(loadSettingsFile("Prefs", "Other", other.object));

    EXPECT_TRUE(deleteSettingsFile("Prefs"));
    EXPECT_FALSE(settingsFileExists("Prefs"));
    EXPECT_FALSE(loadSettingsFile("Prefs", "Preferences", loaded.object));
    EXPECT_FALSE(deleteSettingsFile("Prefs"));
}

TEST_F(SettingsFile, AttributesLoadBack)
{
    Ref<FAttributes> saved(new FAttributes);
    saved->setInt64("a", 1);
    saved->addListString("names", "x");
    ASSERT_TRUE(saveSettingsAttributes("Tree", "Settings", *saved, false));
    Ref<FAttributes> loaded(new FAttributes);
    ASSERT_TRUE(loadSettingsAttributes("Tree", "Settings", *loaded));
    EXPECT_EQ(loaded->getInt64Value("a"), 1);
    EXPECT_EQ(loaded->getListCount("names"), 1);
}

TEST_F(SettingsFile, ReplacingAsksAndCancelLeavesTheFileAlone)
{
    Ref<FAttributes> first(new FAttributes);
    first->setInt64("version", 1);
    ASSERT_TRUE(saveSettingsAttributes("Asked", "Settings", *first, true));
    EXPECT_EQ(Asked::s_count, 0); // nothing to replace yet
    const std::string before = contents(settingsFilePath("Asked"));

    Ref<FAttributes> second(new FAttributes);
    second->setInt64("version", 2);
    Asked::s_answer = false;
    EXPECT_FALSE(saveSettingsAttributes("Asked", "Settings", *second, true));
    EXPECT_EQ(Asked::s_count, 1);
    EXPECT_EQ(Asked::s_question, "Do you want to replace Asked.xml?");
    EXPECT_EQ(Asked::s_replace, "Replace");
    EXPECT_EQ(Asked::s_cancel, "Cancel");
    EXPECT_EQ(contents(settingsFilePath("Asked")), before);
    expectNoLeftovers("Asked");

    Asked::s_answer = true;
    EXPECT_TRUE(saveSettingsAttributes("Asked", "Settings", *second, true));
    Ref<FAttributes> loaded(new FAttributes);
    ASSERT_TRUE(loadSettingsAttributes("Asked", "Settings", *loaded));
    EXPECT_EQ(loaded->getInt64Value("version"), 2);
    expectNoLeftovers("Asked");

    // Without the ask flag nobody is asked.
    EXPECT_TRUE(saveSettingsAttributes("Asked", "Settings", *first, false));
    EXPECT_EQ(Asked::s_count, 2);
}

TEST_F(SettingsFile, RefusingObjectLeavesTheFileAlone)
{
    Ref<Preferences> prefs(new Preferences);
    prefs->volume = 3;
    ASSERT_TRUE(saveSettingsFile("Refused", "Preferences", prefs.object, false));
    const std::string before = contents(settingsFilePath("Refused"));
    prefs->refuse = true;
    EXPECT_FALSE(saveSettingsFile("Refused", "Preferences", prefs.object, false));
    EXPECT_EQ(contents(settingsFilePath("Refused")), before);
    expectNoLeftovers("Refused");
}

TEST_F(SettingsFile, FullDiskLeavesThePreviousFileIntact)
{
    Ref<FAttributes> small(new FAttributes);
    small->setText("state", "previous");
    ASSERT_TRUE(saveSettingsAttributes("Full", "Settings", *small, false));
    const std::string before = contents(settingsFilePath("Full"));

    Ref<FAttributes> big(new FAttributes);
    const std::string block(200000, 'z');
    big->setBinary("block", block.data(), static_cast<int32_t>(block.size()));

    // The disk "fills up" after a given number of bytes: the child may write no more to any file.
    for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{70000}, rlim_t{390000}}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            const bool saved = saveSettingsAttributes("Full", "Settings", *big, false);
            ::_exit(saved ? 1 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success at limit " << limit;
        EXPECT_EQ(contents(settingsFilePath("Full")), before) << "limit " << limit;
        expectNoLeftovers("Full");
    }

    // With room enough the same save succeeds.
    ASSERT_TRUE(saveSettingsAttributes("Full", "Settings", *big, false));
    Ref<FAttributes> loaded(new FAttributes);
    ASSERT_TRUE(loadSettingsAttributes("Full", "Settings", *loaded));
    EXPECT_EQ(loaded->getBinarySize("block"), 200000);
}

TEST_F(SettingsFile, RestoresFromAnyStream)
{
    const std::string text = "<Preferences>\r\n"
                             "   <int name=\"volume\" value=\"5\"/>\r\n"
                             "   <string name=\"name\" value=\"caf&eacute;\"/>\r\n"
                             "</Preferences>\r\n";
    Ref<FMemoryStream> stream(new FMemoryStream);
    ASSERT_EQ(stream->write(text.data(), static_cast<int64_t>(text.size())),
              static_cast<int64_t>(text.size()));
    stream->rewind();
    Ref<Preferences> prefs(new Preferences);
    ASSERT_TRUE(restoreObjectFromXml(*stream, "Preferences", prefs.object));
    EXPECT_EQ(prefs->volume, 5);
    EXPECT_EQ(prefs->name, "caf\xE9");

    // A broken document restores nothing.
    const std::string broken = text.substr(0, text.size() / 2);
    Ref<FMemoryStream> half(new FMemoryStream);
    ASSERT_EQ(half->write(broken.data(), static_cast<int64_t>(broken.size())),
              static_cast<int64_t>(broken.size()));
    half->rewind();
    Ref<Preferences> untouched(new Preferences);
    EXPECT_FALSE(restoreObjectFromXml(*half, "Preferences", untouched.object));
    EXPECT_EQ(untouched->volume, 0);
}

} // namespace

}  // namespace settingsfile_test
