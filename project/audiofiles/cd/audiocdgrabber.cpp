#include "project/audiofiles/cd/audiocdgrabber.h"

#include "project/audiofiles/cd/cdaudioplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "platform/net/httpget.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"

CM_REGISTER_CLASS(AudioCDGrabber, 0)
CM_REGISTER_CLASS(EACGrabber, 0)

namespace cdgrabber_detail {

std::atomic<AudioCDGrabber*> s_liveGrabber{nullptr};

FDefaults* grabberSettings()
{
    return FDefaultPool::global().getDefaults("AudioCDGrabber", 0, true);
}

bool validIndex(int32_t index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace cdgrabber_detail

// ---------------------------------------------------------------------------------------------- base

AudioCDGrabber::AudioCDGrabber()
{
    cdgrabber_detail::s_liveGrabber = this;
}

AudioCDGrabber::~AudioCDGrabber()
{
    AudioCDGrabber* self = this;
    cdgrabber_detail::s_liveGrabber.compare_exchange_strong(self, nullptr);
}

void AudioCDGrabber::setCallback(std::unique_ptr<AudioCDGrabberCallback> callback)
{
    if (callback.get() != m_callback.get())
        m_callback = std::move(callback);
}

bool AudioCDGrabber::isGrabberPresent()
{
    return cdgrabber_detail::s_liveGrabber.load() != nullptr;
}

bool AudioCDGrabber::open()
{
    int32_t drive = 0, speed = -1, secure = 0;
    if (FDefaults* settings = cdgrabber_detail::grabberSettings()) {
        if (!settings->tryGetInt("Drive", drive))
            drive = 0;
        if (!settings->tryGetInt("Speed", speed))
            speed = -1;
        if ((getFlags() & kSecureSupported) && settings->tryGetInt("SecureMode", secure))
            setSecureMode(secure > 0);
    }
    m_currentDrive = -1;
    if (!selectDrive(drive) || speed < 0 || speed >= getSpeedCount())
        speed = getSpeedCount() - 1;
    setSpeed(speed);
    m_isOpen = true;
    return true;
}

void AudioCDGrabber::close()
{
    if (FDefaults* settings = cdgrabber_detail::grabberSettings()) {
        settings->setInt("Drive", m_currentDrive);
        settings->setInt("Speed", getCurrentSpeed());
        if (getFlags() & kSecureSupported)
            settings->setInt("SecureMode", getSecureMode() ? 1 : 0);
    }
    m_isOpen = false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_tracks.clear();
}

bool AudioCDGrabber::selectDrive(int32_t index)
{
    if (index < 0 || index > getDriveCount() - 1)
        return false;
    if (index == m_currentDrive)
        return true;
    m_currentDrive = static_cast<int16_t>(index);
    std::lock_guard<std::mutex> hold(m_lock);
    m_tracks.clear();
    return true;
}

int32_t AudioCDGrabber::findDrive(const char* text)
{
    if (!text || !*text)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == 0 && value >= 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : -1;
}

int32_t AudioCDGrabber::getTrackCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int32_t>(m_tracks.size());
}

void AudioCDGrabber::resizeTracks(int32_t count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_tracks.resize(static_cast<size_t>(std::clamp(count, 0, kMaxTracks)));
}

void AudioCDGrabber::setCopyStart(int32_t index, int32_t sectors)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size()))
        m_tracks[static_cast<size_t>(index)].copyStart = std::max(0, sectors);
}

void AudioCDGrabber::setCopyLength(int32_t index, int32_t sectors)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size()))
        m_tracks[static_cast<size_t>(index)].copyLength = sectors;
}

void AudioCDGrabber::resetCopyRange(int32_t index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size())) {
        m_tracks[static_cast<size_t>(index)].copyStart = 0;
        m_tracks[static_cast<size_t>(index)].copyLength = -1;
    }
}

int32_t AudioCDGrabber::getCopyStart(int32_t index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return cdgrabber_detail::validIndex(index, m_tracks.size()) ? m_tracks[static_cast<size_t>(index)].copyStart : 0;
}

int32_t AudioCDGrabber::getCopyLength(int32_t index)
{
    int32_t length = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!cdgrabber_detail::validIndex(index, m_tracks.size()))
            return 0;
        length = m_tracks[static_cast<size_t>(index)].copyLength;
    }
    return length == -1 ? getTrackLength(index) : length;
}

