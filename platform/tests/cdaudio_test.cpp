#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/cdaudio/cdaudio.h"

namespace cdaudio_test {

using namespace platform::cd;

// A BIN/CUE image in a scratch folder: audio tracks of the given sector counts, every byte of
// sector s at offset k being (s * 7 + k) & 0xFF.
class CdImage {
public:
    explicit CdImage(const std::vector<int32_t>& sectors, bool overlap = false)
    {
        static int s_counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("cdimage-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_folder);
        std::ofstream bin(m_folder / "disc.bin", std::ios::binary);
        int32_t total = 0;
        for (int32_t n : sectors)
            total += n;
        std::vector<uint8_t> sector(kSectorBytes);
        for (int32_t s = 0; s < total; ++s) {
            for (int32_t k = 0; k < kSectorBytes; ++k)
                sector[static_cast<size_t>(k)] = static_cast<uint8_t>((s * 7 + k) & 0xFF);
            bin.write(reinterpret_cast<const char*>(sector.data()), kSectorBytes);
        }
        std::ofstream cue(m_folder / "disc.cue");
        cue << "FILE \"disc.bin\" BINARY\n";
        int32_t start = 0;
        for (size_t t = 0; t < sectors.size(); ++t) {
            int32_t at = start;
            if (overlap) // backwards: the second track starts before the first
                at = t == 0 ? 10 * kSectorsPerSecond : 2 * kSectorsPerSecond;
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", int(t + 1),
                          at / (60 * 75), (at / 75) % 60, at % 75);
            cue << line;
            start += sectors[t];
        }
    }
    ~CdImage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string cue() const { return (m_folder / "disc.cue").string(); }

private:
    std::filesystem::path m_folder;
};

TEST(CdAudioImage, TableOfContentsOfAnImage)
{
    CdImage image({750, 1500, 300});
    Drive drive;
    ASSERT_TRUE(drive.open(image.cue()));
    std::vector<TocEntry> toc;
    ASSERT_TRUE(drive.readToc(toc));
    ASSERT_EQ(toc.size(), 3u);
    EXPECT_EQ(toc[0].firstSector, 0);
    EXPECT_EQ(toc[0].endSector, 750);
    EXPECT_EQ(toc[1].firstSector, 750);
    EXPECT_EQ(toc[2].endSector, 2550);
    EXPECT_TRUE(toc[2].audio);
    EXPECT_TRUE(drive.speeds().empty());

    Drive none;
    EXPECT_FALSE(none.open("/nonexistent/disc.cue"));
    EXPECT_FALSE(none.readToc(toc));
    EXPECT_TRUE(toc.empty());
}

TEST(CdAudioImage, BackwardsTracksMakeNoDisc)
{
    CdImage image({750, 1500}, true);
    Drive drive;
    if (!drive.open(image.cue()))
        GTEST_SKIP() << "the cue reader refuses the sheet itself";
    std::vector<TocEntry> toc;
    EXPECT_FALSE(drive.readToc(toc));
    EXPECT_TRUE(toc.empty());
}

TEST(CdAudioImage, BurstAndSecureGiveTheSameBytes)
{
    CdImage image({300, 200});
    Drive drive;
    ASSERT_TRUE(drive.open(image.cue()));
    for (ExtractMode mode : {ExtractMode::Burst, ExtractMode::Secure}) {
        SCOPED_TRACE(mode == ExtractMode::Burst ? "burst" : "secure");
        std::vector<uint8_t> got;
        int32_t lastDone = 0;
        ASSERT_TRUE(drive.extract(310, 349, mode, [&](const uint8_t* bytes, size_t count, int32_t done) {
            got.insert(got.end(), bytes, bytes + count);
            lastDone = done;
            return true;
        }));
        EXPECT_EQ(lastDone, 40);
        ASSERT_EQ(got.size(), size_t(40) * kSectorBytes);
        for (int32_t s = 0; s < 40; ++s)
            for (int32_t k : {0, 1, 1000, kSectorBytes - 1})
                ASSERT_EQ(got[size_t(s) * kSectorBytes + size_t(k)], uint8_t(((310 + s) * 7 + k) & 0xFF))
                    << "sector " << s << " byte " << k;
        // The sink stops the extraction.
        int32_t calls = 0;
        EXPECT_FALSE(drive.extract(0, 299, mode, [&](const uint8_t*, size_t, int32_t) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2);
    }
    EXPECT_FALSE(drive.extract(10, 5, ExtractMode::Burst, [](const uint8_t*, size_t, int32_t) { return true; }));
}

} // namespace cdaudio_test
