#pragma once

#include <cstdint>

#include "midi/parts/imiditrack.h"
#include "project/mtrackclasses.h"
#include "project/mtrackevent.h"

class IMidiTrackData;
class UValue;
class MTrack;
class PConnDesc;
class PPort;

// A MIDI track in the project tree: a track whose content is a list of MIDI parts and whose track
// data object is the MIDI track (IMidiTrackData). It adds no fields: the bank, program and preset
// live in the track data, the rest in keyed attributes ("SetC": choose a channel on the next
// activation; "Moni" and "SOLO" from older files, handed to the track data and removed on load).
// Every constructor sets bit 0x2 of the track flag word. Plug-ins see it as Orvantide::IMidiTrack.
// User-interface thread.
class MMidiTrackEvent : public MTrackEvent, public Orvantide::IMidiTrack {
    CM_DECLARE_CLASS(MMidiTrackEvent, MTrackEvent)
public:
    static constexpr uint32_t kMidiTrackFlag = 0x2;
    static constexpr uint32_t kChooseChannelKey = fourCC('S', 'e', 't', 'C'); // 0x43746553
    static constexpr uint32_t kMonitorKey = fourCC('M', 'o', 'n', 'i');       // 0x696E6F4D
    static constexpr uint32_t kSoloKey = fourCC('S', 'O', 'L', 'O');          // 0x4F4C4F53
    // The name of a new track's content.
    static constexpr const char* kContentName = "MIDI";

    MMidiTrackEvent();
    // New content (a list node) of that name, a new automation node, and the track data (referenced).
    MMidiTrackEvent(MTrack* track, const char* name);
    MMidiTrackEvent(const MMidiTrackEvent& other);
    ~MMidiTrackEvent() override;

    // The track data as a MIDI track; null without one.
    IMidiTrackData* midiData() const;

    // ---- FUnknown
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return MTrackEvent::addRef(); }
    uint32_t release() override { return MTrackEvent::release(); }

    // ---- Orvantide::IMidiTrack
    void markChooseChannel() override;
    // -1 without MIDI track data.
    int32_t getMidiChannel() override;
    void setMidiChannel(int32_t channel) override;

    // ---- MEvent
    // Mode 1: a new track with content "MIDI", a deep copy of the track data (bank, program and
    // preset with it), a new automation node, the keyed attributes and the time domain; mode 2:
    // none; otherwise a copy of the track event alone.
    [[nodiscard]] Orvantide::IPtr<MEvent> clone(int32_t mode) const override;
    using MTrackEvent::clone;
    bool answersType(const char* name) const override;
    MEditMethods* editMethods() const override;
    // A pending channel choice is made (once), then the track activates; its channel takes the
    // track's name, and the track follows later names of the channel.
    bool activate() override;
    bool deactivate() override;
    // The channel, when its name differs, is renamed too.
    void setName(const char* name) override;
    // A new name of the channel reaches the track; a channel name going away is forgotten.
    void update(CmObject* sender, int32_t message) override;
    // With "SnapRecordToPart" on (and bit 1 of the settings' second flag word): a recorded part
    // starts at the cycle start when the cycle is on and starts before it, else at the bar line at
    // or before its start; without the cycle its end goes to the bar line at or after it. Its events
    // stay where they were played. Otherwise the track's own alignment to the cycle.
    bool extendStartToCycle(MContext& context, MEvent* event) override;
    bool fitEndToCycle(MContext& context, MEvent* event) override;
    // "WriteAccessInRecord" goes to the track data (answered 1); "HasOutput" answers 1 when the
    // track's output reaches the device of its argument "Device", else 0.
    int32_t notify(FMessage& message) override;

    // ---- stored forms (class version 2)
    // After the track form: int32 bank, int32 program (from version 1), int32 preset index and a
    // byte that says whether an embedded archive with the preset object follows (from version 2).
    // Writing fails without MIDI track data. After a read a missing automation node is made, the
    // older keys are applied and removed, and missing track data is made by the installed factory.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // ---- creation
    // Makes the MIDI track data of a new track playing to the output identity (the MIDI track
    // installs it); null without one.
    using TrackDataFactory = Orvantide::IPtr<MTrack> (*)(MRoot* root, const PConnDesc& output);
    static void setTrackDataFactory(TrackDataFactory factory);
    static TrackDataFactory getTrackDataFactory();
    // A new MIDI track for the root: content "MIDI" and new track data playing to the default MIDI
    // output; null without a root or a factory. Not yet inserted.
    [[nodiscard]] static Orvantide::IPtr<MMidiTrackEvent> createMidiTrack(MRoot* root);
    // The kind "MIDI" of "Track Class" and the constructor that makes tracks for dropped MIDI parts
    // and events (each once).
    // The default MIDI output: the registered port of the program-wide default identity, else the
    // first MIDI output the port registry lists (which becomes the default). Its identity (a port:
    // device and port name) goes to output; false, and output an empty port identity, when none.
    static bool findDefaultMidiOutput(PConnDesc& output);
    // A track set to play to a port makes that port the default for new tracks.
    static void setDefaultMidiOutput(PPort* port);
    static const char* getDefaultMidiOutputID();
    static void registerTrackKind(FComponentRegistry& registry, MTrackEventConstructorArray& constructors);

private:
    void applyOlderKeys();
    // The name value (tag 1024) of the track data's channel; null without one.
    UValue* channelNameValue() const;
    void dropChannelName();

    UValue* m_followedName = nullptr; // while active; this track is among its dependents
};

// Makes a MIDI track for a dropped MIDI part or event; the track chooses its channel when activated,
// and takes the linear domain of a dropped part that has it.
class MMIDITrackConstructor : public MTrackEventConstructor {
public:
    [[nodiscard]] Orvantide::IPtr<MTrackEvent> create(CmObject* object, MRoot* root) override;
    bool accepts(CmObject* object, MRoot* root) override;
};
