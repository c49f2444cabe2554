#include <gtest/gtest.h>

#ifdef WS_HAVE_LIBCDDB
#include <cddb/cddb.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "files/path/fnpath.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/cd/audiocdgrabber.h"
#include "project/audiofiles/cd/cddb.h"
#include "project/audiofiles/cd/cdaudioplayer.h"
#include "project/audio/audiostreamplayer.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace cdgrabber_test {

using namespace aftest;
using platform::cd::kSectorBytes;

uint8_t imageByte(int32_t sector, int32_t k)
{
    return static_cast<uint8_t>((sector * 7 + k) & 0xFF);
}

// A BIN/CUE image of audio tracks of the given sector counts in the folder.
std::string makeImage(const ScratchFolder& folder, const std::vector<int32_t>& sectors)
{
    std::ofstream bin(folder.file("disc.bin"), std::ios::binary);
    int32_t total = 0;
    for (int32_t n : sectors)
        total += n;
    std::vector<uint8_t> sector(kSectorBytes);
    for (int32_t s = 0; s < total; ++s) {
        for (int32_t k = 0; k < kSectorBytes; ++k)
            sector[static_cast<size_t>(k)] = imageByte(s, k);
        bin.write(reinterpret_cast<const char*>(sector.data()), kSectorBytes);
    }
    std::ofstream cue(folder.file("disc.cue"));
    cue << "FILE \"disc.bin\" BINARY\n";
    int32_t start = 0;
    for (size_t t = 0; t < sectors.size(); ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", int(t + 1),
                      start / (60 * 75), (start / 75) % 60, start % 75);
        cue << line;
        start += sectors[t];
    }
    return folder.file("disc.cue");
}

struct Recorder : AudioCDGrabberCallback {
    std::vector<std::string> started, grabbed;
    std::atomic<int> finished{0};
    std::function<void(float)> onProgress;
    void grabbingFinished() override { ++finished; }
    void grabbingProgress(float percent) override
    {
        if (onProgress)
            onProgress(percent);
    }
    void grabbingStarted(const FPath* path, int32_t) override { started.push_back(path ? path->getName().getText() : ""); }
    void fileGrabbed(const FPath& path) override { grabbed.push_back(path.getName().getText()); }
};

class CdGrabberTest : public ::testing::Test {
protected:
    void openOn(const std::vector<int32_t>& sectors)
    {
        m_grabber = Orvantide::IPtr<EACGrabber>::adopt(new EACGrabber);
        m_grabber->setDevices({makeImage(m_images, sectors)});
        ASSERT_TRUE(m_grabber->open());
        ASSERT_EQ(m_grabber->readToc(), static_cast<int32_t>(sectors.size()));
    }
    void setDestination(const std::string& name)
    {
        auto dest = Orvantide::IPtr<FNPath>::adopt(new FNPath(name.c_str(), FNPath(m_out.path().c_str(), FPath::kFolder), FPath::kFile));
        m_grabber->setDestination(dest.get());
    }
    // The frames of a written track against the image's sectors.
    void expectTrackFile(const std::string& name, int32_t first, int32_t count)
    {
        const auto bytes = readAll(m_out.file(name));
        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(pathOf(m_out.file(name)).get(), false));
        ASSERT_EQ(file->getFrameCount(), int64_t(count) * kSectorBytes / 4) << name;
        const size_t offset = bytes.size() - size_t(count) * kSectorBytes;
        for (int32_t s = 0; s < count; s += 7)
            for (int32_t k : {0, 5, kSectorBytes - 1})
                ASSERT_EQ(bytes[offset + size_t(s) * kSectorBytes + size_t(k)], imageByte(first + s, k))
                    << name << " sector " << s;
    }

    ScratchFolder m_images, m_out;
    Orvantide::IPtr<EACGrabber> m_grabber;
};

