#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/psolohandler.h"
#include "studio/studio/isolomodehandler.h"

class PSoloHandler;

// The one coordinator of solo and mute for every channel of the program. Channels register their
// PSoloHandler while they are active in a mixer. A solo click solos the clicked channel's whole signal
// path (everything feeding it and everything it feeds, transitively) and its link group; everything
// else is muted, and the user's own mutes come back when the last solo ends. Two indicator values
// ("Deactivate All Solo" and "Unmute All" controls) show whether anything is soloed or muted; a change
// sent by either control runs the matching command. The key commands of the same names arrive as
// "Interpret" messages once the manager is a command handler (`enterCommands`).
//
// Solo modes: 1 normal, 2 exclusive (a new solo releases the others), 3 a solo click toggles the
// channel's solo defeat instead.
//
// `instance` is the program's manager; tests make their own. Handlers know the manager that lists
// them, and either side may go first. User-interface thread only; takes no lock.
class PSoloManager : public CmObject, public PSoloRoster {
    CM_DECLARE_CLASS(PSoloManager, CmObject)
public:
    // The numbers are those components exchange through the solo-mode interface.
    enum class Mode : int32_t { kNormal = 1, kExclusive = 2, kSoloDefeat = 3 };

    // Tags with which the indicators reach the manager.
    static constexpr int32_t kTagMuteIndicator = 100;
    static constexpr int32_t kTagSoloIndicator = 101;

    // Bits of the state word.
    static constexpr uint32_t kSuspended = 0x1;
    static constexpr uint32_t kBusy = 0x2;

    PSoloManager();
    PSoloManager(const PSoloManager&) = delete;
    PSoloManager& operator=(const PSoloManager&) = delete;
    // Lets go of every handler it lists.
    ~PSoloManager() override;

    // The program's manager, made on first use, living until exit.
    static PSoloManager& instance();

    // The key commands ("Edit", "Deactivate All Solo") and ("Edit", "Unmute All") and this manager
    // as a command handler; nothing without an installed command manager.
    void enterCommands();
    void leaveCommands();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // "CanInterpret"/"Interpret" of the two commands: 1 (acting on "Interpret"); another action: 0;
    // no action: -1.
    int32_t notify(FMessage& message) override;
    // A change sent by the mute indicator unmutes all; one sent by the solo indicator ends all solos.
    void update(CmObject* sender, int32_t message) override;

    // A handler listed twice counts once.
    void registerChannel(PSoloHandler* handler);
    void unregisterChannel(PSoloHandler* handler);
    // Handlers that take part in "Unmute All" and the mute indicator only.
    void addSecondary(PSoloHandler* handler);
    void removeSecondary(PSoloHandler* handler);
    bool isRegistered(const PSoloHandler* handler) const;
    // Registered or secondary.
    bool isKnown(const PSoloHandler* handler) const;

    // In the manager's mode, or the one given. False when the handler is not registered.
    bool setSolo(PSoloHandler* handler, bool on) { return setSolo(handler, on, m_soloMode); }
    bool setSolo(PSoloHandler* handler, bool on, Mode mode);
    void setMute(PSoloHandler* handler, bool on);
    void setSoloDefeat(PSoloHandler* handler, bool on);
    void propagateSolo(PSoloHandler* handler, bool on);
    void recomputeMutes();
    // Every state again after a project was activated.
    void rebuild();
    void deactivateAllSolo();
    // Only while nothing is soloed.
    void unmuteAll();

    bool isSoloActive() const { return m_soloCount > 0; }
    int32_t getSoloCount() const { return m_soloCount; }
    void refreshSoloIndicator();
    void refreshMuteIndicator();
    UValue& getSoloIndicator() { return m_soloIndicator; }
    UValue& getMuteIndicator() { return m_muteIndicator; }

    void setSoloMode(Mode mode) { m_soloMode = mode; }
    Mode getSoloMode() const { return m_soloMode; }
    // The mode an exchanged number names; false outside 1 to 3.
    [[nodiscard]] static bool modeFromNumber(int32_t number, Mode& mode);
    // Set by the project list while the active project changes: handlers come and go untouched.
    void setSuspended(bool on);
    bool isSuspended() const { return (m_state & kSuspended) != 0; }
    // The preference "Mute Group Sources": a muted channel mutes its mute followers too.
    void setMuteGroupSources(bool on) { m_muteGroupSources = on; }
    bool getMuteGroupSources() const { return m_muteGroupSources; }

    const std::vector<PSoloHandler*>& getSoloGroup() const { return m_soloGroup; }
    // The component interface part; no reference added.
    Orvantide::ISoloModeHandler* getInterface() { return &m_interface; }

private:
    friend class PSoloHandler;

    class Interface final : public Orvantide::InnerInterface<Orvantide::ISoloModeHandler> {
    public:
        explicit Interface(PSoloManager* owner) : InnerInterface(*owner), m_owner(owner) {}
        Orvantide::tresult setSoloMode(int32_t mode) override;
        int32_t getSoloMode() override { return static_cast<int32_t>(m_owner->m_soloMode); }

    private:
        PSoloManager* m_owner;
    };

    // A handler being destroyed: dropped from every list without being asked anything.
    void forget(PSoloHandler* handler) override;
    bool isSecondary(const PSoloHandler* handler) const;
    void runStep(PSoloHandler* handler, bool on);
    // Applies solo to h unless it is left alone; link-group members go onto the work list.
    void applySoloTo(PSoloHandler* h, bool on, std::vector<PSoloHandler*>& work);
    void spread(PSoloHandler* h, bool on, bool towardsSources);
    // Lets go of what the clicked channel's solo soloed and empties the solo group.
    void releaseSoloGroup();
    uint32_t nextMark();

    uint32_t m_state = 0;
    Mode m_soloMode = Mode::kNormal;
    std::vector<PSoloHandler*> m_channels;
    std::vector<PSoloHandler*> m_secondary;
    std::vector<PSoloHandler*> m_work;
    PSoloHandler* m_processing = nullptr;
    std::vector<PSoloHandler*> m_soloGroup;
    int32_t m_soloCount = 0;
    UValue m_muteIndicator;
    UValue m_soloIndicator;
    bool m_muteChanging = false;
    bool m_muteGroupSources = false;
    uint32_t m_visitMark = 0; // of the running propagation
    uint32_t m_muteMark = 0;  // of the running top-level mute change
    Interface m_interface{this};
};