void AudioCDGrabber::setTrackName(int32_t index, const char* name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size()))
        m_tracks[static_cast<size_t>(index)].name = name ? name : "";
}

bool AudioCDGrabber::getTrackFileName(int32_t index, std::string& name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size()) && !m_tracks[static_cast<size_t>(index)].name.empty()) {
        name = m_tracks[static_cast<size_t>(index)].name;
        return true;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index + 1);
    const char* base = m_destination ? m_destination->getName().getText() : nullptr;
    name = base && *base ? std::string(base) + " " + number : std::string("CD Track ") + number;
    return true;
}

void AudioCDGrabber::setTrackSelected(int32_t index, bool selected)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (cdgrabber_detail::validIndex(index, m_tracks.size()))
        m_tracks[static_cast<size_t>(index)].selected = selected;
}

void AudioCDGrabber::selectAllTracks(bool selected)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (TrackEntry& t : m_tracks)
        t.selected = selected;
}

bool AudioCDGrabber::isTrackSelected(int32_t index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return cdgrabber_detail::validIndex(index, m_tracks.size()) && m_tracks[static_cast<size_t>(index)].selected;
}

bool AudioCDGrabber::anyTrackSelected()
{
    return countSelectedTracks() > 0;
}

int32_t AudioCDGrabber::countSelectedTracks()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int32_t>(std::count_if(m_tracks.begin(), m_tracks.end(), [](const TrackEntry& t) { return t.selected; }));
}

void AudioCDGrabber::setDestination(FPath* path)
{
    if (isBusy())
        return; // the worker reads it
    m_destination = path ? Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path->clone())) : nullptr;
}

// ---------------------------------------------------------------------------------------------- drives

EACGrabber::EACGrabber()
{
    setFlag(static_cast<uint16_t>(kCanPlay | kCanChooseSpeed | kSecureSupported | kLibraryLoaded), true);
}

EACGrabber::~EACGrabber()
{
    if (m_worker) {
        cancel();
        (void)m_worker->join(-1);
    }
    if (m_lookup)
        (void)m_lookup->join(-1);
}

void EACGrabber::setDevices(std::vector<std::string> devices)
{
    m_devices = std::move(devices);
}

bool EACGrabber::open()
{
    m_drives = m_devices.empty() ? platform::cd::listDrives() : m_devices;
    return AudioCDGrabber::open();
}

void EACGrabber::close()
{
    if (isBusy()) {
        cancel();
        (void)waitForWorker(-1);
    }
    AudioCDGrabber::close();
    m_drives.clear();
    m_toc.clear();
    m_speeds.clear();
    m_drive.close();
}

bool EACGrabber::selectDrive(int32_t index)
{
    if (isBusy())
        return false;
    const bool again = index == m_currentDrive && m_drive.isOpen();
    if (!AudioCDGrabber::selectDrive(index))
        return false;
    if (again)
        return true;
    m_toc.clear();
    m_speeds.clear();
    if (!m_drive.open(m_drives[static_cast<size_t>(index)]))
        return true; // no disc yet: the table stays empty
    for (int32_t speed : m_drive.speeds())
        if (m_speeds.empty() || speed > m_speeds.back())
            m_speeds.push_back(speed);
    m_currentSpeed = static_cast<int32_t>(m_speeds.size()) - 1;
    return true;
}

bool EACGrabber::getDriveName(int32_t index, std::string& name)
{
    if (!cdgrabber_detail::validIndex(index, m_drives.size()))
        return false;
    name = m_drives[static_cast<size_t>(index)];
    return true;
}

int32_t EACGrabber::findDrive(const char* text)
{
    if (!text)
        return -1;
    for (size_t i = 0; i < m_drives.size(); ++i)
        if (m_drives[i] == text)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t EACGrabber::getSpeed(int32_t index)
{
    return cdgrabber_detail::validIndex(index, m_speeds.size()) ? m_speeds[static_cast<size_t>(index)] : 0;
}

void EACGrabber::setSpeed(int32_t index)
{
    if (isBusy() || !m_drive.isOpen() || !cdgrabber_detail::validIndex(index, m_speeds.size()))
        return;
    if (m_drive.setSpeed(m_speeds[static_cast<size_t>(index)]))
        m_currentSpeed = index;
}

bool EACGrabber::getDiscTitle(std::string& title)
{
    std::lock_guard<std::mutex> hold(m_lock);
    title = m_discTitle;
    return !title.empty();
}

void EACGrabber::setDiscTitle(const std::string& title)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_discTitle = title;
    }
    changed(1);
}

