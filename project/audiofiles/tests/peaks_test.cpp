#include <gtest/gtest.h>

#include <utime.h>

#include "foundation/dialog/uprogresshook.h"
#include "project/audiofiles/audioimage.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace peaks_test {

using namespace aftest;

Orvantide::IPtr<FNPath> folderOf(const std::string& text)
{
    return Orvantide::IPtr<FNPath>::adopt(new FNPath((text + "/").c_str(), FPath::kFolder));
}

std::string floatFile(const ScratchFolder& folder, const std::string& name, const std::vector<float>& samples,
                      int32_t channels)
{
    const std::string path = folder.file(name);
    std::vector<uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    EXPECT_TRUE(writeWave(path, 32, channels, 48000, bytes));
    return path;
}

// The peaks a plain loop finds, as the reference.
std::vector<float> referencePeaks(const std::vector<float>& s, int32_t channels, int32_t perPeak)
{
    std::vector<float> out;
    const size_t frames = s.size() / static_cast<size_t>(channels);
    for (size_t k = 0; k < frames; k += static_cast<size_t>(perPeak))
        for (int32_t c = 0; c < channels; ++c) {
            float pos = 0, neg = 0;
            for (size_t i = k; i < std::min(frames, k + static_cast<size_t>(perPeak)); ++i) {
                const float v = s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                pos = std::max(pos, v);
                neg = std::max(neg, -v);
            }
            out.push_back(pos);
            out.push_back(neg);
        }
    return out;
}

TEST(PeakFiles, StereoThousandFramesGiveFourPeaksAndA160ByteFile)
{
    ScratchFolder folder;
    const auto samples = signal(1000, 2);
    auto file = openFile(floatFile(folder, "s.wav", samples, 2));
    ASSERT_TRUE(file->isAvailable());
    auto peakFolder = folderOf(folder.path());
    auto peakPath = AudioImage::peakPathFor(file.get(), *peakFolder, nullptr);
    ASSERT_TRUE(peakPath);
    EXPECT_EQ(std::string(peakPath->getName().getText()), "s.peak") << "beside its audio file: no suffix";
    auto image = Orvantide::IPtr<AudioImage>::adopt(new AudioImage(file.get(), peakPath.get(), false));
    UProgressHook progress;
    ASSERT_TRUE(image->ensurePeaks(false, nullptr, &progress));
    EXPECT_EQ(progress.getText(), "Update Image");
    EXPECT_EQ(progress.getProgress(), 1000);
    EXPECT_EQ(image->getEntryCount(), 8);
    const auto expected = referencePeaks(samples, 2, 256);
    EXPECT_EQ(std::vector<float>(image->getPeaks().begin(), image->getPeaks().begin() + 16), expected);

    const std::string peakFile = peakPath->getSystemText();
    EXPECT_EQ(readAll(peakFile).size(), 96u + 64u);
    if (haveTool("python3")) {
        const std::string out =
            run("python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
                "print(struct.unpack('>4sHHiiiiii', d[:32]), d[32:96].rstrip(b'\\\\0').decode())\" " +
                peakFile);
        const std::string full = file->getPath()->folderText().getText() + std::string("s.wav");
        const std::string expectedHead =
            "(b'PIFF', 1, 200, 96, 2, 1000, 256, -1, " + std::string(full.size() <= 63 ? "0" : "");
        EXPECT_EQ(out.rfind(expectedHead, 0), 0u) << out;
    }

    // Found again, loaded from the file: the same peaks, without reading the audio.
    auto found = AudioImage::findImage(file.get(), *peakFolder, nullptr);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getEntryCount(), 8);
    EXPECT_EQ(found->getPeaks(),
              std::vector<float>(image->getPeaks().begin(), image->getPeaks().begin() + 16));
}

