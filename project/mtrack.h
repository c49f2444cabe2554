#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"
#include "studio/devices/peventqueue.h"
#include "studio/ports/pconndesc.h"

class FAttributes;
class FMemoryStream;
class MEvent;
class MRoot;
class PDeviceNode;
class PEvent;
class PPort;
class TTime;

// Reads a link's queue of engine events while holding the link's lock, from the first event on.
// The user-interface side waits for the lock (kWait); engine threads only try it (kTry): an accessor
// that did not get the lock reads nothing (isLocked false) and the engine tries again with the next
// block, so that the audio thread never waits while the user-interface thread fills the queue.
// A copy reads on from the same position and holds the lock as well (the lock is re-entrant).
class MEventQueueAccessor : public CmObject {
    CM_DECLARE_CLASS(MEventQueueAccessor, CmObject)
public:
    enum class Wait { kWait, kTry };

    MEventQueueAccessor(const PEventQueue& queue, FLock& lock, Wait wait = Wait::kWait);
    MEventQueueAccessor(const MEventQueueAccessor& other);
    MEventQueueAccessor& operator=(const MEventQueueAccessor&) = delete;
    ~MEventQueueAccessor() override;

    bool isLocked() const { return m_locked; }
    // The event at the position, then moves on; null at the end or without the lock.
    PEvent* next();
    // Back to the first event.
    void first();

private:
    const PEventQueue& m_queue;
    FLock& m_lock;
    PEvent* m_position = nullptr;
    bool m_locked = false;
};

// A track's device link: where the track's output goes (a device found by name, a channel the track
// owns on a device, or a port), connected while the track is active, the channel's settings kept
// while it is not, and the track's queue of engine events for playback under the link's own lock.
// Marker, folder and device tracks use it as it is; the audio, MIDI, instrument, video and
// automation tracks derive their own links. Device tracks also keep the studio device node they
// stand for.
//
// Threads: everything but the queue belongs to the user-interface thread, the program's list of
// connected links too. The queue is filled on the user-interface thread under the lock and read by
// engine threads through MEventQueueAccessor (which only tries the lock there).
class MTrack : public CmObject {
    CM_DECLARE_CLASS(MTrack, CmObject)
public:
    // Link flags.
    static constexpr uint16_t kConnected = 0x2;
    static constexpr uint16_t kMuted = 0x4;
    static constexpr uint16_t kChannelStateSaved = 0x8;
    static constexpr uint16_t kStateReadAsPreset = 0x10;
    static constexpr uint16_t kStateReadWith4000 = 0x20;

    // Connection kinds as the link uses them.
    static constexpr uint16_t kDeviceByName = 0;
    static constexpr uint16_t kOwnedChannel = 1;
    static constexpr uint16_t kNoConnection = 2;
    static constexpr uint16_t kPort = 3;
    static constexpr uint16_t kMixerChannelId = 4;
    static constexpr uint16_t kOldDeviceId = 5;
    static constexpr uint16_t kOldDeviceIdNone = 6;
    static constexpr uint16_t kFromOlderFile = 7;

    // Archive-mode bits the link reads (the word of MArchiveModes).
    static constexpr uint32_t kModeWithoutChannelState = 0x40;
    static constexpr uint32_t kModePreset = 0x400;
    static constexpr uint32_t kModeChannelState4000 = 0x4000;

    // Change aspect sent when the link connects or disconnects.
    static constexpr int32_t kConnectionChanged = 1002;
    // Marks a copied channel state, pasted rather than restored when the copy connects.
    static constexpr const char* kDuplicateKey = "___duplicate___";

    MTrack();
    // The device node is not referenced: the studio keeps it while a track uses it.
    explicit MTrack(PDeviceNode* device);
    MTrack(MRoot* root, const PConnDesc& connection);
    // The root, delay, connection and the state-read flags; a copy of the saved channel state and
    // of the channel setup stream. No channel, not connected, an empty queue.
    MTrack(const MTrack& other);
    MTrack& operator=(const MTrack&) = delete;
    ~MTrack() override;

    PDeviceNode* getDevice() const { return m_device; }
    void setDevice(PDeviceNode* device) { m_device = device; }
    // The link delay, added to the track's own delay.
    double getTimeOffset() const { return m_timeOffset; }
    void setTimeOffset(double seconds) { m_timeOffset = seconds; }
    bool isMuted() const { return (m_flags & kMuted) != 0; }
    uint16_t getFlags() const { return m_flags; }
    MRoot* getRoot() const { return m_root; }
    void setRoot(MRoot* root) { m_root = root; }

