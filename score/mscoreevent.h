#pragma once

#include <cstdint>
#include <string>

#include "project/mevent.h"

// The text of a score symbol: the words and a flag word (kLyric: sung text under the notes).
struct ScTextAttrib {
    static constexpr uint32_t kLyric = 0x800;

    std::string text;
    uint32_t flags = 0;

    bool isLyric() const { return (flags & kLyric) != 0; }
};

// A score symbol kept in a MIDI part beside the MIDI events: a position, a type (kText: a text or
// lyric) and its text. Least form: the score model completes the symbol kinds. Stored in both forms
// after the event's own: binary (int16 type, int32 text length and the text, uint32 text flags),
// attributes ("Type", "Text", "TextFlags", each only when not at its default). User-interface thread.
class MScoreEvent : public MEvent {
    CM_DECLARE_CLASS(MScoreEvent, MEvent)
public:
    static constexpr int16_t kText = 3;

    MScoreEvent() = default;
    MScoreEvent(int16_t type, const char* text, uint32_t textFlags);
    MScoreEvent(const MScoreEvent& other) = default;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    bool isPointEvent() const override { return true; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }

    int16_t getType() const { return m_type; }
    const ScTextAttrib& getTextAttrib() const { return m_textAttrib; }
    void setTextAttrib(const ScTextAttrib& attrib) { m_textAttrib = attrib; }

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Installs the score's text events for the MIDI side (once, at start-up).
    static void installTextEvents();

private:
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
    double m_start = 0.0;
    int16_t m_type = kText;
    ScTextAttrib m_textAttrib;
};
