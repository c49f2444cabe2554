#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audiofiles/aifffilehandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/faudiofileimp.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace audiofileplugin_test {

using namespace aftest;
using Orvantide::AudioFileFormatRecord;

Orvantide::IPtr<FAudioFileImp> boundTo(AudioStream* stream)
{
    auto imp = Orvantide::IPtr<FAudioFileImp>::adopt(new FAudioFileImp);
    if (stream) {
        EXPECT_EQ(imp->setStream(static_cast<CmObject*>(stream)), Orvantide::kResultOk);
    }
    return imp;
}

TEST(AudioFilePluginInterface, IdentifiersAndFactory)
{
    EXPECT_TRUE(Orvantide::sameIid(FUID(0x1FBB6C80, 0x9D3211D5, 0xBECC00A0, 0xC9A636BC).data(),
                                   Orvantide::IAudioFile::iid));
    EXPECT_TRUE(Orvantide::sameIid(FUID(0x347666E0, 0x9D3211D5, 0xBECC00A0, 0xC9A636BC).data(),
                                   Orvantide::IAudioAccessor::iid));
    FAudioFileImp::registerFactory();
    Orvantide::FUnknown* made = createHostClassObject(Orvantide::IAudioFile::iid);
    ASSERT_NE(made, nullptr);
    auto* imp = castTo<FAudioFileImp>(cmObjectOf(made));
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->getStream(), nullptr);
    int64_t frames = 0;
    EXPECT_EQ(imp->getFrameCount(&frames), Orvantide::kResultFalse);
    Orvantide::FUnknown* path = nullptr;
    EXPECT_EQ(imp->getPath(&path, nullptr), Orvantide::kUnexpected);
    made->release();
}

TEST(AudioFilePluginInterface, SetFormatDerivesSampleSizeAndFormat)
{
    struct Case {
        int32_t sampleSize, frameSize, bits, format;
    };
    const Case cases[] = {{0, 2, 16, 1}, {32, 0, 32, 2}, {8, 0, 8, 0}, {24, 6, 24, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleSize) + "/" + std::to_string(c.frameSize));
        auto imp = boundTo(nullptr);
        AudioFileFormatRecord record{48000, 2, c.frameSize, c.sampleSize};
        ASSERT_EQ(imp->setFormat(&record), Orvantide::kResultOk);
        AudioStream* stream = imp->getStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getSampleSize(), c.bits);
        EXPECT_EQ(stream->getSampleFormat(), c.format);
        EXPECT_EQ(stream->getChannelCount(), 2);
        AudioFileFormatRecord back;
        ASSERT_EQ(imp->getFormat(&back), Orvantide::kResultOk);
        EXPECT_EQ(back.sampleRate, 48000.0);
        EXPECT_EQ(back.sampleSize, c.bits);
    }
    auto notAStream = boundTo(nullptr);
    auto path = pathOf("/tmp/x.wav");
    EXPECT_EQ(notAStream->setStream(static_cast<CmObject*>(path.get())), Orvantide::kResultFalse);
}

TEST(AudioFilePluginInterface, PathFormatFollowsTheHandler)
{
    ScratchFolder folder;
    const auto data = encode(signal(100, 1), 16);
    ASSERT_TRUE(writeWave(folder.file("a.wav"), 16, 1, 44100, data));
    AIFFFileHandler::registerHandler();
    for (const auto& [name, expected] : {std::pair<std::string, int32_t>{"a.wav", 0}, {"b.aif", 1}}) {
        if (expected == 1)
            writeAll(folder.file(name), readAll(folder.file("a.wav"))); // any content: the handler decides
        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file(name)).get(), false));
        auto imp = boundTo(file.get());
        Orvantide::FUnknown* path = nullptr;
        int32_t format = -2;
        ASSERT_EQ(imp->getPath(&path, &format), Orvantide::kResultOk);
        EXPECT_EQ(format, expected);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(cmObjectOf(path), static_cast<CmObject*>(file->getPath()));
        path->release();
        // Other interfaces come from the bound stream.
        void* creator = nullptr;
        EXPECT_EQ(imp->queryInterface(Orvantide::IAudioFileCreator::iid, &creator), Orvantide::kResultOk);
        static_cast<Orvantide::FUnknown*>(creator)->release();
    }
}