TEST_F(CdGrabberTest, CopyRangesFollowTheTrackTable)
{
    openOn({18000, 300});
    EXPECT_EQ(m_grabber->getTrackLength(0), 18000);
    EXPECT_EQ(m_grabber->getTrackStart(1), 18000);
    EXPECT_EQ(m_grabber->getTrackStart(2), 0); // one past the table
    EXPECT_EQ(m_grabber->getTrackLength(2), 0);
    int32_t first = 0, last = 0;
    m_grabber->setCopyStart(0, 750);
    ASSERT_TRUE(m_grabber->copyRange(0, first, last));
    EXPECT_EQ(first, 750);
    EXPECT_EQ(last, 17999);
    EXPECT_EQ(m_grabber->getCopyLength(0), 18000);
    m_grabber->setCopyLength(0, 1500);
    ASSERT_TRUE(m_grabber->copyRange(0, first, last));
    EXPECT_EQ(first, 750);
    EXPECT_EQ(last, 2249);
    m_grabber->setCopyLength(0, 40000); // never into the next track
    ASSERT_TRUE(m_grabber->copyRange(0, first, last));
    EXPECT_EQ(last, 17999);
    m_grabber->resetCopyRange(0);
    EXPECT_EQ(m_grabber->getCopyStart(0), 0);
    EXPECT_EQ(m_grabber->getCopyLength(0), 18000);
}

TEST_F(CdGrabberTest, FileNamesFollowTrackAndDestination)
{
    openOn({75, 75, 75});
    std::string name;
    setDestination("Song");
    ASSERT_TRUE(m_grabber->getTrackFileName(2, name));
    EXPECT_EQ(name, "Song 03");
    setDestination("");
    ASSERT_TRUE(m_grabber->getTrackFileName(2, name));
    EXPECT_EQ(name, "CD Track 03");
    m_grabber->setTrackName(2, "Third");
    ASSERT_TRUE(m_grabber->getTrackFileName(2, name));
    EXPECT_EQ(name, "Third");
}

