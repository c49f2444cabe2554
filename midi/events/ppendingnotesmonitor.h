#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class PEvent;
class PMidiEvent;
class PPort;

// Counts the notes a sender switched on and not yet off, per channel and key, so that a sender
// stopped in the middle (a preview, a MIDI effect) can end them: as note-offs (note-on, velocity 0)
// appended to a list or sent straight to a port. Only events flagged as monitored notes
// (PMidiEvent::kNoteWithLength) are counted. It also keeps the notes a sender transformed, so that
// a note-off can be given the transformation of its note-on.
// No lock: the owner calls it on the thread that sends the notes.
class PPendingNotesMonitor {
public:
    // One transformed note: its status (the low 4 bits are the channel), its key and three bytes the
    // user fills. Two are equal when channel and key are equal.
    struct TransformedNote {
        uint8_t status = 0;
        uint8_t key = 0;
        uint8_t bytes[3] = {};

        int32_t channel() const { return status & 0x0F; }
        bool isEqual(const TransformedNote& other) const
        {
            return channel() == other.channel() && key == other.key;
        }
    };

    PPendingNotesMonitor() = default;

    // Counts a passing engine event; anything else is ignored.
    void trackNote(const PEvent* event);
    // A note-off for every counted note, sent at once; the counts drop to 0.
    void appendNoteOffs(std::vector<Orvantide::IPtr<PMidiEvent>>& list);
    // Sends those note-offs to the port in order (straight when it takes data into its device); with
    // no port nothing is sent and the counts are still cleared.
    void flushTo(PPort* port);
    int32_t pendingCount(int32_t channel, int32_t key) const;

    // ---- transformed notes (first match in list order)
    void storeTransformed(const TransformedNote& note) { m_transformedNotes.push_back(note); }
    // -1 when none is equal.
    int32_t indexOfEqual(const TransformedNote& note) const;
    const TransformedNote* findEqual(const TransformedNote& note) const;
    bool containsEqual(const TransformedNote& note) const { return indexOfEqual(note) >= 0; }
    int32_t countEqual(const TransformedNote& note) const;
    // False outside the list.
    bool removeTransformedAt(int32_t index);
    int32_t transformedCount() const { return static_cast<int32_t>(m_transformedNotes.size()); }

private:
    std::array<uint8_t, 16 * 128> m_counts{};
    std::vector<TransformedNote> m_transformedNotes;
};
