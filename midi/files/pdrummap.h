#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "studio/ports/pconndesc.h"

// One drum instrument of a drum map: the note it answers to when recorded (input note), the note
// it plays (output note), the channel it plays on (-1 keeps the event's channel), the map output
// it plays through (0 the default output, 1 and up the map's further outputs) and flags.
struct PDrumInstrument {
    static constexpr uint32_t kMuted = 0x1;

    int16_t inputNote = 0;
    int16_t outputNote = 0;
    int16_t channel = -1;
    int16_t port = 0;
    uint32_t flags = 0;

    bool isMuted() const { return (flags & kMuted) != 0; }
};

// A drum map: 128 instruments indexed by note number, and the list of output connections through
// which its instruments play. Entry 0 of that list is the default entry (the connection of the
// default output); instrument port index n names entry n. A new map is the identity map: every
// instrument plays and records its own note, keeps the channel and plays through the default
// output.
//
// Devices that apply the map register as users so that the map can tell who plays it. Reference
// counted; user-interface thread.
class PDrumMap : public CmObject {
    CM_DECLARE_CLASS(PDrumMap, CmObject)
public:
    static constexpr int32_t kInstrumentCount = 128;
    static constexpr int32_t kNoInstrument = 255;

    PDrumMap();
    // Copies instruments and connections; the copy has no users.
    PDrumMap(const PDrumMap& other);
    PDrumMap& operator=(const PDrumMap&) = delete;

    const Orvantide::String& getName() const { return m_name; }
    void setName(const char* name) { m_name.assign(name ? name : ""); }

    // The instrument at a note number; null outside 0..127.
    PDrumInstrument* getInstrument(int32_t note);
    const PDrumInstrument* getInstrument(int32_t note) const;
    // The number of the first instrument whose input note equals the note; kNoInstrument when none.
    int32_t findInputNote(int32_t note) const;

    // ---- output connections (entry 0 the default entry) ----
    int32_t countOutputs() const { return static_cast<int32_t>(m_outputs.size()); }
    // Null outside the list.
    const PConnDesc* getOutput(int32_t index) const;
    const PConnDesc& getDefaultOutput() const { return m_outputs.front(); }
    void setDefaultOutput(const PConnDesc& connection) { m_outputs.front() = connection; }
    // Appends a further output; answers its index (the port index instruments use).
    int32_t addOutput(const PConnDesc& connection);
    // Removes a further output (the default entry stays); false outside 1..count-1.
    bool removeOutput(int32_t index);

    // ---- users (plain pointers; a user unregisters before it goes) ----
    void addUser(CmObject* user);
    void removeUser(CmObject* user);
    int32_t countUsers() const { return static_cast<int32_t>(m_users.size()); }
    bool hasUser(const CmObject* user) const;

private:
    Orvantide::String m_name;
    PDrumInstrument m_instruments[kInstrumentCount];
    std::vector<PConnDesc> m_outputs; // never empty
    std::vector<CmObject*> m_users;
};