TEST_F(CdGrabberTest, BurstAndSecureRipsWriteTheSelectedTracks)
{
    for (bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "burst");
        openOn({75, 150, 60});
        m_grabber->setSecureMode(secure);
        setDestination("Song");
        writeAll(m_out.file("Song 03.wav"), {1, 2, 3}); // taken: the rip gets a new name
        auto* recorder = new Recorder;
        m_grabber->setCallback(std::unique_ptr<AudioCDGrabberCallback>(recorder));
        m_grabber->setTrackSelected(0, true);
        m_grabber->setTrackSelected(2, true);
        ASSERT_TRUE(m_grabber->startGrab());
        ASSERT_TRUE(m_grabber->waitForWorker(20000));
        EXPECT_FALSE(m_grabber->isBusy());
        EXPECT_EQ(m_grabber->getResult(), -1);
        EXPECT_EQ(recorder->finished.load(), 1);
        ASSERT_EQ(recorder->grabbed.size(), 2u);
        EXPECT_EQ(recorder->grabbed[0], "Song 01.wav");
        EXPECT_NE(recorder->grabbed[1], "Song 03.wav");
        EXPECT_EQ(readAll(m_out.file("Song 03.wav")), (std::vector<uint8_t>{1, 2, 3}));
        expectTrackFile("Song 01.wav", 0, 75);
        expectTrackFile(recorder->grabbed[1], 225, 60);
        EXPECT_FALSE(std::filesystem::exists(m_out.file("Song 02.wav")));
        for (const auto& entry : std::filesystem::directory_iterator(m_out.path()))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(CdGrabberTest, CancelDeletesOnlyTheTrackInProgress)
{
    openOn({75, 600});
    setDestination("Take");
    auto* recorder = new Recorder;
    EACGrabber* grabber = m_grabber.get();
    recorder->onProgress = [recorder, grabber](float) {
        if (recorder->started.size() == 2)
            grabber->cancel();
    };
    m_grabber->setCallback(std::unique_ptr<AudioCDGrabberCallback>(recorder));
    m_grabber->selectAllTracks(true);
    ASSERT_TRUE(m_grabber->startGrab());
    ASSERT_TRUE(m_grabber->waitForWorker(20000));
    EXPECT_EQ(m_grabber->getResult(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_out.file("Take 01.wav")));
    EXPECT_FALSE(std::filesystem::exists(m_out.file("Take 02.wav")));
    EXPECT_EQ(recorder->grabbed, std::vector<std::string>{"Take 01.wav"});
}

TEST_F(CdGrabberTest, NoDestinationFolderNoRun)
{
    openOn({75});
    m_grabber->selectAllTracks(true);
    EXPECT_FALSE(m_grabber->startGrab());
    auto bare = Orvantide::IPtr<FNPath>::adopt(new FNPath("Song", FPath::kFile));
    m_grabber->setDestination(bare.get());
    EXPECT_FALSE(m_grabber->startGrab());
    EXPECT_FALSE(m_grabber->isBusy());
}

TEST(Cddb, DiscIdAgreesWithLibcddb)
{
#ifndef WS_HAVE_LIBCDDB
    GTEST_SKIP() << "libcddb2-dev is needed";
#else
    const std::vector<std::vector<int32_t>> discs = {{18000, 300}, {75}, {13000, 22000, 9000, 1500, 44000}};
    for (const auto& lengths : discs) {
        std::vector<platform::cd::TocEntry> toc;
        cddb_disc_t* disc = cddb_disc_new();
        int32_t at = 0;
        for (int32_t n : lengths) {
            toc.push_back({true, at, at + n});
            cddb_track_t* track = cddb_track_new();
            cddb_track_set_frame_offset(track, at + 150);
            cddb_disc_add_track(disc, track);
            at += n;
        }
        cddb_disc_set_length(disc, static_cast<unsigned>((at + 150) / 75));
        ASSERT_EQ(cddb_disc_calc_discid(disc), 1);
        EXPECT_EQ(cddb::discId(toc), cddb_disc_get_discid(disc));
        cddb_disc_destroy(disc);
    }
#endif
}

TEST(Cddb, AnswersBecomeSafeNames)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"AC/DC", "AC-DC"},
        {"..", ""},
        {".", ""},
        {std::string("a\0b", 3), "ab"},
        {"tab\there\x7f", "tabhere"},
        {"Caf\xe9", "Caf\xc3\xa9"},            // Latin-1 becomes UTF-8
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},        // UTF-8 stays
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "\xc3\xa9", std::string(254, 'x')}, // never half a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(cddb::safeName(c.in), c.out) << c.in.size();

    const std::string answer = "# xmcd\r\nDTITLE=Some Band / ../../etc\r\nTTITLE0=One/Two\r\nTTITLE1=" +
                               std::string(1000, 'y') + "\r\nTTITLE1=more\r\nTTITLE7=out of range\r\nTTITLE2=" +
                               std::string(5000, 'z'); // never ends
    cddb::DiscNames names;
    ASSERT_TRUE(cddb::parseReadAnswer(answer, names, 3));
    EXPECT_EQ(names.artist, "Some Band");
    EXPECT_EQ(names.title, "..-..-etc");
    ASSERT_EQ(names.tracks.size(), 3u);
    EXPECT_EQ(names.tracks[0], "One-Two");
    EXPECT_EQ(names.tracks[1], std::string(255, 'y'));
    EXPECT_EQ(names.tracks[2], std::string(255, 'z'));
    EXPECT_FALSE(cddb::parseReadAnswer(std::string(200000, 'q'), names, 3));
}

TEST_F(CdGrabberTest, FoundNamesNameTheFiles)
{
    openOn({75, 75});
    cddb::DiscNames names;
    names.artist = "Band";
    names.title = "Record";
    names.tracks = {"..", "Intro/Outro"};
    m_grabber->applyNames(names);
    std::string title, name;
    ASSERT_TRUE(m_grabber->getDiscTitle(title));
    EXPECT_EQ(title, "Band - Record");
    setDestination("Song");
    ASSERT_TRUE(m_grabber->getTrackFileName(0, name));
    EXPECT_EQ(name, "Song 01"); // an unusable name falls back to the default
    ASSERT_TRUE(m_grabber->getTrackFileName(1, name));
    EXPECT_EQ(name, "Intro-Outro");
    EXPECT_NE(m_grabber->getDiscId(), 0u);
}

} // namespace cdgrabber_test

