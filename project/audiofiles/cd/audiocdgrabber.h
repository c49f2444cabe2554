#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "platform/cdaudio/cdaudio.h"
#include "project/audiofiles/cd/cddb.h"
#include "platform/thread.h"

class CDAudioPlayer;
class FPath;

// What a run of the grabber tells its owner; called on the worker thread. The base does nothing.
class AudioCDGrabberCallback {
public:
    virtual ~AudioCDGrabberCallback() = default;
    virtual void grabbingFinished() {}
    virtual void grabbingProgress(float percent) { (void)percent; }
    // path is null while playing.
    virtual void grabbingStarted(const FPath* path, int32_t track)
    {
        (void)path;
        (void)track;
    }
    virtual void fileGrabbed(const FPath& path) { (void)path; }
};

// Imports the audio tracks of a CD as WAVE files: the drive, its speed and secure mode, the track
// table with a copy range and a name per track, and a worker that extracts the selected tracks.
// The track table and the disc title are guarded by the lock; the flags word is read without it.
// Threads: the user-interface thread, the extraction worker, the name lookup.
class AudioCDGrabber : public CmObject {
    CM_DECLARE_CLASS(AudioCDGrabber, CmObject)
public:
    enum Flag : uint16_t {
        kBusy = 0x001,
        kPlaying = 0x002,
        kCancel = 0x004,
        kCanPlay = 0x008,
        kCanChooseSpeed = 0x010,
        kSecureSupported = 0x020,
        kPlayRequested = 0x040,
        kLibraryLoaded = 0x080,
        kSecureOn = 0x100,
    };
    static constexpr int32_t kMaxTracks = 100;

    struct TrackEntry {
        bool selected = false;
        int32_t copyStart = 0;   // sectors from the track's first sector
        int32_t copyLength = -1; // sectors; -1 up to the track's end
        std::string name;        // empty: the default name
    };

    AudioCDGrabber();
    ~AudioCDGrabber() override;

    void setCallback(std::unique_ptr<AudioCDGrabberCallback> callback);
    static bool isGrabberPresent();

    virtual bool open();
    virtual void close();
    bool isOpen() const { return m_isOpen; }
    virtual int32_t getDriveCount() { return 1; }
    virtual bool selectDrive(int32_t index);
    int32_t getCurrentDrive() const { return m_currentDrive; }
    virtual bool getDriveName(int32_t index, std::string& name)
    {
        (void)index;
        (void)name;
        return false;
    }
    virtual int32_t findDrive(const char* text);
    virtual int32_t getSpeedCount() { return 1; }
    virtual int32_t getSpeed(int32_t index)
    {
        (void)index;
        return 4;
    }
    virtual int32_t getCurrentSpeed() { return 1; }
    virtual void setSpeed(int32_t index) { (void)index; }
    virtual bool getDiscTitle(std::string& title)
    {
        (void)title;
        return false;
    }
    virtual bool setSecureMode(bool on)
    {
        (void)on;
        return false;
    }
    virtual bool getSecureMode() { return false; }
    virtual int32_t readToc() { return 0; }
    virtual int32_t getTrackLength(int32_t index)
    {
        (void)index;
        return 0;
    }
    virtual int32_t getTrackStart(int32_t index)
    {
        (void)index;
        return 0;
    }
    void setCopyStart(int32_t index, int32_t sectors);
    void setCopyLength(int32_t index, int32_t sectors);
    void resetCopyRange(int32_t index);
    int32_t getCopyStart(int32_t index);
    int32_t getCopyLength(int32_t index);
    void setTrackName(int32_t index, const char* name);
    bool getTrackFileName(int32_t index, std::string& name);
    virtual bool isAudioTrack(int32_t index)
    {
        (void)index;
        return true;
    }
    void setTrackSelected(int32_t index, bool selected);
    void selectAllTracks(bool selected);
    bool isTrackSelected(int32_t index);
    bool anyTrackSelected();
    int32_t countSelectedTracks();
    // The folder and, as its name, the base file name of the files made.
    void setDestination(FPath* path);
    FPath* getDestination() const { return m_destination.get(); }
    virtual bool startGrab() { return false; }
    virtual bool startPlay() { return false; }
    virtual void cancel() { m_flags |= kCancel; }
    virtual bool openTray() { return false; }
    virtual bool closeTray() { return false; }
    virtual int64_t getPlayPosition() { return -1; }

    uint16_t getFlags() const { return m_flags.load(); }
    bool isBusy() const { return (m_flags.load() & kBusy) != 0; }
    // -1 after a run that copied everything asked, 0 otherwise.
    int32_t getResult() const { return m_result.load(); }
    int32_t getTrackCount();

protected:
    void setFlag(uint16_t flag, bool on)
    {
        if (on)
            m_flags |= flag;
        else
            m_flags &= static_cast<uint16_t>(~flag);
    }
    // Entries kept as they are; new ones at their defaults.
    void resizeTracks(int32_t count);
    AudioCDGrabberCallback& callback() { return m_callback ? *m_callback : m_silent; }