TEST(PeakFiles, NegativeAudioHasOnlyNegativePeaks)
{
    ScratchFolder folder;
    std::vector<float> samples(600);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = -0.001f * static_cast<float>(i % 300) - 0.01f;
    auto file = openFile(floatFile(folder, "n.wav", samples, 1));
    AudioImage image(file.get(), nullptr, false);
    ASSERT_TRUE(image.computePeaks(false, 0, 0, nullptr, nullptr));
    ASSERT_EQ(image.getEntryCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(image.getPeaks()[static_cast<size_t>(k) * 2], 0.0f);
        EXPECT_GT(image.getPeaks()[static_cast<size_t>(k) * 2 + 1], 0.0f);
    }
}

TEST(PeakFiles, OutdatedRevisedOrDamagedFilesAreNotUsed)
{
    ScratchFolder folder;
    const std::string audio = floatFile(folder, "d.wav", signal(1000, 2), 2);
    auto file = openFile(audio);
    ASSERT_TRUE(file->isAvailable());
    auto peakFolder = folderOf(folder.path());
    auto peakPath = AudioImage::peakPathFor(file.get(), *peakFolder, nullptr);
    AudioImage image(file.get(), peakPath.get(), false);
    ASSERT_TRUE(image.ensurePeaks(false, nullptr));
    const auto good = readAll(peakPath->getSystemText());
    ASSERT_EQ(good.size(), 160u);

    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        size_t cut;
    };
    const std::vector<Case> cases = {
        {"revision 201", 6, {0, 201}, 0},
        {"version 2", 4, {0, 2}, 0},
        {"0 frames per peak", 20, {0, 0, 0, 0}, 0},
        {"1 frame per peak, no data for it", 20, {0, 0, 0, 1}, 0},
        {"huge channel count", 12, {0x7F, 0xFF, 0xFF, 0xFF}, 0},
        {"other frame count", 16, {0, 0, 3, 0xE9}, 0},
        {"short data", 0, {}, 150},
        {"header only", 0, {}, 96},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        if (c.cut)
            bytes.resize(c.cut);
        writeAll(peakPath->getSystemText(), bytes);
        EXPECT_FALSE(AudioImage::findImage(file.get(), *peakFolder, nullptr) &&
                     AudioImage::findImage(file.get(), *peakFolder, nullptr)->getEntryCount() == 8)
            << c.what;
        AudioImage again(file.get(), peakPath.get(), true);
        EXPECT_EQ(again.getEntryCount(), 0) << c.what;
        EXPECT_TRUE(again.isIncomplete()) << c.what;
    }

    // A good file made older than its audio file is outdated, and rebuilt by ensurePeaks.
    writeAll(peakPath->getSystemText(), good);
    struct utimbuf old = {1000000, 1000000};
    ASSERT_EQ(::utime(peakPath->getSystemText().c_str(), &old), 0);
    AudioImage stale(file.get(), peakPath.get(), true);
    EXPECT_EQ(stale.getEntryCount(), 0);
    ASSERT_TRUE(stale.ensurePeaks(false, nullptr));
    EXPECT_FALSE(stale.isOutdated());
    EXPECT_EQ(readAll(peakPath->getSystemText()), good);
}

