#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofilehandlerplug.h"
#include "project/audiofiles/pattributes.h"
#include "project/audiofiles/tests/audiofiletestutil.h"
#include "studio/devices/audioaccessstream.h"

namespace codecplugins_test {

using namespace aftest;
namespace fs = std::filesystem;

const char* const kTestCodecId = "7E57C0DE000000011111111122222222";

// The codec module copied into a folder of its own, scanned by a registry with the codec hook.
// Codecs stay registered program-wide, so one registry serves the whole file and is kept to the end.
struct CodecWorld {
    ScratchFolder folder;
    std::string modules;
    std::string log;
    FDefaultPool pool;
    std::unique_ptr<FComponentRegistry> registry;
    std::unique_ptr<APlugHandlerInitHook> hook;
    int32_t handlersBefore = 0;
    int32_t codecsBefore = 0;
    int32_t codecsAfter = 0;

    CodecWorld()
    {
        modules = folder.file("modules");
        log = folder.file("log");
        fs::create_directory(modules);
        fs::permissions(modules, fs::perms::owner_all);
        install(modules);
        ::setenv("WS_MODULE_LOG", log.c_str(), 1);
        registry = std::make_unique<FComponentRegistry>(&pool);
        hook = std::make_unique<APlugHandlerInitHook>(registry.get());
        registry->addPluginInitHook(hook.get());
        registerWave();
        handlersBefore = AudioFile::countHandlers();
        codecsBefore = APlugMetaHandler::countCodecs();
        (void)registry->scanFolder(modules);
        codecsAfter = APlugMetaHandler::countCodecs();
    }
    static void install(const std::string& into)
    {
        const std::string target = into + "/testcodec.so";
        fs::copy_file(std::string(WS_CODEC_MODULES) + "/testcodec.so", target);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    }
    std::string takeLog()
    {
        const auto bytes = readAll(log);
        std::error_code ignored;
        fs::remove(log, ignored);
        return std::string(bytes.begin(), bytes.end());
    }
};

CodecWorld& world()
{
    static CodecWorld* s_world = [] {
        static CodecWorld made;
        return &made;
    }();
    return *s_world;
}

FFileType typeOf(const char* extension)
{
    FFileType type;
    type.setDosExtension(extension);
    return type;
}

std::vector<int16_t> ramp(int32_t frames, int32_t channels)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 37 - 9000);
    return samples;
}

// Writes a 16-bit file of the frames through the audio file object; false when it could not.
bool writeCodecFile(const std::string& path, const std::vector<int16_t>& samples, int32_t channels, int32_t bits = 16)
{
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), true));
    file->setSampleRate(48000.0f);
    file->setSampleSize(bits);
    file->setChannelCount(channels);
    AudioAccessStream* access = file->createAccess(AudioFileHandler::kModeReadWrite);
    if (!access)
        return false;
    const auto frames = static_cast<int32_t>(samples.size()) / channels;
    const bool written = access->write(frames, samples.data()) == frames;
    const bool closed = access->close();
    access->releaseAccess();
    return written && closed;
}

TEST(CodecPlugins, ScannedCodecsRegisterAtTheEndWithTheirFlags)
{
    CodecWorld& w = world();
    ASSERT_EQ(w.codecsAfter, w.codecsBefore + 3);
    EXPECT_EQ(APlugMetaHandler::getCodecFlags(typeOf("tcod")), 0x1C);
    EXPECT_EQ(APlugMetaHandler::getCodecFlags(typeOf("tcos")), 0x4);
    EXPECT_EQ(APlugMetaHandler::getCodecFlags(typeOf("wav")), 0);
    ASSERT_NE(APlugMetaHandler::findCodec(typeOf("TCOD")), nullptr) << "extensions compare without case";
    EXPECT_EQ(APlugMetaHandler::findCodec(typeOf("tcod"))->className, "Test Codec");

    ASSERT_GE(AudioFile::countHandlers(), w.handlersBefore + 3);
    const FFileType* appended = AudioFile::getFileTypeAt(w.handlersBefore);
    ASSERT_NE(appended, nullptr);
    EXPECT_STREQ(appended->getDosExtension(), "tcod") << "appended after the built-in formats";
    auto listed = [](uint32_t bits, const char* extension) {
        std::vector<FFileType> found;
        (void)AudioFile::collectFileTypes(found, bits, 0);
        for (const auto& type : found)
            if (type.isSameType(typeOf(extension)))
                return true;
        return false;
    };
    EXPECT_TRUE(listed(AudioFile::kCompressed, "tcod")) << "0x1C registers as 0xC";
    EXPECT_TRUE(listed(AudioFile::kWritable, "tcod"));
    EXPECT_FALSE(listed(AudioFile::kCompressed, "tcos"));
    EXPECT_TRUE(listed(AudioFile::kWritable, "tcos"));
    EXPECT_FALSE(listed(AudioFile::kBuiltIn, "tcod")) << "the codec has no bit 0x2";

    // The scan answers are cached under the class identifier.
    FDefaults* cache = w.pool.getDefaults(w.registry->cacheSetName(w.modules + "/testcodec.so").c_str(),
                                          FModuleFolder::kCacheVersion, false);
    ASSERT_NE(cache, nullptr);
    int32_t flags = 0;
    ASSERT_TRUE(cache->tryGetInt((std::string(kTestCodecId) + "_Flags").c_str(), flags));
    EXPECT_EQ(flags, 0x1C);
    EXPECT_NE(cache->getObject((std::string(kTestCodecId) + "_FileType").c_str(), "FFileType"), nullptr);
}