void EACGrabber::applyNames(const cddb::DiscNames& names)
{
    std::string title;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const size_t n = std::min({names.tracks.size(), m_tracks.size(), size_t(kMaxTracks)});
        for (size_t i = 0; i < n; ++i)
            m_tracks[i].name = cddb::safeName(names.tracks[i]);
        title = cddb::safeName(names.artist + " - " + names.title);
    }
    setDiscTitle(title);
}

bool EACGrabber::setSecureMode(bool on)
{
    setFlag(kSecureOn, on);
    return true;
}

void EACGrabber::setTrackCount(int32_t count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (static_cast<size_t>(count) == m_tracks.size())
        return;
    m_tracks.assign(static_cast<size_t>(std::clamp(count, 0, kMaxTracks)), TrackEntry{});
}

int32_t EACGrabber::readToc()
{
    if (isBusy())
        return static_cast<int32_t>(m_toc.size()); // the worker owns the drive
    const int32_t old = getTrackCount();
    std::vector<platform::cd::TocEntry> toc;
    if (!m_drive.isOpen() || !m_drive.readToc(toc) || toc.size() > static_cast<size_t>(kMaxTracks))
        toc.clear();
    m_toc = std::move(toc);
    const auto count = static_cast<int32_t>(m_toc.size());
    setTrackCount(count);
    if (count > 0 && old == 0 && (!m_lookup || m_lookup->hasEnded())) {
        m_cddbHost.clear();
        m_cddbPort = 80;
        if (FDefaults* settings = cdgrabber_detail::grabberSettings()) {
            const char* text = settings->getString("CDDBHost");
            m_cddbHost = text ? text : "";
            if (!settings->tryGetInt("CDDBPort", m_cddbPort))
                m_cddbPort = 80;
        }
    }
    if (count > 0 && old == 0 && (!m_lookup || m_lookup->hasEnded()) && (m_fetch || !m_cddbHost.empty())) {
        m_lookupToc = m_toc;
        m_lookup = std::make_unique<platform::Thread>();
        if (m_lookup->create(&EACGrabber::lookupEntry, this)) {
            (void)m_lookup->setName("CDDB Lookup");
            m_lookup->resume();
        }
    }
    if (count == 0 && old > 0)
        setDiscTitle({});
    return count;
}

int32_t EACGrabber::getTrackLength(int32_t index)
{
    if (!cdgrabber_detail::validIndex(index, m_toc.size()))
        return 0;
    const auto& e = m_toc[static_cast<size_t>(index)];
    return e.endSector - e.firstSector;
}

int32_t EACGrabber::getTrackStart(int32_t index)
{
    return cdgrabber_detail::validIndex(index, m_toc.size()) ? m_toc[static_cast<size_t>(index)].firstSector : 0;
}

bool EACGrabber::isAudioTrack(int32_t index)
{
    return cdgrabber_detail::validIndex(index, m_toc.size()) && m_toc[static_cast<size_t>(index)].audio;
}

bool EACGrabber::copyRange(int32_t index, int32_t& first, int32_t& last)
{
    if (!cdgrabber_detail::validIndex(index, m_toc.size()))
        return false;
    const auto& e = m_toc[static_cast<size_t>(index)];
    int32_t start = 0, length = -1;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!cdgrabber_detail::validIndex(index, m_tracks.size()))
            return false;
        start = m_tracks[static_cast<size_t>(index)].copyStart;
        length = m_tracks[static_cast<size_t>(index)].copyLength;
    }
    if (start < 0 || start >= e.endSector - e.firstSector)
        return false;
    first = e.firstSector + start;
    // A range past the track's end stops at it: the next track is not this one's audio.
    last = length <= 0 ? e.endSector - 1 : std::min<int64_t>(int64_t(first) + length - 1, e.endSector - 1);
    return true;
}

bool EACGrabber::openTray()
{
    (void)m_drive.openTray();
    return false;
}

bool EACGrabber::closeTray()
{
    (void)m_drive.closeTray();
    return false;
}

// ---------------------------------------------------------------------------------------------- runs