TEST(PeakFiles, NamesAndHashesFollowThePathLength)
{
    ScratchFolder folder;
    auto peakFolder = folderOf(folder.path() + "/peaks");
    std::filesystem::create_directories(folder.path() + "/peaks");
    const std::string prefix = folder.path() + "/";
    for (size_t length : {63u, 64u}) {
        ASSERT_LT(prefix.size() + 6, length) << "the scratch folder is too deep for this test";
        const std::string name = std::string(length - prefix.size() - 4, 'a') + ".wav";
        const std::string audio = floatFile(folder, name, signal(300, 1), 1);
        ASSERT_EQ(audio.size(), length);
        auto file = openFile(audio);
        ASSERT_TRUE(file->isAvailable());
        auto peakPath = AudioImage::peakPathFor(file.get(), *peakFolder, nullptr);
        const std::string peakName = peakPath->getName().getText();
        EXPECT_NE(peakName.find(std::to_string(std::abs(AudioImage::pathHash(audio)))), std::string::npos)
            << "elsewhere than the peak folder: the hash suffix";
        AudioImage image(file.get(), peakPath.get(), false);
        ASSERT_TRUE(image.ensurePeaks(false, nullptr));
        const auto bytes = readAll(peakPath->getSystemText());
        ASSERT_GE(bytes.size(), 96u);
        const std::string stored(reinterpret_cast<const char*>(&bytes[32]));
        int32_t hash = 0;
        for (int i = 0; i < 4; ++i)
            hash =
                static_cast<int32_t>(static_cast<uint32_t>(hash) << 8 | bytes[28 + static_cast<size_t>(i)]);
        if (length == 63) {
            EXPECT_EQ(stored, audio);
            EXPECT_EQ(hash, 0);
        } else {
            EXPECT_EQ(stored, name);
            EXPECT_EQ(hash, AudioImage::pathHash(prefix));
        }
    }

    // An "Audio" folder beside the peak folder: no suffix.
    std::filesystem::create_directories(folder.path() + "/Audio");
    const std::string inAudio = floatFile(folder, "Audio/take.wav", signal(10, 1), 1);
    auto file = openFile(inAudio);
    auto peakPath = AudioImage::peakPathFor(file.get(), *peakFolder, nullptr);
    EXPECT_EQ(std::string(peakPath->getName().getText()), "take.peak");
}

TEST(PeakFiles, BuilderEqualsComputedPeaks)
{
    ScratchFolder folder;
    const int32_t frames = 5000;
    const auto samples = signal(frames, 2);
    auto file = openFile(floatFile(folder, "b.wav", samples, 2));
    ASSERT_TRUE(file->isAvailable());
    AudioImage computed(file.get(), nullptr, false);
    ASSERT_TRUE(computed.computePeaks(false, 0, 0, nullptr, nullptr));

    for (int32_t piece : {1, 100, 333, 1024}) {
        AudioImage built(file.get(), nullptr, false);
        AudioImageBuilder builder(built);
        builder.reset();
        for (int32_t done = 0; done < frames;) {
            const int32_t n = std::min(piece, frames - done);
            ASSERT_TRUE(builder.addFrames(samples.data() + static_cast<size_t>(done) * 2, n));
            done += n;
            if (done % 2048 < piece)
                builder.flush();
        }
        builder.finish();
        ASSERT_EQ(built.getEntryCount(), computed.getEntryCount()) << "pieces of " << piece;
        EXPECT_EQ(std::vector<float>(built.getPeaks().begin(),
                                     built.getPeaks().begin() + built.getEntryCount() * 2),
                  std::vector<float>(computed.getPeaks().begin(),
                                     computed.getPeaks().begin() + computed.getEntryCount() * 2))
            << "pieces of " << piece;
    }

    AudioImage overrun(file.get(), nullptr, false);
    AudioImageBuilder unflushed(overrun);
    unflushed.reset();
    bool ok = true;
    for (int i = 0; i < 1000 && ok; ++i)
        ok = unflushed.addFrames(samples.data(), 2048);
    EXPECT_FALSE(ok) << "a ring never flushed overruns";
    EXPECT_TRUE(unflushed.hasFailed());
}

TEST(PeakFiles, CancelledComputationWritesNothing)
{
    ScratchFolder folder;
    auto file = openFile(floatFile(folder, "c.wav", signal(40000, 1), 1));
    auto peakPath = AudioImage::peakPathFor(file.get(), *folderOf(folder.path()), nullptr);
    AudioImage image(file.get(), peakPath.get(), false);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(image.ensurePeaks(false, &cancel));
    EXPECT_FALSE(std::filesystem::exists(peakPath->getSystemText()));
}

} // namespace peaks_test