TEST(CodecPlugins, FilesRoundTripThroughEncoderAndDecoder)
{
    CodecWorld& w = world();
    ScratchFolder out;
    const auto samples = ramp(1000, 2);
    ASSERT_TRUE(writeCodecFile(out.file("take.tcod"), samples, 2));
    const auto bytes = readAll(out.file("take.tcod"));
    ASSERT_EQ(bytes.size(), 16u + samples.size() * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TCOD");
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 1000) << "the header is brought up to date on close";

    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(out.file("take.tcod")).get(), false));
    ASSERT_EQ(file->getFrameCount(), 1000);
    EXPECT_EQ(file->getChannelCount(), 2);
    EXPECT_EQ(file->getSampleRate(), 48000.0);
    EXPECT_TRUE(file->hasFileFlag(AudioFile::kCodecData));
    EXPECT_TRUE(file->getHandler()->canRandomAccess());
    AudioAccessStream* access = file->openAccess(AudioFileHandler::kModeRead);
    ASSERT_NE(access, nullptr);
    std::vector<int16_t> back(samples.size());
    ASSERT_EQ(access->read(1000, back.data()), 1000);
    EXPECT_EQ(back, samples);
    EXPECT_EQ(access->getPosition(), 1000);
    ASSERT_EQ(access->seek(10), 10);
    int16_t frame[2] = {};
    ASSERT_EQ(access->read(1, frame), 1);
    EXPECT_EQ(frame[0], samples[20]);
    EXPECT_EQ(frame[1], samples[21]);
    EXPECT_EQ(access->write(1, frame), -1) << "a read stream has no encoder";
    (void)access->close();
    access->releaseAccess();
    EXPECT_NE(w.takeLog().find("initialize"), std::string::npos);
}

TEST(CodecPlugins, SequentialCodecRefusesOtherSeeks)
{
    (void)world();
    ScratchFolder out;
    const auto samples = ramp(300, 1);
    ASSERT_TRUE(writeCodecFile(out.file("line.tcos"), samples, 1));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(out.file("line.tcos")).get(), false));
    ASSERT_EQ(file->getFrameCount(), 300);
    EXPECT_FALSE(file->hasFileFlag(AudioFile::kCodecData));
    AudioAccessStream* access = file->openAccess(AudioFileHandler::kModeRead);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->seek(0), 0) << "the present position is always reachable";
    EXPECT_EQ(access->seek(100), -1);
    std::vector<int16_t> back(50);
    ASSERT_EQ(access->read(50, back.data()), 50);
    EXPECT_EQ(back, std::vector<int16_t>(samples.begin(), samples.begin() + 50));
    EXPECT_EQ(access->seek(50), 50);
    EXPECT_EQ(access->seek(0), -1);
    (void)access->close();
    access->releaseAccess();
}

TEST(CodecPlugins, FailuresLeaveNoFileAndNoHandler)
{
    (void)world();
    ScratchFolder out;
    // The encoder takes only 16-bit frames: its failing open deletes the new file.
    EXPECT_FALSE(writeCodecFile(out.file("deep.tcod"), ramp(10, 1), 1, 24));
    EXPECT_FALSE(fs::exists(out.file("deep.tcod")));
    // A codec whose initialize fails is not used.
    EXPECT_FALSE(writeCodecFile(out.file("refused.tcor"), ramp(10, 1), 1));
    EXPECT_FALSE(fs::exists(out.file("refused.tcor")));
    // A file that is not the codec's format: no header, no stream, no crash.
    writeAll(out.file("junk.tcod"), {'T', 'C', 'O', 'X', 1, 0, 0, 0});
    auto junk = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(out.file("junk.tcod")).get(), false));
    EXPECT_EQ(junk->getFrameCount(), 0);
    EXPECT_EQ(junk->openAccess(AudioFileHandler::kModeRead), nullptr);
    // Cut headers at every length.
    ASSERT_TRUE(writeCodecFile(out.file("good.tcod"), ramp(4, 1), 1));
    const auto good = readAll(out.file("good.tcod"));
    for (size_t cut = 1; cut < 16; ++cut) {
        writeAll(out.file("cut.tcod"), std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(out.file("cut.tcod")).get(), false));
        EXPECT_EQ(file->getFrameCount(), 0) << cut;
    }
}