bool EACGrabber::startGrab()
{
    if (isBusy() || !m_drive.isOpen())
        return false;
    Orvantide::String folder;
    if (!m_destination || !m_destination->getFolder(folder) || !folder.getText() || !*folder.getText())
        return false; // never a folder nobody chose
    setFlag(kPlayRequested, false);
    return startWorker();
}

bool EACGrabber::startPlay()
{
    if (isBusy() || !m_drive.isOpen() || readToc() == 0)
        return false;
    setFlag(kPlayRequested, true);
    if (startWorker())
        return true;
    setFlag(kPlayRequested, false);
    return false;
}

bool EACGrabber::startWorker()
{
    setFlag(kBusy, true);
    m_result = 0;
    if (m_worker)
        (void)m_worker->join(-1);
    m_worker = std::make_unique<platform::Thread>();
    if (!m_worker->create(&EACGrabber::workerEntry, this)) {
        setFlag(kBusy, false);
        return false;
    }
    (void)m_worker->setName("CD Grabber");
    m_worker->resume();
    return true;
}

void EACGrabber::cancel()
{
    {
        std::lock_guard<std::mutex> hold(m_playerLock);
        if (m_player)
            m_player->stopOutput();
    }
    AudioCDGrabber::cancel();
}

int64_t EACGrabber::getPlayPosition()
{
    std::lock_guard<std::mutex> hold(m_playerLock);
    return m_player ? m_player->position() : -1;
}

bool EACGrabber::waitForWorker(int32_t timeoutMs)
{
    return !m_worker || m_worker->join(timeoutMs);
}

void EACGrabber::workerEntry(void* grabber)
{
    static_cast<EACGrabber*>(grabber)->runWorker();
}

void EACGrabber::runWorker()
{
    setFlag(kCancel, false);
    const bool playing = (getFlags() & kPlayRequested) != 0;
    const auto mode = getSecureMode() ? platform::cd::ExtractMode::Secure : platform::cd::ExtractMode::Burst;
    Orvantide::String folderText;
    if (!playing)
        (void)m_destination->getFolder(folderText);
    FNPath folder(folderText.getText() ? folderText.getText() : "", FPath::kFolder);
    WaveFileHandler::registerHandler();
    bool failed = false;
    const auto count = static_cast<int32_t>(m_toc.size());
    for (int32_t i = 0; i < count && !(getFlags() & kCancel); ++i) {
        int32_t first = 0, last = 0;
        if (!isTrackSelected(i) || !isAudioTrack(i) || !copyRange(i, first, last))
            continue;
        if (playing) {
            if (!playTrack(i, first, last)) {
                failed = (getFlags() & kCancel) == 0;
                break;
            }
            continue;
        }
        std::string name;
        (void)getTrackFileName(i, name);
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath((name + ".wav").c_str(), folder, FPath::kFile));
        (void)path->makeValidName(0);
        if (FNFileSystem::global().fileExists(*path))
            (void)path->makeUniqueName();
        callback().grabbingStarted(path.get(), i);

        auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(path.get(), true));
        file->setSampleRate(44100.0f);
        file->setSampleSize(16);
        file->setChannelCount(2);
        AudioAccessStream* access = file->createAccess(15);
        if (!access) {
            failed = true;
            break;
        }
        const int64_t total = int64_t(last) - first + 1;
        bool writeFailed = false;
        const bool extracted = m_drive.extract(first, last, mode, [&](const uint8_t* bytes, size_t n, int32_t done) {
            const auto frames = static_cast<int32_t>(n / 4);
            if (access->write(frames, bytes) != frames) {
                writeFailed = true;
                return false;
            }
            callback().grabbingProgress(static_cast<float>(done * 100.0 / static_cast<double>(total)));
            return (getFlags() & kCancel) == 0;
        });
        const bool closed = access->close();
        access->releaseAccess();
        const bool cancelled = (getFlags() & kCancel) != 0;
        if (!extracted || !closed || writeFailed || cancelled) {
            // Only the file of the track in progress goes; finished ones stay.
            (void)file->removeFromDisk();
            failed = !cancelled;
            break;
        }
        callback().fileGrabbed(*path);
    }
    const bool cancelled = (getFlags() & kCancel) != 0;
    m_result = !failed && !cancelled ? -1 : 0;
    setFlag(static_cast<uint16_t>(kBusy | kPlaying), false);
    callback().grabbingFinished();
}