TEST(AudioFilePluginInterface, CreatesWritesAndReadsThroughAccessors)
{
    ScratchFolder folder;
    WaveFileHandler::registerHandler();
    const std::string path = folder.file("made.wav");
    auto imp = boundTo(nullptr);
    AudioFileFormatRecord record{44100, 2, 0, 16};
    ASSERT_EQ(imp->setFormat(&record), Orvantide::kResultOk);
    auto p = pathOf(path);
    ASSERT_EQ(imp->setPath(static_cast<CmObject*>(p.get()), -1), Orvantide::kResultOk);
    Orvantide::IAudioAccessor* writer = nullptr;
    ASSERT_EQ(imp->createFile(&writer), Orvantide::kResultOk);
    const auto data = encode(signal(500, 2), 16);
    int64_t written = 0;
    EXPECT_EQ(writer->write(500, data.data(), &written), Orvantide::kResultOk);
    EXPECT_EQ(written, 500);
    writer->release();

    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
    auto reader = boundTo(file.get());
    Orvantide::IAudioAccessor* acc = nullptr;
    ASSERT_EQ(reader->openAccessor(false, &acc), Orvantide::kResultOk);
    std::vector<uint8_t> back(data.size());
    int64_t got = 0;
    EXPECT_EQ(acc->read(500, back.data(), &got), Orvantide::kResultOk);
    EXPECT_EQ(got, 500);
    EXPECT_EQ(back, data);
    int64_t at = -1;
    EXPECT_EQ(acc->seek(100, &at), Orvantide::kResultOk);
    EXPECT_EQ(at, 100);
    EXPECT_EQ(acc->read(500, back.data(), &got), Orvantide::kResultOk);
    EXPECT_EQ(got, 400);
    EXPECT_EQ(acc->read(500, back.data(), &got), Orvantide::kResultFalse);
    acc->release();
}

int64_t s_fakeFreeBytes = 0;
bool fakeFreeSpace(const FPath&, int64_t& freeBytes)
{
    freeBytes = s_fakeFreeBytes;
    return true;
}

TEST(AudioFilePluginInterface, ConvertToCountsChannelsAndLeavesNoFileOnFailure)
{
    ScratchFolder folder;
    const auto data = encode(signal(1000, 2), 16);
    ASSERT_TRUE(writeWave(folder.file("src.wav"), 16, 2, 44100, data));
    auto source = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file("src.wav")).get(), false));
    auto imp = boundTo(source.get());
    FAudioFileImp::setFreeSpaceQuery(&fakeFreeSpace);
    const AudioFileFormatRecord record{44100, 2, 0, 24};
    const int64_t needed = 1000 * 2 * 3 + FAudioFileImp::kSpareBytes;

    // One byte short of the stereo estimate: refused, nothing created.
    s_fakeFreeBytes = needed - 1;
    auto shortPath = pathOf(folder.file("short.wav"));
    EXPECT_EQ(imp->convertTo(static_cast<CmObject*>(shortPath.get()), &record), Orvantide::kResultFalse);
    EXPECT_FALSE(std::filesystem::exists(folder.file("short.wav")));

    s_fakeFreeBytes = needed;
    auto outPath = pathOf(folder.file("out.wav"));
    ASSERT_EQ(imp->convertTo(static_cast<CmObject*>(outPath.get()), &record), Orvantide::kResultOk);
    auto out = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file("out.wav")).get(), false));
    EXPECT_EQ(out->getFrameCount(), 1000);
    EXPECT_EQ(out->getSampleSize(), 24);

    // A source that vanished: the copy fails, answers 1 and removes the new file.
    auto gone = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(folder.file("src.wav")).get(), false));
    ASSERT_EQ(gone->getFrameCount(), 1000);
    std::filesystem::remove(folder.file("src.wav"));
    auto failing = boundTo(gone.get());
    auto failPath = pathOf(folder.file("fail.wav"));
    EXPECT_EQ(failing->convertTo(static_cast<CmObject*>(failPath.get()), &record), Orvantide::kResultFalse);
    EXPECT_FALSE(std::filesystem::exists(folder.file("fail.wav")));
    FAudioFileImp::setFreeSpaceQuery(nullptr);
}

} // namespace audiofileplugin_test