// What a second scan of a folder did: modules registered, codecs added, the module's log meanwhile.
struct ScanResult {
    int32_t modules = 0;
    int32_t codecsAdded = 0;
    std::string log;
};

// Registries made here stay to the end: the codecs they register keep pointing at them.
ScanResult scanWithNewRegistry(FDefaultPool& pool, const std::string& folder)
{
    CodecWorld& w = world();
    (void)w.takeLog();
    static std::vector<std::unique_ptr<FComponentRegistry>> s_registries;
    static std::vector<std::unique_ptr<APlugHandlerInitHook>> s_hooks;
    s_registries.push_back(std::make_unique<FComponentRegistry>(&pool));
    s_hooks.push_back(std::make_unique<APlugHandlerInitHook>(s_registries.back().get()));
    s_registries.back()->addPluginInitHook(s_hooks.back().get());
    ScanResult result;
    const int32_t before = APlugMetaHandler::countCodecs();
    result.modules = s_registries.back()->scanFolder(folder);
    result.codecsAdded = APlugMetaHandler::countCodecs() - before;
    result.log = w.takeLog();
    return result;
}

TEST(CodecPlugins, CachedClassRestoresWithoutLoadingItsModule)
{
    CodecWorld& w = world();
    const ScanResult again = scanWithNewRegistry(w.pool, w.modules);
    EXPECT_EQ(again.modules, 1);
    EXPECT_EQ(again.codecsAdded, 3);
    EXPECT_EQ(again.log, "") << "the module was not loaded";
}

TEST(CodecPlugins, ModuleInAFolderOthersCanWriteIsNotLoaded)
{
    ScratchFolder shared;
    const std::string folder = shared.file("open");
    fs::create_directory(folder);
    CodecWorld::install(folder);
    fs::permissions(folder, fs::perms::all);
    static FDefaultPool s_pool;
    const ScanResult open = scanWithNewRegistry(s_pool, folder);
    EXPECT_EQ(open.modules, 0);
    EXPECT_EQ(open.codecsAdded, 0);
    EXPECT_EQ(open.log, "");
}

TEST(CodecPlugins, SettingsAreStoredPerCodecName)
{
    (void)world();
    FDefaultPool pool;
    AudioCodecSettings::setDefaultPool(&pool);
    EXPECT_EQ(AudioPlugCodecSettings::create(typeOf("tcos")), nullptr) << "a codec without settings";
    EXPECT_EQ(AudioPlugCodecSettings::create(typeOf("tcor")), nullptr) << "a codec that fails to start";
    EXPECT_EQ(AudioPlugCodecSettings::create(typeOf("xyz")), nullptr);

    auto settings = AudioPlugCodecSettings::create(typeOf("tcod"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getName(), "Test Codec");
    EXPECT_FALSE(settings->restore("PAudioExport")) << "nothing stored yet";
    OvMedia::PAttributes state;
    int64_t quality = 0;
    ASSERT_TRUE(settings->getState(state));
    ASSERT_TRUE(state.findInt("Quality", quality));
    EXPECT_EQ(quality, 5);
    OvMedia::PAttributes changed;
    changed.setInt("Quality", 9, 0);
    ASSERT_TRUE(settings->setState(changed));
    EXPECT_TRUE(settings->store("PAudioExport"));

    auto fresh = AudioPlugCodecSettings::create(typeOf("tcod"));
    ASSERT_TRUE(fresh->restore("PAudioExport"));
    OvMedia::PAttributes restored;
    ASSERT_TRUE(fresh->getState(restored));
    ASSERT_TRUE(restored.findInt("Quality", quality));
    EXPECT_EQ(quality, 9);
    EXPECT_FALSE(fresh->restore("Elsewhere"));

    AudioCodecSettings renamed("Test Codec 2");
    EXPECT_FALSE(renamed.restore("PAudioExport")) << "a renamed codec finds nothing";
    AudioCodecSettings::setDefaultPool(nullptr);
}

} // namespace codecplugins_test