bool EACGrabber::playTrack(int32_t index, int32_t first, int32_t last)
{
    auto player = std::make_unique<CDAudioPlayer>(getCopyStart(index), last - first);
    if (!player->isOpen())
        return false;
    {
        std::lock_guard<std::mutex> hold(m_playerLock);
        m_player = std::move(player);
    }
    setFlag(kPlaying, true);
    callback().grabbingStarted(nullptr, index);
    const int64_t total = int64_t(last) - first + 1;
    // The player is only replaced on this thread, so it may be used here without the lock.
    CDAudioPlayer* out = m_player.get();
    bool writeFailed = false;
    const bool extracted = m_drive.extract(first, last, platform::cd::ExtractMode::Burst,
                                           [&](const uint8_t* bytes, size_t n, int32_t done) {
                                               if (!out->write(n, bytes)) {
                                                   writeFailed = true;
                                                   return false;
                                               }
                                               callback().grabbingProgress(
                                                   static_cast<float>(done * 100.0 / static_cast<double>(total)));
                                               return (getFlags() & kCancel) == 0;
                                           });
    const bool cancelled = (getFlags() & kCancel) != 0;
    if (extracted && !writeFailed && !cancelled)
        out->waitUntilPlayed();
    std::unique_ptr<CDAudioPlayer> done;
    {
        std::lock_guard<std::mutex> hold(m_playerLock);
        done = std::move(m_player);
    }
    done.reset(); // stops, closes and releases the engine's player outside the lock
    return extracted && !writeFailed && !cancelled;
}

// ---------------------------------------------------------------------------------------------- names

void EACGrabber::lookupEntry(void* grabber)
{
    (void)static_cast<EACGrabber*>(grabber)->lookupNames();
}

bool EACGrabber::fetch(const std::string& command, std::string& body)
{
    const std::string query = "/~cddb/cddb.cgi?cmd=" + platform::net::formEncode(command) +
                              "&hello=" + platform::net::formEncode("user localhost workstation 1.0") + "&proto=6";
    if (m_fetch)
        return m_fetch(query, body);
    if (m_cddbHost.empty())
        return false;
    return platform::net::httpGet(m_cddbHost, m_cddbPort, query, cddb::kMaxAnswerBytes, 10000, body);
}

bool EACGrabber::lookupNames()
{
    const std::vector<platform::cd::TocEntry> toc = m_lookupToc.empty() ? m_toc : m_lookupToc;
    if (toc.empty())
        return false;
    char id[16];
    std::snprintf(id, sizeof id, "%08x", cddb::discId(toc));
    std::string command = std::string("cddb query ") + id + " " + std::to_string(toc.size());
    for (const auto& e : toc)
        command += " " + std::to_string(e.firstSector + 150);
    command += " " + std::to_string((toc.back().endSector + 150) / 75);
    std::string answer;
    if (!fetch(command, answer))
        return false;
    // "200 category discid title", or "210"/"211" and a list of "category discid title" lines:
    // the first match is taken. The category goes back to the server, so only letters pass.
    std::string category, discid;
    {
        const size_t lineEnd = answer.find('\n');
        const std::string first = answer.substr(0, std::min(lineEnd, size_t(1024)));
        char cat[64] = {}, did[64] = {};
        int code = 0;
        if (std::sscanf(first.c_str(), "%d", &code) != 1)
            return false;
        if (code == 200) {
            if (std::sscanf(first.c_str(), "%*d %63s %63s", cat, did) != 2)
                return false;
        } else if ((code == 210 || code == 211) && lineEnd != std::string::npos) {
            const std::string second = answer.substr(lineEnd + 1, 1024);
            if (std::sscanf(second.c_str(), "%63s %63s", cat, did) != 2)
                return false;
        } else {
            return false;
        }
        category = cat;
        discid = did;
    }
    auto only = [](const std::string& text, const char* allowed) {
        return !text.empty() && text.size() <= 32 && text.find_first_not_of(allowed) == std::string::npos;
    };
    if (!only(category, "abcdefghijklmnopqrstuvwxyz") || !only(discid, "0123456789abcdefABCDEF"))
        return false;
    if (!fetch("cddb read " + category + " " + discid, answer) || answer.rfind("210", 0) != 0)
        return false;
    cddb::DiscNames names;
    if (!cddb::parseReadAnswer(answer, names, static_cast<int32_t>(toc.size())))
        return false;
    applyNames(names);
    return true;
}
