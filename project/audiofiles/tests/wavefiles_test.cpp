#include <gtest/gtest.h>

#include <cstring>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace wavefiles_test {

using namespace aftest;

struct Format {
    int32_t bits;
    const char* encoding; // soxi -e
};

const Format kFormats[] = {
    {8, "Unsigned Integer PCM"},
    {16, "Signed Integer PCM"},
    {24, "Signed Integer PCM"},
    {32, "Floating Point PCM"},
};
const int32_t kChannelCounts[] = {1, 2, 6};
constexpr int32_t kFrames = 1001; // odd, so 8- and 24-bit mono data need their pad byte

TEST(WaveFileWriting, ToolsAgreeOnEveryFormatAndChannelCount)
{
    if (!haveTool("soxi") || !haveTool("sox") || !haveTool("python3"))
        GTEST_SKIP() << "sox and python3 are needed";
    ScratchFolder folder;
    const std::string walker = riffWalker(folder);
    for (const Format& format : kFormats) {
        for (int32_t channels : kChannelCounts) {
            SCOPED_TRACE(std::to_string(format.bits) + " bits, " + std::to_string(channels) + " channels");
            const std::string path =
                folder.file("f" + std::to_string(format.bits) + "_" + std::to_string(channels) + ".wav");
            const auto samples = signal(kFrames, channels);
            const auto data = encode(samples, format.bits);
            ASSERT_TRUE(writeWave(path, format.bits, channels, 48000, data));

            EXPECT_EQ(run("soxi -r " + path), "48000\n");
            EXPECT_EQ(run("soxi -c " + path), std::to_string(channels) + "\n");
            EXPECT_EQ(run("soxi -b " + path), std::to_string(format.bits) + "\n");
            EXPECT_EQ(run("soxi -e " + path), std::string(format.encoding) + "\n");
            EXPECT_EQ(run("soxi -s " + path), std::to_string(kFrames) + "\n");

            // sox hands back the samples written, as its own float conversion sees them.
            const std::string raw = run("sox " + path + " -t f32 - 2>/dev/null");
            const auto expected = decode(data, format.bits);
            ASSERT_EQ(raw.size(), expected.size() * 4);
            std::vector<float> got(expected.size());
            std::memcpy(got.data(), raw.data(), raw.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], 1e-6) << "sample " << i;

            int status = 0;
            const std::string walk = run("python3 " + walker + " " + path, &status);
            EXPECT_EQ(status, 0) << walk;
            EXPECT_NE(walk.find("datasize " + std::to_string(data.size())), std::string::npos) << walk;
            const auto offset = walk.find("dataoffset ");
            ASSERT_NE(offset, std::string::npos);
            EXPECT_EQ(std::stol(walk.substr(offset + 11)) % 4, 0) << "samples start at a multiple of 4";

            if (format.bits != 32 && channels <= 2) {
                const std::string py =
                    "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                    "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()); "
                    "sys.stdout.buffer.write(w.readframes(w.getnframes()))\" " +
                    path;
                const std::string out = run(py);
                const std::string head = std::to_string(channels) + " " + std::to_string(format.bits / 8) +
                                         " 48000 " + std::to_string(kFrames) + "\n";
                ASSERT_GE(out.size(), head.size());
                EXPECT_EQ(out.substr(0, head.size()), head);
                EXPECT_EQ(out.substr(head.size()), std::string(data.begin(), data.end()));
            }
        }
    }
}

TEST(WaveFileWriting, OwnReaderGivesBackFormatAndBytes)
{
    ScratchFolder folder;
    for (const Format& format : kFormats) {
        for (int32_t channels : kChannelCounts) {
            SCOPED_TRACE(std::to_string(format.bits) + " bits, " + std::to_string(channels) + " channels");
            const std::string path = folder.file("r.wav");
            const auto data = encode(signal(kFrames, channels), format.bits);
            ASSERT_TRUE(writeWave(path, format.bits, channels, 44100, data));
            auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(path).get(), false));
            ASSERT_TRUE(file->isAvailable());
            EXPECT_EQ(file->getChannelCount(), channels);
            EXPECT_EQ(file->getSampleSize(), format.bits);
            EXPECT_EQ(file->getFrameCount(), kFrames);
            EXPECT_EQ(file->getSampleFormat(), format.bits == 8 ? 0 : format.bits == 32 ? 2 : 1);
            EXPECT_EQ(file->getFrameSize(), channels * format.bits / 8);
            EXPECT_DOUBLE_EQ(file->getSampleRate(), 44100.0);
            for (int32_t mode : {5, 5 | 0x20}) {
                AudioAccessStream* stream = file->openAccess(mode);
                ASSERT_NE(stream, nullptr);
                std::vector<uint8_t> back(data.size() + 64);
                EXPECT_EQ(stream->read(kFrames + 10, back.data()), kFrames) << "mode " << mode;
                back.resize(data.size());
                EXPECT_EQ(back, data) << "mode " << mode;
                EXPECT_TRUE(stream->close());
                stream->releaseAccess();
            }
        }
    }
}

TEST(WaveFileWriting, ThreeChannelsAreExtensibleUnlessRefused)
{
    ScratchFolder folder;
    struct Case {
        int32_t channels;
        int64_t noExtensible;
        uint16_t tag;
    };
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 0xFFFE}, {3, 1, 1}, {6, 0, 0xFFFE}};
    for (const Case& c : cases) {
        const std::string path = folder.file("x.wav");
        ASSERT_TRUE(
            writeWave(path, 16, c.channels, 48000, encode(signal(10, c.channels), 16), [&](AudioFile& f) {
                if (c.noExtensible)
                    f.attributes().setInt("NoWaveExtensibleFormat", 1, 0);
            }));
        const auto bytes = readAll(path);
        size_t pos = 12;
        uint16_t tag = 0;
        while (pos + 8 <= bytes.size()) {
            uint32_t size = 0;
            std::memcpy(&size, &bytes[pos + 4], 4);
            if (std::memcmp(&bytes[pos], "fmt ", 4) == 0) {
                std::memcpy(&tag, &bytes[pos + 8], 2);
                break;
            }
            pos += 8 + size + (size & 1);
        }
        EXPECT_EQ(tag, c.tag) << c.channels << " channels";
    }
}

} // namespace wavefiles_test