namespace cdgrabber_test {

TEST_F(CdGrabberTest, ArrivingDiscGetsItsNamesFromTheServer)
{
    std::vector<std::string> asked;
    std::mutex askedLock;
    m_grabber = Orvantide::IPtr<EACGrabber>::adopt(new EACGrabber);
    m_grabber->setDevices({makeImage(m_images, {75, 150})});
    m_grabber->setCddbFetch([&](const std::string& query, std::string& body) {
        std::lock_guard<std::mutex> hold(askedLock);
        asked.push_back(query);
        if (query.find("cddb+query") != std::string::npos)
            body = "211 close matches\r\nrock 0a01e602 Band / Record\r\nmisc 0a01e602 Other\r\n.\r\n";
        else
            body = "210 rock 0a01e602\r\nDTITLE=Band / Record\r\nTTITLE0=First/Song\r\nTTITLE1=" +
                   std::string(400, 's') + "\r\n.\r\n";
        return true;
    });
    ASSERT_TRUE(m_grabber->open());
    ASSERT_EQ(m_grabber->readToc(), 2); // the disc arrives: one lookup starts
    ASSERT_TRUE(m_grabber->waitForLookup(20000));
    std::string title, name;
    ASSERT_TRUE(m_grabber->getDiscTitle(title));
    EXPECT_EQ(title, "Band - Record");
    ASSERT_TRUE(m_grabber->getTrackFileName(0, name));
    EXPECT_EQ(name, "First-Song");
    ASSERT_TRUE(m_grabber->getTrackFileName(1, name));
    EXPECT_EQ(name, std::string(255, 's'));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].rfind("/~cddb/cddb.cgi?cmd=cddb+query+", 0), 0u) << asked[0];
    EXPECT_NE(asked[1].find("cmd=cddb+read+rock+0a01e602"), std::string::npos) << asked[1];
    EXPECT_EQ(m_grabber->readToc(), 2); // the same disc: no second lookup
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CdGrabberTest, ServerTextNeverReachesTheNextQuery)
{
    openOn({75});
    int reads = 0;
    m_grabber->setCddbFetch([&](const std::string& query, std::string& body) {
        if (query.find("cddb+read") != std::string::npos)
            ++reads;
        body = "200 ../../x 0a01e602 Band / Record\r\n";
        return true;
    });
    EXPECT_FALSE(m_grabber->lookupNames());
    EXPECT_EQ(reads, 0);
    std::string title;
    EXPECT_FALSE(m_grabber->getDiscTitle(title));
}

} // namespace cdgrabber_test

namespace cdgrabber_test {

// Takes what it is given (after refusing the first `refusals` writes) and plays as the test says.
class FakeCdPlayer final : public AudioStreamPlayer {
public:
    FakeCdPlayer() : AudioStreamPlayer(2) {}
    AudioAccessStream* openAccess(int32_t mode) override { return (mode & 2) ? this : nullptr; }
    int32_t write(int32_t frames, const void* data) override
    {
        if (refusals > 0) {
            --refusals;
            return 0;
        }
        const auto* f = static_cast<const float*>(data);
        std::lock_guard<std::mutex> hold(lock);
        samples.insert(samples.end(), f, f + 2 * frames);
        m_written += frames;
        return frames;
    }
    void waitUntilPlayed(bool) override { m_played.store(m_written.load()); }
    void setPlayed(int64_t frames) { m_played.store(frames); }

    int32_t refusals = 0;
    std::mutex lock;
    std::vector<float> samples;
};

Orvantide::IPtr<FakeCdPlayer> s_lastCdPlayer;
int32_t s_cdPlayerRefusals = 0;

AudioStreamPlayer* makeFakeCdPlayer(int32_t channels)
{
    EXPECT_EQ(channels, 2);
    auto* player = new FakeCdPlayer;
    player->refusals = s_cdPlayerRefusals;
    s_lastCdPlayer = Orvantide::IPtr<FakeCdPlayer>::share(player); // the test's own reference
    return player;
}

class CdPlayTest : public CdGrabberTest {
protected:
    void SetUp() override
    {
        s_cdPlayerRefusals = 0;
        CDAudioPlayer::setPlayerMaker(&makeFakeCdPlayer);
    }
    void TearDown() override
    {
        if (m_grabber)
            (void)m_grabber->waitForWorker(20000);
        CDAudioPlayer::setPlayerMaker(nullptr);
        s_lastCdPlayer = nullptr;
    }
};

TEST_F(CdPlayTest, PositionCountsPastTheThirtyTwoBitRange)
{
    CDAudioPlayer player(750, 400000);
    ASSERT_TRUE(player.isOpen());
    // 40 minutes: frames times 75 is above 2^32.
    const int64_t frames = int64_t(44100) * 60 * 40;
    s_lastCdPlayer->setPlayed(frames);
    EXPECT_EQ(player.position(), 750 + 40 * 60 * 75);
    EXPECT_FALSE(s_lastCdPlayer->isStopped());
    s_lastCdPlayer->setPlayed(frames * 3);
    EXPECT_EQ(player.position(), 750 + 400000) << "held at the length";
    EXPECT_TRUE(s_lastCdPlayer->isStopped()) << "and the output stops there";
}

TEST_F(CdPlayTest, WriteConvertsAndRetriesThreeTimes)
{
    const uint8_t bytes[8] = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x01, 0x00};
    s_cdPlayerRefusals = 3;
    {
        CDAudioPlayer player(0, 10);
        ASSERT_TRUE(player.write(sizeof bytes, bytes));
        EXPECT_EQ(s_lastCdPlayer->samples,
                  (std::vector<float>{-1.0f, 32767.0f / 32768.0f, 0.5f, 1.0f / 32768.0f}));
    }
    s_cdPlayerRefusals = 4;
    CDAudioPlayer refused(0, 10);
    EXPECT_FALSE(refused.write(sizeof bytes, bytes));
    EXPECT_TRUE(s_lastCdPlayer->samples.empty());
}

