#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/object/cmobject.h"

// The program-wide MIDI settings that the MIDI data, tracks and player read: a state word of
// switches, the note-length correction, the record catch range, the replace mode of the editors and
// the filters of what is recorded, passed thru and chased. One instance, made on first use; the
// preferences and the MIDI setup window complete it. Stored in the attribute form under the keys
// named at each member; the filters are kept in memory until the preferences store them.
//
// The switches and numbers are atomic: the player and the MIDI input read them on their threads
// while the user-interface thread changes them. The filter tables change on the user-interface
// thread only while nothing plays.
class PMidiSetup : public CmObject {
    CM_DECLARE_CLASS(PMidiSetup, CmObject)
public:
    // Bits of the state word.
    enum State : uint32_t {
        kThruActive = 1u << 0,
        kResetOnStop = 1u << 3,         // "MIDI-Reset On Stop"
        kSplitEvents = 1u << 6,          // "Split MIDI Events"
        kSnapRecordToPart = 1u << 7,
        kAutoQuantize = 1u << 8,
        kSplitControllers = 1u << 9,
        kSoloRecordInEditors = 1u << 11,
        kRetrospectiveRecord = 1u << 12,
    };
    enum class ReplaceMode : int32_t { kNone = 0, kController = 1, kAll = 2 };
    // The chase filter's option bit that restricts chasing to program changes.
    static constexpr uint32_t kChaseProgramsOnly = 0x80;

    PMidiSetup();
    PMidiSetup(const PMidiSetup&) = delete;
    PMidiSetup& operator=(const PMidiSetup&) = delete;

    static PMidiSetup& instance();

    uint32_t getState() const { return m_state.load(std::memory_order_relaxed); }
    void setState(uint32_t state) { m_state.store(state, std::memory_order_relaxed); }
    bool isSet(State bit) const { return (getState() & bit) != 0; }
    void setSwitch(State bit, bool on);
    uint32_t getFlags() const { return m_flags.load(std::memory_order_relaxed); }
    void setFlags(uint32_t flags) { m_flags.store(flags, std::memory_order_relaxed); }

    // "MIDI-Length Correction", ticks (0).
    int32_t getLengthCorrection() const { return m_lengthCorrection.load(std::memory_order_relaxed); }
    void setLengthCorrection(int32_t ticks) { m_lengthCorrection.store(ticks, std::memory_order_relaxed); }
    // "recordCatchRange", milliseconds (100).
    int32_t getRecordCatchRange() const { return m_recordCatchRange.load(std::memory_order_relaxed); }
    void setRecordCatchRange(int32_t ms) { m_recordCatchRange.store(ms, std::memory_order_relaxed); }
    // "replaceModeInEditors" (none).
    ReplaceMode getReplaceMode() const { return static_cast<ReplaceMode>(m_replaceMode.load()); }
    void setReplaceMode(ReplaceMode mode) { m_replaceMode.store(static_cast<int32_t>(mode)); }
    // "InsertResetEvents" (0).
    int32_t getInsertResetEvents() const { return m_insertResetEvents.load(std::memory_order_relaxed); }
    void setInsertResetEvents(int32_t value) { m_insertResetEvents.store(value, std::memory_order_relaxed); }

    // The chase filter: a status kind (the high nibble of a status byte, 0x80 to 0xF0) that is
    // excluded from chasing, and the option word (kChaseProgramsOnly).
    bool isExcludedFromChase(int32_t status) const;
    void setChaseExcluded(int32_t status, bool excluded);
    uint32_t getChaseOptions() const { return m_chaseOptions.load(std::memory_order_relaxed); }
    void setChaseOptions(uint32_t options) { m_chaseOptions.store(options, std::memory_order_relaxed); }

    // The status-kind filters: kMidi (what recording keeps out), kInput (what the MIDI input drops)
    // and kThru (what is not passed thru). A status kind is the high nibble of a status byte.
    enum class Filter : int32_t { kMidi = 0, kInput = 1, kThru = 2 };
    bool isFiltered(Filter filter, int32_t status) const;
    void setFiltered(Filter filter, int32_t status, bool filtered);
    // The input filter's channels (0 to 15) and controller numbers (0 to 127); false outside.
    bool isInputChannelFiltered(int32_t channel) const;
    void setInputChannelFiltered(int32_t channel, bool filtered);
    bool isInputControllerFiltered(int32_t number) const;
    void setInputControllerFiltered(int32_t number, bool filtered);
    // Whether an incoming event passes the input filter: its kind, its channel and, for a
    // controller, its number. System messages are judged by kind only.
    bool inputAccepts(int32_t status, int32_t channel, int32_t data1) const;

    // Back to the defaults (nothing filtered).
    void reset();

    // "State", "Flags", "MIDI-Reset On Stop", "MIDI-Length Correction", "recordCatchRange",
    // "replaceModeInEditors", "InsertResetEvents", "ChaseFilter", "ChaseOptions"; missing keys keep
    // the value, values out of range are refused (false, nothing changed).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    static int32_t kindIndex(int32_t status);

    std::atomic<uint32_t> m_state{0};
    std::atomic<uint32_t> m_flags{0};
    std::atomic<int32_t> m_lengthCorrection{0};
    std::atomic<int32_t> m_recordCatchRange{100};
    std::atomic<int32_t> m_replaceMode{0};
    std::atomic<int32_t> m_insertResetEvents{0};
    std::atomic<uint32_t> m_chaseExcluded{0}; // one bit per status kind 0x80..0xF0
    std::atomic<uint32_t> m_chaseOptions{0};
    std::array<std::atomic<uint32_t>, 3> m_kindFilters{};  // one bit per status kind, per filter
    std::atomic<uint32_t> m_inputChannels{0};              // one bit per channel
    std::array<std::atomic<uint32_t>, 4> m_inputControllers{}; // 128 bits
};
