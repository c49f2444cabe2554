#pragma once

#include <cstdint>
#include <vector>

#include "project/audiofiles/iaudiotrack.h"
#include "project/meventfilter.h"
#include "project/mtrackevent.h"

class MAudioPlaybackIterator;
class MAudioTrack;
class MAutoFadeSetting;
class PConnDesc;

// What sounds of one event of an audio track where its events overlap: [start, end] in seconds, or
// free time when event is null. Sorted insertion puts a section after all of the same start.
class PlaySection : public CmObject {
    CM_DECLARE_CLASS(PlaySection, CmObject)
public:
    PlaySection() = default;
    PlaySection(double start, double end, MEvent* event) : start(start), end(end), event(event) {}
    int32_t compare(const CmObject* other) const override;

    double start = 0.0;
    double end = 0.0;
    MEvent* event = nullptr; // not held
};

// Events by their mute query (Orvantide::IProjectObject2).
class MEventNotMuted : public MEventFilter {
    CM_DECLARE_CLASS(MEventNotMuted, MEventFilter)
public:
    bool accept(MEvent* event) override;
};

class MEventIsMuted : public MEventFilter {
    CM_DECLARE_CLASS(MEventIsMuted, MEventFilter)
public:
    bool accept(MEvent* event) override;
};

// An audio track in the project's track list: audio events and parts in its list, its automation,
// its own automatic fades (null: the project's apply), and the plug-in face Orvantide::IAudioTrack.
// Its track object is an MAudioTrack. User-interface thread.
class MAudioTrackEvent : public MTrackEvent {
    CM_DECLARE_CLASS(MAudioTrackEvent, MTrackEvent)
public:
    static constexpr uint32_t kFolderImportKey = fourCC('I', 'm', 'p', 'F');
    static constexpr int32_t kChannelNameTag = 1024;
    static constexpr int32_t kChannelVolumeTag = 1025;
    // Lanes above this count as this one in play sections.
    static constexpr int32_t kTopLane = 63;
    // Clone kinds beside the plain copy.
    static constexpr int32_t kCloneEmptyTrack = 1;
    static constexpr int32_t kCloneNone = 2;
    static constexpr const char* kTrackClassName = "Audio";
    static constexpr int32_t kTrackClassOrder = 0x7fffffff;

    MAudioTrackEvent();
    // A new track object for root and connection, a list named name in seconds, an automation node.
    MAudioTrackEvent(MRoot* root, const PConnDesc& connection, const char* name);
    // Shares the automatic fades (a reference of its own).
    MAudioTrackEvent(const MAudioTrackEvent& other);
    ~MAudioTrackEvent() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    Orvantide::IAudioTrack* audioTrackFace() { return &m_face; }

    MAudioTrack* getAudioTrack() const;
    // Kind 2: null; kind 1: a new empty track on the same connection, time domain, attributes and
    // channel state; other kinds: the plain copy of that kind with a copy of the channel state.
    [[nodiscard]] Orvantide::IPtr<MEvent> clone(int32_t mode) const override;
    using MTrackEvent::clone;

    // Only old archives set it; reading turns it into the track's delay.
    void setOffset(double offset) override { m_legacyOffset = offset; }
    double getOffset() const override { return m_legacyOffset; }
    // The channel follows the name.
    void setName(const char* name) override;
    // Ties the channel to the track's name and gives it a volume automation track when it has none.
    bool activate() override;
    bool deactivate() override;
    // The channel's name value renames the track.
    void update(CmObject* sender, int32_t message) override;
    bool answersType(const char* name) const override;
    PSoloHandler* getSoloHandler() const override;

    // ---- automatic fades
    MAutoFadeSetting* getAutoFadeSetting() const { return m_autoFade.get(); }
    // A different setting marks the project modified and the whole list changed.
    void setAutoFadeSetting(Orvantide::IPtr<MAutoFadeSetting> setting);
    // The track's own, else the project's; null without either.
    MAutoFadeSetting* getEffectiveAutoFadeSetting() const;

    // ---- play sections: appended to out; runs only when forced or while lanes are shown, and only
    // for a context outside parts. Events of no length take no part.
    void computePlaySections(MContext& context, std::vector<Orvantide::IPtr<PlaySection>>& out, bool force);
    // The preference "Play Muted Events as if Deleted" (on at start); a change rebuilds every
    // connected audio track's play list.
    static bool playMutedAsDeleted();
    static void setPlayMutedAsDeleted(bool on);

    // The flattened events of the track; null when they cannot be flattened.
    [[nodiscard]] Orvantide::IPtr<MAudioPlaybackIterator> createPlaybackIterator();
    int32_t getAudioChannelCount() const;

    // Null without an audio device in the studio (or a root that is not one).
    [[nodiscard]] static Orvantide::IPtr<MTrackEvent> createAudioTrack(CmObject* root);
    // The kind "Audio" of the track classes, the track constructor and the preferences.
    static bool registerAudioTrackKind();

    // Binary: the track's form, then the automatic fades (class version 1). A track made for the
    // old folder class takes over the first audio track inside it. Attributes: "Autofade Settings"
    // (not in presets).
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    class Face final : public Orvantide::IAudioTrack {
    public:
        explicit Face(MAudioTrackEvent& track) : m_track(track) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
        {
            return m_track.queryInterface(iid, obj);
        }
        uint32_t addRef() override { return m_track.addRef(); }
        uint32_t release() override { return m_track.release(); }
        bool setChannelCount(int32_t channels) override;
        Orvantide::IAudioEvent* getRecordedEvent(bool verify) override;

    private:
        MAudioTrackEvent& m_track;
    };

    bool readFolderImport(FObjectArchiveBase& archive);
    void copyChannelStateTo(MEvent& copy) const;

    Orvantide::IPtr<MAutoFadeSetting> m_autoFade;
    double m_legacyOffset = 0.0;
    Face m_face{*this};
};
