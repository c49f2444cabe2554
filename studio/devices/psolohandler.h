#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class PSoloManager;
class PSoloHandler;

// The side of the solo manager a handler needs: to be dropped from its lists when the handler goes.
class PSoloRoster {
public:
    virtual void forget(PSoloHandler* handler) = 0;

protected:
    ~PSoloRoster() = default;
};

// The solo and mute side of one channel (or of a track that owns channels): its state bits and its
// places in the signal graph the solo manager walks: the channels feeding it (sources), the channels
// it feeds (destinations), the channels linked with it (a shared link group) and the channels muted
// together with it (mute followers). The channel itself only turns its signal on and off
// (`applyMute`) and shows its solo state (`applySolo`); the decisions are the manager's.
//
// Every relation is kept from both ends, so a handler that goes away leaves no stale pointer behind:
// it withdraws from its neighbours, its link group and the manager that knows it.
// User-interface thread only.
class PSoloHandler {
public:
    // Bits of the state word.
    static constexpr uint32_t kSoloed = 0x1;           // explicitly or through the signal path
    static constexpr uint32_t kMuted = 0x2;            // the mute the channel applied
    static constexpr uint32_t kMuteSaved = 0x4;        // the user's own mute
    static constexpr uint32_t kSoloDefeat = 0x8;       // never muted by solos, never soloed
    static constexpr uint32_t kMuteSavedSecond = 0x10; // for folder-track controls

    PSoloHandler();
    // Takes the state word only: a copy starts outside every relation.
    PSoloHandler(const PSoloHandler& other);
    PSoloHandler& operator=(const PSoloHandler&) = delete;
    virtual ~PSoloHandler();

    // Mutes or unmutes the channel's signal; answers the mute now in force.
    virtual bool applyMute(bool on) = 0;
    // Shows or takes the solo state; answers the state now in force. Accepts by default.
    virtual bool applySolo(bool on);

    uint32_t getSoloState() const { return m_state; }
    void setSoloBit(bool on) { setBit(kSoloed, on); }
    void setMuteBit(bool on) { setBit(kMuted, on); }
    bool isSoloed() const { return (m_state & kSoloed) != 0; }
    bool isMuted() const { return (m_state & kMuted) != 0; }
    void saveMute() { setBit(kMuteSaved, isMuted()); }
    // Re-applies the saved mute when it differs from the one in force.
    void restoreMute();
    void saveMuteSecond() { setBit(kMuteSavedSecond, isMuted()); }
    bool isMuteSavedSecond() const { return (m_state & kMuteSavedSecond) != 0; }
    void setSoloDefeatBit(bool on) { setBit(kSoloDefeat, on); }
    bool isSoloDefeated() const { return (m_state & kSoloDefeat) != 0; }
    bool isMuteSaved() const { return (m_state & kMuteSaved) != 0; }
    void setMuteSavedBit(bool on) { setBit(kMuteSaved, on); }

    // Joins other to this handler's link group (made on the first link); other leaves a group it
    // was in before. Nothing for itself or a handler already in the group.
    void link(PSoloHandler* other);
    // Takes other out of the group; a group left with one member ends.
    void unlink(PSoloHandler* other);
    bool isLinked(const PSoloHandler* other) const;
    // The link group (this handler included), or empty when not linked.
    const std::vector<PSoloHandler*>& getLinkGroup() const;

    // other feeds this handler: entered into this handler's sources and this handler into other's
    // destinations. No duplicates, never itself.
    void addSource(PSoloHandler* other);
    void removeSource(PSoloHandler* other);
    // other is muted together with this handler when the manager's "Mute Group Sources" is on.
    void addMuteFollower(PSoloHandler* other);
    void removeMuteFollower(PSoloHandler* other);

    const std::vector<PSoloHandler*>& getSources() const { return m_sources; }
    const std::vector<PSoloHandler*>& getDestinations() const { return m_destinations; }
    const std::vector<PSoloHandler*>& getMuteFollowers() const { return m_muteFollowers; }

private:
    friend class PSoloManager;
    using Group = std::vector<PSoloHandler*>;

    void setBit(uint32_t bit, bool on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
    void leaveGroup();

    std::vector<PSoloHandler*> m_sources;
    std::shared_ptr<Group> m_linkGroup; // shared by every member; null when not linked
    std::vector<PSoloHandler*> m_destinations;
    std::vector<PSoloHandler*> m_muteFollowers;
    std::vector<PSoloHandler*> m_muteLeaders; // the mirror of mute followers, for withdrawal
    uint32_t m_state = 0;

    // The manager's bookkeeping: the manager that lists this handler, and its marks of the walk
    // under way, so that a walk visits a handler once even in a cyclic routing.
    PSoloRoster* m_manager = nullptr;
    uint32_t m_visitMark = 0;
    uint32_t m_muteMark = 0;
};
