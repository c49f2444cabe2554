#pragma once

#include <cstdint>
#include <vector>

#include "foundation/thread/frecursivelock.h"
#include "project/audiofiles/iaudioplaylist.h"
#include "project/mtrack.h"
#include "studio/devices/psolohandler.h"

class FMessage;
class MEvent;

// The studio side of an audio track: its mixer channel, the flat play list the channel's engine side
// reads (IAudioPlaylist), and the track's solo handler. The play list is rebuilt whole on the
// user-interface thread outside the lock and swapped in under it, so the engine never waits for a
// flatten; events handed out carry a reference, so a rebuild may drop them while the engine plays.
class MAudioTrack : public MTrack, public PSoloHandler, public IAudioPlaylist {
    CM_DECLARE_CLASS(MAudioTrack, MTrack)
public:
    // Set in the stored solo word of the binary form since the arrangement moved into the connection.
    static constexpr uint16_t kStoredWithArrangement = 0x20;
    static constexpr int32_t kChannelCountTag = 4003;

    MAudioTrack();
    MAudioTrack(MRoot* root, const PConnDesc& connection);
    // The link and the solo state; an empty play list and no recording.
    MAudioTrack(const MAudioTrack& other);
    MAudioTrack& operator=(const MAudioTrack&) = delete;
    ~MAudioTrack() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // The channel gets the play list and the solo handlers are linked; the handler joins the solo
    // roster; the play list is built. True.
    bool connect() override;
    bool disconnect() override;

    // Rebuild, then the channel renders everything (or the range, in seconds) again.
    void playListChanged();
    void playRangeChanged(double fromSeconds, double toSeconds);
    void refresh() override { playListChanged(); }
    void rangeChanged(const TTime& start, const TTime& end) override;
    // Empty when the link is suspended (flag 0x4); otherwise the track's flattened segments.
    void rebuildPlayList();
    // Appends in time order; only called while a rebuild runs.
    void addPlayEvent(PEvent* event);
    int32_t countPlayEvents() const;

    PEvent* getNextPlayEvent(double time, PEvent* after) override;

    // The channel's parameter 4003; 2 without a channel.
    int32_t getAudioChannelCount() const;

    // "Domain Changed" and "Set Record Folder" (handed to the channel): 1. Others 0.
    int32_t notify(FMessage& message) override;

    // PSoloHandler: both mark the link changed (the mute also the project); they answer what they get.
    bool applyMute(bool on) override;
    bool applySolo(bool on) override;

    // The stored solo word and the handler's state, bit by bit.
    static uint16_t storedSoloWord(uint32_t state);
    static uint32_t soloStateFromStored(uint16_t stored);

    // The event the last finished recording left, or null (kept by the recorder).
    MEvent* getLastRecordedEvent() const { return m_lastRecordedEvent; }
    void setLastRecordedEvent(MEvent* event) { m_lastRecordedEvent = event; }

    // The solo manager lives above the project model: it installs how handlers join and leave it.
    using SoloRosterHook = void (*)(PSoloHandler* handler, bool join);
    static void setSoloRosterHook(SoloRosterHook hook);

    bool writeObject(FObjectArchiveBase& archive) override;
    // An old record without 0x20 gives the connection a mono or stereo arrangement from bit 0x1.
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void invalidateChannel(bool all, double from, double to);

    PEventQueue* m_building = nullptr; // the list being built while rebuildPlayList runs
    // The old list's events on their way out of rebuildPlayList; kept empty between rebuilds, its
    // room reused by the next one.
    std::vector<Orvantide::IPtr<PEvent>> m_leaving;
    FRecursiveLock m_recorderLock;
    MEvent* m_lastRecordedEvent = nullptr; // not referenced: the track's list keeps it
};
