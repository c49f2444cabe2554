#pragma once

#include <cstdint>

#include "midi/events/mmidievent.h"

class MContext;

// A note: data1 the pitch, data2 the velocity (the value), data3 the release velocity, and a length
// in the part's time unit. It remembers how far its start and length moved since it was recorded
// (0 = never moved), so that quantizing can be undone against the played timing.
// Stored after the base: length and the two offsets (doubles), then data3 (from class version 1).
class MMidiNote : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiNote, MMidiEvent)
public:
    // Release velocity of a new note.
    static constexpr int32_t kDefaultReleaseVelocity = 64;

    MMidiNote();
    MMidiNote(int32_t pitch, int32_t velocity);
    MMidiNote(const MMidiNote& other) = default;

    int32_t getMidiStatus() const override { return 144; }
    const char* getKindName() const override { return "Note"; }
    bool isPointEvent() const override { return false; }

    // Setting the start or length anew forgets how far it moved since recording.
    void setStart(double position) override;
    void setLength(double length) override;
    double getLength() const override { return m_length; }
    // Moves the start (changes the length) and adds the distance to the recorded origin.
    void moveStartKeepingOrigin(double position);
    void resizeKeepingOrigin(double length);
    double getInitialStartOffset() const { return m_initialStartOffset; }
    double getInitialLengthOffset() const { return m_initialLengthOffset; }
    void setInitialOffsets(double startOffset, double lengthOffset);
    // The start offset, as the recorded-origin pair of the event.
    double getEndTime() const override { return m_initialStartOffset; }
    void setEndTime(double position) override { m_initialStartOffset = position; }

    // Joins this note and a plain note into one: a copy of the earlier one reaching to the later
    // end. Null when the other is not exactly a note.
    [[nodiscard]] Orvantide::IPtr<MEvent> glue(MContext& context, MEvent* other) override;

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // Adds "Length", "Initial Startoffset", "Initial Lengthoffset", "Data3".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    // The note's own fields of the binary form, without the base.
    bool writeNoteFields(FObjectArchiveBase& archive);
    bool readNoteFields(FObjectArchiveBase& archive);

private:
    double m_length = 0.0;
    double m_initialStartOffset = 0.0;
    double m_initialLengthOffset = 0.0;
};

// A chord symbol placed like a note (status 112, no MIDI meaning); its chord value is a code of the
// score. Stored after the note: the chord value (binary), "Chord" (attributes, when not 0).
class MChordEvent : public MMidiNote {
    CM_DECLARE_CLASS(MChordEvent, MMidiNote)
public:
    MChordEvent() = default;
    MChordEvent(const MChordEvent& other) = default;

    int32_t getMidiStatus() const override { return kChordStatus; }
    const char* getKindName() const override { return "Chord Symbol"; }
    int32_t getChord() const { return m_chord; }
    void setChord(int32_t chord) { m_chord = static_cast<uint8_t>(chord); }

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    uint8_t m_chord = 0;
};
