#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/dynlib.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/rex2filehandler.h"
#include "project/audiofiles/rex2library.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace rex2files_test {

using namespace aftest;

const std::string kGoodModules = std::string(WS_REX_MODULES) + "/good";
const std::string kNoEntryModules = std::string(WS_REX_MODULES) + "/noentry";

struct Loop {
    int32_t channels = 2;
    int32_t rate = 44100;
    int32_t tempo = 120000;
    int32_t naturalTempo = 98000;
    int32_t loopLength = 4 * 15360;
    int32_t createAnswer = 1;
    int32_t infoAnswer = 1;
    int32_t failingRecord = -1;
    int32_t failingRender = -1;
    int32_t sliceCount = -1; // the slices' number unless set
    std::vector<std::pair<int32_t, int32_t>> slices = {{0, 1000}, {3840, 2000}, {7680, 500}};
};

void put(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> fakeLoopBytes(const Loop& l)
{
    std::vector<uint8_t> out = {'F', 'R', 'E', 'X'};
    const int32_t count = l.sliceCount == -1 ? int32_t(l.slices.size()) : l.sliceCount;
    for (int32_t v : {l.channels, l.rate, count, l.tempo,
                      l.naturalTempo, l.loopLength, 4, 4, 24, l.createAnswer, l.infoAnswer, 1, l.failingRecord,
                      l.failingRender})
        put(out, v);
    for (const auto& s : l.slices) {
        put(out, s.first);
        put(out, s.second);
    }
    return out;
}

class Rex2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        rex2::setModuleFolder(kGoodModules);
        REX2FileHandler::registerHandler();
        ASSERT_TRUE(m_probe.open(kGoodModules + "/" + rex2::kModuleName)) << m_probe.errorText();
    }

    Orvantide::IPtr<AudioFile> openLoop(const Loop& loop, const char* name = "loop.rx2")
    {
        const std::string path = m_folder.file(name);
        writeAll(path, fakeLoopBytes(loop));
        return Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
    }

    int32_t fakeCounter(const char* name)
    {
        auto fn = reinterpret_cast<int32_t (*)()>(m_probe.symbol(name));
        return fn ? fn() : -1;
    }

    ScratchFolder m_folder;
    platform::DynamicLibrary m_probe; // the same module the loader holds: its counters
};

std::vector<double> sliceValues(AudioFile& file, const char* key)
{
    std::vector<double> values;
    auto* list = castTo<OvMedia::PAttributeList>(file.findObjectAttribute("AudioREXSliceList"));
    for (int32_t i = 0; list && i < list->count(); ++i) {
        double v = -1;
        list->at(i)->findFloat(key, v);
        values.push_back(v);
    }
    return values;
}

TEST_F(Rex2Test, SlicesFollowEachOtherWithQuarterSecondGaps)
{
    auto file = openLoop(Loop{});
    EXPECT_EQ(file->getStatus(), 0);
    EXPECT_EQ(file->getFrameCount(), 36575);
    EXPECT_EQ(file->getChannelCount(), 2);
    EXPECT_EQ(file->getSampleSize(), 32);
    EXPECT_EQ(file->getSampleFormat(), 2);
    EXPECT_EQ(file->getByteOrder(), 0);
    EXPECT_TRUE(file->isReadOnly());
    EXPECT_EQ(sliceValues(*file, "AudioMarkerStart"), (std::vector<double>{0, 12025, 25050}));
    EXPECT_EQ(sliceValues(*file, "AudioMarkerEnd"), (std::vector<double>{1000, 2000, 500}));
    EXPECT_EQ(sliceValues(*file, "AudioMarkerRefTime"), (std::vector<double>{0, 3840, 7680}));
    double tempo = 0;
    int64_t base = 0, rex = 0;
    EXPECT_TRUE(file->findDoubleAttribute("MusicalTempo", tempo) && tempo == 98.0);
    EXPECT_TRUE(file->findIntAttribute("MusicalPPQBase", base) && base == 15360);
    EXPECT_TRUE(file->findIntAttribute("ChunkREX", rex) && rex == 1);
}

