#include <gtest/gtest.h>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/tests/audiofiletestutil.h"
#include "studio/ports/aspeakerarrangement.h"

namespace attributes_test {

using namespace aftest;

TEST(MediaAttributes, FlagsStayWithTheEntryAndRemovalIsMarked)
{
    OvMedia::PAttributes set;
    set.setInt("A", 1, 2);
    set.setInt("A", 5, 9); // an existing attribute keeps its flags
    int32_t flags = 0;
    ASSERT_EQ(set.getFlags("A", flags), Orvantide::kResultOk);
    EXPECT_EQ(flags, 2);
    int64_t value = 0;
    EXPECT_TRUE(set.findInt("A", value));
    EXPECT_EQ(value, 5);

    EXPECT_EQ(set.removeAttribute("A"), Orvantide::kResultOk);
    EXPECT_FALSE(set.hasAttribute("A"));
    EXPECT_EQ(set.count(), 1) << "a removed entry is still enumerated";
    AttributeVariant v;
    EXPECT_NE(set.getAttribute("A", v), Orvantide::kResultOk);
    set.getFlags("A", flags);
    EXPECT_EQ(flags, 2 | 0x20);

    auto object = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
    set.setObject("AudioChannelList", static_cast<CmObject*>(object.get()), 2);
    EXPECT_TRUE(set.hasAttribute("AudioChannelList"));
    set.setObject("AudioChannelList", nullptr, 2);
    EXPECT_FALSE(set.hasAttribute("AudioChannelList")) << "a null object removes the attribute";
}

TEST(MediaAttributes, CopiesCloneObjectsAndSkipPaths)
{
    OvMedia::PAttributes source;
    auto inner = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
    inner->setInt("ChannelType", 3, 0);
    source.setObject("Obj", static_cast<CmObject*>(inner.get()), 2);
    source.setString("FilePath", "/x.wav", 10);
    source.setFloat("AudioSampleRate", 48000, 2);

    OvMedia::PAttributes copy;
    copy.copyAll(source, true);
    EXPECT_FALSE(copy.hasAttribute("FilePath"));
    double rate = 0;
    EXPECT_TRUE(copy.findFloat("AudioSampleRate", rate));
    auto* cloned = castTo<OvMedia::PAttributes>(cmObjectOf(copy.findObject("Obj")));
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, inner.get()) << "foundation objects are cloned";
    inner->setInt("ChannelType", 9, 0);
    int64_t type = 0;
    cloned->findInt("ChannelType", type);
    EXPECT_EQ(type, 3);

    OvMedia::PAttributes whole(source);
    EXPECT_TRUE(whole.hasAttribute("FilePath")) << "the copy constructor copies everything";
    EXPECT_TRUE(whole.isA("OvMedia::PAttributes"));
    EXPECT_TRUE(whole.isA("CmObject"));
}

TEST(AudioFileAttributes, ResetGivesTheDefaultsAndSettersFollowTheRules)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(nullptr, true));
    EXPECT_EQ(file->getFrameSize(), 2) << "one channel of 16 bits";
    EXPECT_EQ(file->getChannelCount(), 1);
    EXPECT_EQ(file->getSampleSize(), 16);

    file->setFileFlag(AudioFile::kHeaderDirty, false);
    file->setChannelCount(0);
    EXPECT_FALSE(file->hasFileFlag(AudioFile::kHeaderDirty)) << "0 channels change nothing";
    file->setChannelCount(2);
    file->setSampleSize(24);
    EXPECT_TRUE(file->hasFileFlag(AudioFile::kHeaderDirty));
    EXPECT_EQ(file->getFrameSize(), 6);
    file->setSampleSize(20);
    EXPECT_EQ(file->getFrameSize(), 6);

    file->setSampleSize(16);
    file->setSampleRate(44100);
    EXPECT_FLOAT_EQ(file->getBitRate(), 1411200.0f);
    file->attributes().setObject("AudioSampleRate", nullptr, 0);
    EXPECT_DOUBLE_EQ(file->getSampleRate(), 44100.0) << "a missing rate reads as 44100";

    file->setFileFlag(AudioFile::kHeaderDirty, false);
    EXPECT_TRUE(file->setStringAttribute("AudioNotes", "take 1", 0));
    file->setFileFlag(AudioFile::kHeaderDirty, false);
    EXPECT_FALSE(file->setStringAttribute("AudioNotes", "take 1", 0))
        << "the same text leaves the header clean";
    EXPECT_FALSE(file->hasFileFlag(AudioFile::kHeaderDirty));

    EXPECT_FALSE(file->addLoop(0, 10)) << "no loops without room for them";
    file->setMaxLoops(1);
    EXPECT_TRUE(file->addLoop(0, 10));
    EXPECT_FALSE(file->addLoop(5, 10));
    int64_t start = 0, end = 0;
    EXPECT_TRUE(file->getLoop(0, start, end));
    EXPECT_EQ(end, 10);
}

TEST(AudioFileAttributes, SpeakerArrangementBecomesAChannelList)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(nullptr, true));
    ASpeakerArrangement fiveOne(ASpeakerArrangement::k51);
    file->setSpeakerArrangement(fiveOne);
    EXPECT_EQ(file->getChannelCount(), 6);
    ASpeakerArrangement back;
    file->getSpeakerArrangement(back);
    EXPECT_EQ(back.types(), fiveOne.types());
    file->setChannelCount(2);
    file->getSpeakerArrangement(back);
    EXPECT_EQ(back.getSpeakerCount(), 2) << "a new channel count drops the list";
}

TEST(AudioFileRegistry, PathsFindTheirHandlerAndNewFilesNeverReadHeaders)
{
    registerWave();
    ScratchFolder folder;
    EXPECT_TRUE(AudioFile::canOpen(*pathOf(folder.file("a.WAV")), false));
    EXPECT_FALSE(AudioFile::canOpen(*pathOf(folder.file("a.txt")), false));

    std::vector<FFileType> types;
    EXPECT_TRUE(AudioFile::collectFileTypes(types, 4, 8));
    bool wave = false;
    for (const auto& t : types)
        wave = wave || std::string(t.getDescription()) == "Wave File";
    EXPECT_TRUE(wave);

    auto bare = pathOf(folder.file("take"));
    auto noExtension = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(bare.get(), true));
    EXPECT_NE(noExtension->getHandler(), nullptr);
    EXPECT_EQ(std::string(bare->getName().getText()), "take.wav") << "the first handler's extension";

    // A file of that name exists and is no WAVE file: the new object still never reads it.
    const std::string path = folder.file("new.wav");
    writeAll(path, std::vector<uint8_t>(100, 'x'));
    auto fresh = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
    EXPECT_EQ(fresh->getStatus(), 0);
    EXPECT_FALSE(fresh->hasFileFlag(AudioFile::kOpenFailed));

    auto relative = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf("rel/x.wav").get(), false));
    EXPECT_FALSE(relative->isAvailable());
    auto none = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file("x.txt")).get(), false));
    EXPECT_EQ(none->getStatus(), 1);
}

TEST(AudioFileRegistry, TemporaryFilesGoUnlessArchived)
{
    ScratchFolder folder;
    for (bool archived : {false, true}) {
        const std::string path = folder.file(archived ? "kept.wav" : "gone.wav");
        ASSERT_TRUE(writeWave(path, 16, 1, 44100, encode(signal(10, 1), 16)));
        {
            auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
            file->setFileFlag(AudioFile::kDeleteOnRelease, true);
            file->setFileFlag(AudioFile::kArchived, archived);
        }
        EXPECT_EQ(std::filesystem::exists(path), archived);
    }
}

} // namespace attributes_test
