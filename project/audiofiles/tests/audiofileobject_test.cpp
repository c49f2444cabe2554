#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/audiocluster.h"
#include "project/audio/iaudiostreamaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/iaudiofilecreator.h"
#include "project/audiofiles/iaudiofilereader.h"
#include "project/audiofiles/imedium.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace audiofileobject_test {

using namespace aftest;

TEST(AudioFileStoredForms, BothFormsKeepTheFormatOfAMissingFile)
{
    ScratchFolder folder;
    const std::string path = folder.file("stored.wav");
    ASSERT_TRUE(writeWave(path, 24, 2, 48000, encode(signal(700, 2), 24)));
    auto original = openFile(path);
    ASSERT_TRUE(original->isAvailable());

    FMemoryStream binary;
    {
        FObjectArchive archive(&binary, true);
        ASSERT_TRUE(original->writeObject(archive));
    }
    FAttributes attributes;
    ASSERT_TRUE(original->storeAttributes(attributes));
    std::filesystem::remove(path); // offline: the stored format must carry the file

    auto fromBinary = Orvantide::IPtr<AudioFile>::adopt(new AudioFile);
    binary.seek(0, FEndianStream::kSeekSet);
    {
        FObjectArchive archive(&binary, false);
        ASSERT_TRUE(fromBinary->readObject(archive));
    }
    auto fromAttributes = Orvantide::IPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(fromAttributes->restoreAttributes(attributes));
    for (AudioFile* restored : {fromBinary.get(), fromAttributes.get()}) {
        EXPECT_TRUE(restored->hasFileFlag(AudioFile::kArchived));
        EXPECT_FALSE(restored->isAvailable());
        EXPECT_EQ(restored->attributes().findString("MediaType"), std::string("Audio"));
        int64_t frames = 0, bits = 0, frameSize = 0;
        double rate = 0;
        EXPECT_TRUE(restored->findIntAttribute("MediaFrameCount", frames));
        EXPECT_EQ(frames, 700);
        restored->findIntAttribute("AudioSampleSize", bits);
        EXPECT_EQ(bits, 24);
        restored->findIntAttribute("AudioFrameSize", frameSize);
        EXPECT_EQ(frameSize, 6);
        restored->findDoubleAttribute("AudioSampleRate", rate);
        EXPECT_EQ(rate, 48000.0);
        ASSERT_NE(restored->getPath(), nullptr);
        EXPECT_EQ(std::string(restored->getPath()->getName().getText()), "stored.wav");
    }
}

TEST(AudioFileStoredForms, CutBinaryRecordsAreRefused)
{
    ScratchFolder folder;
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file("x.wav")).get(), true));
    FMemoryStream binary;
    {
        FObjectArchive archive(&binary, true);
        ASSERT_TRUE(file->writeObject(archive));
    }
    const std::vector<uint8_t> bytes(binary.getData(), binary.getData() + binary.getSize());
    for (size_t cut = 0; cut < 18; ++cut) { // inside the fixed fields
        FMemoryStream input;
        ASSERT_EQ(input.write(bytes.data(), int64_t(cut)), int64_t(cut));
        input.seek(0, FEndianStream::kSeekSet);
        FObjectArchive archive(&input, false);
        auto target = Orvantide::IPtr<AudioFile>::adopt(new AudioFile);
        EXPECT_FALSE(target->readObject(archive)) << "cut at " << cut;
    }
}

TEST(AudioFileInterfaces, CreatorWritesAndReaderReportsStatus)
{
    ScratchFolder folder;
    registerWave();
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(nullptr, true));
    void* found = nullptr;
    ASSERT_EQ(file->queryInterface(Orvantide::IAudioFileCreator::iid, &found), Orvantide::kResultOk);
    auto creator = Orvantide::IPtr<Orvantide::IAudioFileCreator>::adopt(
        static_cast<Orvantide::IAudioFileCreator*>(found));
    EXPECT_GE(creator->getFormatCount(), 1);
    FFileType type;
    EXPECT_TRUE(creator->getFormat(0, type));
    EXPECT_FALSE(creator->getFormat(creator->getFormatCount(), type));
    auto path = pathOf(folder.file("plug.wav"));
    EXPECT_FALSE(creator->setPath(nullptr));
    ASSERT_TRUE(creator->setPath(static_cast<CmObject*>(path.get())));
    creator->setSampleRate(96000);
    creator->setSampleSize(16);
    creator->setChannelCount(2);
    {
        auto accessor = Orvantide::IPtr<Orvantide::IAudioStreamAccessor>::adopt(creator->create());
        ASSERT_TRUE(accessor);
        const std::vector<int16_t> frames(200, 1000);
        EXPECT_EQ(accessor->write(100, frames.data(), true), 100);
    }
    auto reader = openFile(folder.file("plug.wav"));
    found = nullptr;
    ASSERT_EQ(reader->queryInterface(Orvantide::IAudioFileReader::iid, &found), Orvantide::kResultOk);
    auto readerFace =
        Orvantide::IPtr<Orvantide::IAudioFileReader>::adopt(static_cast<Orvantide::IAudioFileReader*>(found));
    EXPECT_EQ(readerFace->getStatus(), 0);
    EXPECT_EQ(reader->getFrameCount(), 100);
    EXPECT_EQ(reader->getSampleRate(), 96000.0);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t status;
    };
    const std::vector<Case> cases = {{"bad.wav", std::vector<uint8_t>(100, 'x'), 4},
                                     {"none.txt", {1, 2, 3}, 1}};
    for (const Case& c : cases) {
        writeAll(folder.file(c.name), c.bytes);
        auto other = openFile(folder.file(c.name));
        EXPECT_EQ(other->getStatus(), c.status) << c.name;
    }

    found = nullptr;
    ASSERT_EQ(reader->queryInterface(OvMedia::IMedium::iid, &found), Orvantide::kResultOk);
    auto medium = Orvantide::IPtr<OvMedia::IMedium>::adopt(static_cast<OvMedia::IMedium*>(found));
    EXPECT_TRUE(medium->canWrite());
    EXPECT_TRUE(medium->getAttributes()->hasAttribute("AudioSampleRate"));
}

TEST(AudioFileInterfaces, ClustersMakeTheirFilesThroughTheInstalledMaker)
{
    ScratchFolder folder;
    const std::string path = folder.file("clip.wav");
    std::vector<uint8_t> data;
    for (int i = 0; i < 500; ++i)
        put16(data, static_cast<uint16_t>(i));
    ASSERT_TRUE(writeWave(path, 16, 1, 44100, data));
    const auto before = AudioCluster::setFileMaker(&AudioFile::makeFile);
    {
        AudioCluster cluster(*pathOf(path), false);
        EXPECT_EQ(cluster.getFrameCount(), 500);
        AudioAccessStream* stream = cluster.openAccess(AudioStream::kRead);
        ASSERT_NE(stream, nullptr);
        std::vector<uint16_t> back(500);
        EXPECT_EQ(stream->read(500, back.data()), 500);
        EXPECT_EQ(back[499], 499);
        (void)stream->close();
        stream->releaseAccess();
    }
    AudioCluster::setFileMaker(before);
}

} // namespace audiofileobject_test