TEST_F(Rex2Test, ReadingGivesSlicesGapsAndZerosPastTheEnd)
{
    for (int32_t channels : {1, 2}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        Loop loop;
        loop.channels = channels;
        auto file = openLoop(loop, channels == 1 ? "mono.rx2" : "stereo.rx2");
        AudioAccessStream* stream = file->openAccess(5);
        ASSERT_NE(stream, nullptr);
        const int32_t total = 36575 + 3000;
        std::vector<float> all(static_cast<size_t>(total) * channels, 99.0f);
        for (int32_t done = 0; done < total;) {
            const int32_t n = std::min(777, total - done);
            ASSERT_EQ(stream->read(n, all.data() + static_cast<size_t>(done) * channels), n);
            done += n;
        }
        EXPECT_EQ(stream->getPosition(), total);
        const int32_t starts[] = {0, 12025, 25050};
        const int32_t lengths[] = {1000, 2000, 500};
        for (int32_t f = 0; f < total; ++f) {
            float expected = 0;
            for (int s = 0; s < 3; ++s)
                if (f >= starts[s] && f < starts[s] + lengths[s])
                    expected = static_cast<float>((s + 1) * 10000 + (f - starts[s]));
            ASSERT_EQ(all[static_cast<size_t>(f) * channels], expected) << "frame " << f;
            if (channels == 2) {
                ASSERT_EQ(all[static_cast<size_t>(f) * 2 + 1], -expected) << "frame " << f;
            }
        }
        // Only the current position and the start can be sought.
        EXPECT_EQ(stream->seek(total), total);
        EXPECT_EQ(stream->seek(5), -1);
        EXPECT_EQ(stream->seek(0), 0);
        float first[2] = {0, 0};
        ASSERT_EQ(stream->read(1, first), 1);
        EXPECT_EQ(first[0], 10000.0f);
        EXPECT_TRUE(stream->close());
        stream->releaseAccess();
    }
}

TEST_F(Rex2Test, EveryFailureCodeOfTheLibraryEndsCleanly)
{
    const int32_t codes[] = {100, 101, 102, 103, 104, 109, 200, 201};
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        const int32_t deletedBefore = fakeCounter("FakeRexDeletedLoops");
        Loop refusedCreate;
        refusedCreate.createAnswer = code;
        auto a = openLoop(refusedCreate, "a.rx2");
        EXPECT_EQ(a->getStatus(), 4);
        EXPECT_EQ(a->openAccess(5), nullptr);

        Loop refusedInfo;
        refusedInfo.infoAnswer = code;
        auto b = openLoop(refusedInfo, "b.rx2");
        EXPECT_EQ(b->getStatus(), 4);
        EXPECT_EQ(fakeCounter("FakeRexDeletedLoops"), deletedBefore + 1); // its handle was deleted
    }
    EXPECT_EQ(fakeCounter("FakeRexLiveLoops"), 0);

    // A slice whose record fails ends the list there; one that cannot be rendered ends the audio.
    Loop badRecord;
    badRecord.failingRecord = 1;
    auto c = openLoop(badRecord, "c.rx2");
    EXPECT_EQ(c->getStatus(), 0);
    EXPECT_EQ(sliceValues(*c, "AudioMarkerStart"), (std::vector<double>{0}));

    Loop badRender;
    badRender.failingRender = 1;
    auto d = openLoop(badRender, "d.rx2");
    AudioAccessStream* stream = d->openAccess(5);
    ASSERT_NE(stream, nullptr);
    std::vector<float> all(static_cast<size_t>(36575) * 2, 99.0f);
    ASSERT_EQ(stream->read(36575, all.data()), 36575);
    EXPECT_EQ(all[999 * 2], 10999.0f);
    for (size_t i = 1000 * 2; i < all.size(); ++i)
        ASSERT_EQ(all[i], 0.0f) << "value " << i;
    stream->releaseAccess();
}