    // A part of the track changed (the MIDI track's link reacts); nothing here.
    virtual void notifyMidiTrack(MEvent* part, int32_t a, int32_t b)
    {
        (void)part;
        (void)a;
        (void)b;
    }

    // ---- the link's own operations ----
    virtual bool copySettingsFrom(MTrack* other)
    {
        (void)other;
        return false;
    }
    // While connected, a PChannel given in place of another reconnects around the change.
    virtual bool setChannel(PDeviceNode* channel);
    virtual bool clearChannel();
    virtual PDeviceNode* getChannel() const { return m_channel; }
    virtual const PConnDesc& getConnection() const { return m_connection; }
    virtual void setConnection(const PConnDesc& connection) { m_connection = connection; }
    virtual PPort* getInputPort() const { return nullptr; }
    virtual PPort* getOutputPort() const { return nullptr; }
    // False when connected already, and for kinds that cannot connect (4 and 5) or a kind-0 device
    // that cannot be found; the link counts as connected all the same, as it did.
    virtual bool connect();
    virtual bool disconnect();
    virtual bool isConnected() const { return (m_flags & kConnected) != 0; }
    virtual void saveChannelState();
    virtual bool setMuted(bool muted);
    // The track's content changed as a whole, or between start and end; derived links re-render.
    virtual void refresh() {}
    virtual void rangeChanged(const TTime& start, const TTime& end)
    {
        (void)start;
        (void)end;
    }
    // Inserted in time order under the lock; the queue takes a reference. False when refused.
    virtual bool queueEvent(PEvent* event);
    virtual void resetQueue() { clearQueue(); }
    virtual void clearQueue();
    virtual void deliverQueued() {}
    virtual void requeueAt(double time) { (void)time; }
    virtual void selectionChanged() {}
    virtual void updateConnection();

    // The second number of the connection: passed to channel creation, and the mixer index while
    // no mixer channel is connected.
    int32_t getSecondNumber() const { return m_secondNumber; }
    void setSecondNumber(int32_t number) { m_secondNumber = number; }
    // The channel's allocation data (for audio tracks the speaker arrangement; read from a file, a
    // stream with its byte order).
    CmObject* getAttachedObject() const { return m_attached.get(); }
    void setAttachedObject(Orvantide::IPtr<CmObject> object) { m_attached = std::move(object); }

    FAttributes* getSavedChannelState() const { return m_savedState.get(); }
    void setSavedChannelState(Orvantide::IPtr<FAttributes> state);
    FMemoryStream* getChannelSetupStream() const { return m_setupStream.get(); }
    // The channel's current settings, else a copy of the saved state, marked as a duplicate; null
    // when there is neither.
    Orvantide::IPtr<FAttributes> copyChannelState() const;
    int32_t getMixerIndex() const;
    void setMixerIndex(int32_t index);

    // The queue for readers on the user-interface thread (waits) and on engine threads (tries).
    MEventQueueAccessor accessQueue() const { return MEventQueueAccessor(m_queue, m_queueLock); }
    MEventQueueAccessor tryAccessQueue() const
    {
        return MEventQueueAccessor(m_queue, m_queueLock, MEventQueueAccessor::Wait::kTry);
    }
    int32_t countQueued() const;

    // Over the program's connected links (user-interface thread).
    static void saveAllChannelStates();
    // Null: every connected link; otherwise those that are, or derive from, the class.
    static void refreshAll(const char* className = nullptr);
    static int32_t countConnectedLinks();

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False when "Connection Type" is missing.
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    // For links that build a whole new queue outside the lock and swap it in under it.
    FLock& queueLock() const { return m_queueLock; }
    PEventQueue& lockedQueue() { return m_queue; }

private:
    bool isProjectClosing() const;
    // The channel's settings into a new FAttributes; null when the channel refuses.
    Orvantide::IPtr<FAttributes> channelSettings() const;
    void connectOwnedChannel();
    void changeFlag(uint16_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    uint16_t m_flags = 0;
    MRoot* m_root = nullptr;
    double m_timeOffset = 0.0;
    mutable FLock m_queueLock;
    PEventQueue m_queue;
    PConnDesc m_connection;
    int32_t m_secondNumber = 0;
    Orvantide::IPtr<CmObject> m_attached;
    PDeviceNode* m_channel = nullptr;           // not referenced: its device keeps it
    Orvantide::IPtr<FAttributes> m_savedState;
    Orvantide::IPtr<FMemoryStream> m_setupStream;
    PDeviceNode* m_device = nullptr;            // the studio device of a device track
};