TEST_F(CdPlayTest, PlayModeSendsTheCopyRangeToThePlayer)
{
    openOn({75, 150});
    EXPECT_EQ(m_grabber->getPlayPosition(), -1) << "nothing plays";
    auto* recorder = new Recorder;
    m_grabber->setCallback(std::unique_ptr<AudioCDGrabberCallback>(recorder));
    m_grabber->setTrackSelected(1, true);
    m_grabber->setCopyStart(1, 30);
    ASSERT_TRUE(m_grabber->startPlay()) << "playing needs no destination";
    ASSERT_TRUE(m_grabber->waitForWorker(20000));
    EXPECT_EQ(m_grabber->getResult(), -1);
    EXPECT_EQ(m_grabber->getFlags() & (AudioCDGrabber::kBusy | AudioCDGrabber::kPlaying), 0);
    EXPECT_EQ(recorder->started, std::vector<std::string>{""}) << "started without a path";
    EXPECT_TRUE(recorder->grabbed.empty());
    EXPECT_EQ(recorder->finished.load(), 1);
    ASSERT_TRUE(s_lastCdPlayer);
    const auto& samples = s_lastCdPlayer->samples;
    ASSERT_EQ(samples.size(), size_t(120) * kSectorBytes / 2);
    const int32_t sector = 75 + 30;
    const auto first = static_cast<int16_t>(imageByte(sector, 0) | imageByte(sector, 1) << 8);
    EXPECT_EQ(samples[0], first / 32768.0f);
    EXPECT_TRUE(s_lastCdPlayer->isStopped()) << "the player is stopped and released after the track";
    EXPECT_EQ(m_grabber->getPlayPosition(), -1);
    EXPECT_TRUE(std::filesystem::is_empty(m_out.path()));
}

TEST_F(CdPlayTest, CancelStopsTheOutputAtOnce)
{
    openOn({600});
    auto* recorder = new Recorder;
    EACGrabber* grabber = m_grabber.get();
    std::atomic<int64_t> seen{-2};
    recorder->onProgress = [grabber, &seen](float) {
        if (seen.load() == -2) {
            seen = grabber->getPlayPosition();
            grabber->cancel();
        }
    };
    m_grabber->setCallback(std::unique_ptr<AudioCDGrabberCallback>(recorder));
    m_grabber->selectAllTracks(true);
    m_grabber->setCopyStart(0, 75);
    ASSERT_TRUE(m_grabber->startPlay());
    ASSERT_TRUE(m_grabber->waitForWorker(20000));
    EXPECT_EQ(seen.load(), 75) << "nothing played yet: the copy start";
    EXPECT_EQ(m_grabber->getResult(), 0);
    ASSERT_TRUE(s_lastCdPlayer);
    EXPECT_TRUE(s_lastCdPlayer->isStopped());
    EXPECT_LT(s_lastCdPlayer->samples.size(), size_t(525) * kSectorBytes / 2);
}

} // namespace cdgrabber_test