TEST_F(Rex2Test, ImpossibleLoopsAndOversizedFilesAreRefused)
{
    const int32_t liveBefore = fakeCounter("FakeRexLiveLoops");
    Loop threeChannels;
    threeChannels.channels = 3;
    Loop noRate;
    noRate.rate = 0;
    Loop negativeCount;
    negativeCount.sliceCount = -5;
    for (const Loop& loop : {threeChannels, noRate, negativeCount})
        EXPECT_EQ(openLoop(loop, "bad.rx2")->getStatus(), 4);
    EXPECT_EQ(fakeCounter("FakeRexLiveLoops"), liveBefore);

    // A negative slice length describes no audio: the loop opens empty and reads silence.
    Loop negativeLength;
    negativeLength.slices = {{0, 1000}, {100, -2000}};
    auto file = openLoop(negativeLength, "neg.rx2");
    EXPECT_EQ(file->getFrameCount(), 0);

    const std::string big = m_folder.file("big.rx2");
    writeAll(big, fakeLoopBytes(Loop{}));
    std::filesystem::resize_file(big, static_cast<uintmax_t>(REX2Decoder::kMaxFileBytes) + 1); // sparse
    auto bigFile = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(big).get(), false));
    EXPECT_EQ(bigFile->getStatus(), 4);
}

TEST_F(Rex2Test, PreviewRendersAtTheLoopTempo)
{
    auto file = openLoop(Loop{});
    ASSERT_EQ(file->getStatus(), 0);
    AudioFileHandler* handler = file->getHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->canPreview());
    EXPECT_EQ(handler->getPreviewLength(), 88200); // one bar of 4/4 at 120 beats per minute
    EXPECT_TRUE(handler->startPreview());
    float left[16], right[16];
    float* buffers[2] = {left, right};
    EXPECT_TRUE(handler->renderPreview(16, buffers));
    EXPECT_EQ(left[15], 0.5f);
    EXPECT_EQ(right[15], -0.5f);
    EXPECT_TRUE(handler->stopPreview());

    Loop still;
    still.tempo = 0;
    auto quiet = openLoop(still, "still.rx2");
    ASSERT_EQ(quiet->getStatus(), 0);
    EXPECT_EQ(quiet->getHandler()->getPreviewLength(), 0);
}

TEST(Rex2Library, LoadsOnlyATrustedModuleAndRetriesWhenMissing)
{
    REX2FileHandler::registerHandler();
    ScratchFolder folder;
    const std::string modules = folder.file("modules");
    std::filesystem::create_directories(modules);
    ::chmod(modules.c_str(), 0755);

    rex2::setModuleFolder(modules);
    EXPECT_EQ(rex2::loadLibrary(), rex2::kNotFound);
    EXPECT_FALSE(rex2::isLoaded());
    const std::string loopPath = folder.file("loop.rx2");
    writeAll(loopPath, fakeLoopBytes(Loop{}));
    auto missing = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(loopPath).get(), false));
    EXPECT_EQ(missing->getStatus(), 4);

    // The module arrives: the next file tries again and opens.
    const std::string module = modules + "/" + rex2::kModuleName;
    std::filesystem::copy_file(kGoodModules + "/" + rex2::kModuleName, module);
    ::chmod(module.c_str(), 0755);
    auto present = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(loopPath).get(), false));
    EXPECT_EQ(present->getStatus(), 0);
    EXPECT_EQ(rex2::loadLibrary(), rex2::kAlreadyLoaded);
    rex2::unloadLibrary();
    present = nullptr;
    missing = nullptr;

    // A folder others may write to could hold a planted module.
    rex2::setModuleFolder(modules);
    ::chmod(modules.c_str(), 0777);
    EXPECT_EQ(rex2::loadLibrary(), rex2::kCannotLoad);
    ::chmod(modules.c_str(), 0755);

    rex2::setModuleFolder("relative/folder");
    EXPECT_EQ(rex2::loadLibrary(), rex2::kNotFound);

    rex2::setModuleFolder(kNoEntryModules);
    EXPECT_EQ(rex2::loadLibrary(), rex2::kCannotLoad);

    rex2::setModuleFolder(kGoodModules);
    ::setenv("FAKEREX_REFUSE_OPEN", "1", 1);
    EXPECT_EQ(rex2::loadLibrary(), rex2::kCannotLoad);
    ::unsetenv("FAKEREX_REFUSE_OPEN");
    EXPECT_FALSE(rex2::isLoaded());
    EXPECT_EQ(rex2::loadLibrary(), rex2::kOk);
    rex2::unloadLibrary();
    EXPECT_FALSE(rex2::isLoaded());
}

} // namespace rex2files_test
