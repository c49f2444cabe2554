#include <gtest/gtest.h>

#include <string>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofilemedia.h"
#include "project/audiofiles/imedium.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace audiofilemedia_test {

using namespace aftest;

// The pool's side, recording what it is asked.
class FakeRegistry : public OvMedia::IMediaRegistryHost {
public:
    void registerFactory(OvMedia::IMediumFactory* f) override { factory = f; }
    void registerUIHandler(OvMedia::IMediaUIHandler* h) override { handler = h; }
    void addMediumToPathFilter(const char* className) override { filter = className; }
    bool hasActiveProject() override { return activeProject; }
    Orvantide::tresult insertMedia(const char* category, const char* action, const std::vector<CmObject*>& objects,
                                   bool checkOnly) override
    {
        ++insertions;
        lastCategory = category;
        lastAction = action;
        lastCheckOnly = checkOnly;
        kinds.clear();
        for (CmObject* o : objects)
            kinds.push_back(o->getClassName());
        return Orvantide::kResultOk;
    }

    OvMedia::IMediumFactory* factory = nullptr;
    OvMedia::IMediaUIHandler* handler = nullptr;
    std::string filter;
    bool activeProject = true;
    int insertions = 0;
    std::string lastCategory, lastAction;
    bool lastCheckOnly = false;
    std::vector<std::string> kinds;
};

class AudioFileMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OvMedia::registerAudioFileMedia();
        OvMedia::setMediaRegistryHost(&m_registry);
    }
    void TearDown() override { OvMedia::setMediaRegistryHost(nullptr); }

    FakeRegistry m_registry;
    ScratchFolder m_folder;
};

TEST_F(AudioFileMediaTest, RegistersAndMakesMediaOnlyOfFilesWithFrames)
{
    ASSERT_NE(m_registry.factory, nullptr);
    ASSERT_NE(m_registry.handler, nullptr);
    EXPECT_EQ(m_registry.filter, "AudioFile");

    ASSERT_TRUE(writeWave(m_folder.file("full.wav"), 16, 1, 44100, encode(signal(100, 1), 16)));
    ASSERT_TRUE(writeWave(m_folder.file("empty.wav"), 16, 1, 44100, {}));
    writeAll(m_folder.file("notes.xyz"), {'h', 'e', 'l', 'l', 'o'});
    auto full = pathOf(m_folder.file("full.wav"));
    OvMedia::IMedium* medium = m_registry.factory->createMedium(static_cast<CmObject*>(full.get()));
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(m_registry.handler->handles(medium));
    medium->release();
    for (const char* name : {"empty.wav", "notes.xyz"}) {
        auto path = pathOf(m_folder.file(name));
        EXPECT_EQ(m_registry.factory->createMedium(static_cast<CmObject*>(path.get())), nullptr) << name;
    }
    EXPECT_EQ(m_registry.factory->createMedium(nullptr), nullptr);
}

TEST_F(AudioFileMediaTest, PerformPassesClipsToTheInsertion)
{
    ASSERT_TRUE(writeWave(m_folder.file("a.wav"), 16, 1, 44100, encode(signal(100, 1), 16)));
    auto file = openFile(m_folder.file("a.wav"));
    std::vector<Orvantide::FUnknown*> media = {static_cast<CmObject*>(file.get())};
    OvMedia::IMediaUIHandler* handler = m_registry.handler;
    ASSERT_NE(handler, nullptr);

    EXPECT_EQ(handler->perform(media, "Media", "Open", false), Orvantide::kResultOk);
    EXPECT_EQ(m_registry.lastAction, "Insert on new track into Project at Left Locator");
    EXPECT_EQ(m_registry.kinds, std::vector<std::string>{"PAudioClip"});

    // Check-only answers at the first stream without inserting.
    const int before = m_registry.insertions;
    EXPECT_EQ(handler->perform(media, "Media", "Insert into Project at Cursor", true), Orvantide::kResultOk);
    EXPECT_EQ(m_registry.insertions, before);

    EXPECT_EQ(handler->perform(media, "Other", "Open", false), Orvantide::kResultFalse);
    EXPECT_EQ(handler->perform(media, "Media", "Delete Everything", false), Orvantide::kResultFalse);
    m_registry.activeProject = false;
    EXPECT_EQ(handler->perform(media, "Media", "Insert into Project at Origin", false), Orvantide::kResultFalse);
    EXPECT_EQ(m_registry.insertions, before);
}

} // namespace audiofilemedia_test