    std::unique_ptr<AudioCDGrabberCallback> m_callback;
    AudioCDGrabberCallback m_silent;
    int16_t m_currentDrive = 0;
    std::atomic<uint16_t> m_flags{0};
    Orvantide::IPtr<FPath> m_destination;
    bool m_isOpen = false;
    std::atomic<int32_t> m_result{0};
    std::vector<TrackEntry> m_tracks;
    std::mutex m_lock;
};

// The grabber over the platform's CD access. Drives are the system's, or the devices given (a cue
// sheet reads as a drive).
class EACGrabber : public AudioCDGrabber {
    CM_DECLARE_CLASS(EACGrabber, AudioCDGrabber)
public:
    EACGrabber();
    ~EACGrabber() override;

    // Replaces the system's drive list (images, tests); an empty list goes back to the system's.
    void setDevices(std::vector<std::string> devices);

    bool open() override;
    void close() override;
    int32_t getDriveCount() override { return static_cast<int32_t>(m_drives.size()); }
    bool selectDrive(int32_t index) override;
    bool getDriveName(int32_t index, std::string& name) override;
    int32_t findDrive(const char* text) override;
    int32_t getSpeedCount() override { return static_cast<int32_t>(m_speeds.size()); }
    int32_t getSpeed(int32_t index) override;
    int32_t getCurrentSpeed() override { return m_currentSpeed; }
    void setSpeed(int32_t index) override;
    bool getDiscTitle(std::string& title) override;
    void setDiscTitle(const std::string& title);
    bool setSecureMode(bool on) override;
    bool getSecureMode() override { return (getFlags() & kSecureOn) != 0; }
    int32_t readToc() override;
    int32_t getTrackLength(int32_t index) override;
    int32_t getTrackStart(int32_t index) override;
    bool isAudioTrack(int32_t index) override;
    // False without a destination folder (nothing is written to a folder no one chose).
    bool startGrab() override;
    // Plays the selected tracks through the engine instead of copying them; needs no destination.
    bool startPlay() override;
    // Also silences a playing run at once.
    void cancel() override;
    // Sectors from the playing track's first sector; -1 while nothing plays.
    int64_t getPlayPosition() override;
    bool openTray() override;
    bool closeTray() override;
    // Waits for the worker; false when it still runs after the time.
    bool waitForWorker(int32_t timeoutMs);

    // Names found for the disc: the tracks' names (as safe file names) and "artist - title".
    void applyNames(const cddb::DiscNames& names);
    uint32_t getDiscId() const { return m_toc.empty() ? 0 : cddb::discId(m_toc); }

    // The names of the disc in the drive from the CDDB server (settings "CDDBHost", "CDDBPort"; an
    // empty host, the default, makes no lookup). Runs on the caller's thread; readToc starts it on a
    // worker when a disc arrives. False when nothing was found.
    bool lookupNames();
    // Replaces the HTTP fetch of the server's gateway ("/~cddb/cddb.cgi?..."), for tests.
    using CddbFetch = std::function<bool(const std::string& pathAndQuery, std::string& body)>;
    void setCddbFetch(CddbFetch fetch) { m_fetch = std::move(fetch); }
    bool waitForLookup(int32_t timeoutMs) { return !m_lookup || m_lookup->join(timeoutMs); }

    // What the track table asks of a run: sectors first..last of track index.
    bool copyRange(int32_t index, int32_t& first, int32_t& last);

private:
    static void workerEntry(void* grabber);
    static void lookupEntry(void* grabber);
    bool fetch(const std::string& command, std::string& body);
    bool startWorker();
    void runWorker();
    bool playTrack(int32_t index, int32_t first, int32_t last);
    void setTrackCount(int32_t count);

    std::vector<std::string> m_devices;
    std::vector<std::string> m_drives;
    std::vector<int32_t> m_speeds;
    int32_t m_currentSpeed = -1;
    std::vector<platform::cd::TocEntry> m_toc;
    std::string m_discTitle;
    platform::cd::Drive m_drive; // the worker's while busy
    std::unique_ptr<platform::Thread> m_worker;
    std::unique_ptr<CDAudioPlayer> m_player; // while a track plays; under m_playerLock
    std::mutex m_playerLock;
    std::unique_ptr<platform::Thread> m_lookup;
    CddbFetch m_fetch;
    std::vector<platform::cd::TocEntry> m_lookupToc; // the lookup's copy
    std::string m_cddbHost;                          // read from the settings before a lookup starts
    int32_t m_cddbPort = 80;
};
