#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "project/audio/iaudiocrossfadelink.h"
#include "project/audio/iaudioevent.h"
#include "project/audio/mfade.h"
#include "project/mevent.h"

class MContext;
class MDataNode;
class MMacroCommand;
class TTimeDomain;
class PAudioClip;
class TWarpContext;

// A region of one audio clip placed on the timeline: the leaf of the audio side of the project
// tree. The clip is the event's data node (its length, offset and snap point are in the clip's time
// domain; its start in the parent's). It carries its own volume, a snap point, a description, a lane
// and priority among overlapping events, and the crossfade links to its neighbours.
//
// Crossfade links: the earlier event's "CFNt" holds the later event (counted, stored); the later
// event's previous link is a plain pointer rebuilt on reading. Unlinking or destroying either side
// clears the other side's link, so nobody follows a pointer to a gone event.
//
// User-interface thread; players read events under the root's lock.
class MAudioEvent : public MEvent, public IAudioCrossfadeLink {
    CM_DECLARE_CLASS(MAudioEvent, MEvent)
public:
    static constexpr uint32_t kNextKey = fourCC('C', 'F', 'N', 't');
    static constexpr uint32_t kFlagsKey = fourCC('A', 'E', 'F', 'l');
    static constexpr uint32_t kPitchKey = fourCC('P', 'i', 't', 'F');
    static constexpr uint32_t kStretchKey = fourCC('S', 't', 'r', 'F');
    static constexpr uint32_t kVolumeCurveKey = fourCC('V', 'l', 'C', 'v');
    enum AudioFlag : uint16_t {
        kExtendable = 0x1,     // the end may pass the clip's end
        kCrossfadeOff = 0x2,   // the crossfade into the next event does not play
    };

    MAudioEvent() = default;
    // Attached to the clip.
    explicit MAudioEvent(PAudioClip* clip);
    // Values, clip and description; never the crossfade links.
    MAudioEvent(const MAudioEvent& other);
    ~MAudioEvent() override;

    // ---- MEvent
    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    void setOffset(double offset) override { m_offset = offset; }
    double getOffset() const override { return m_offset; }
    // With scaled set, the range is stretched by the stretch factor.
    bool getTimeRange(double& start, double& end, bool withContent) override;
    bool isAudible() const override;
    void setVerticalPosition(int32_t value) override { m_verticalPosition = value; }
    int32_t getVerticalPosition() const override { return m_verticalPosition; }
    void setPriority(int32_t value) override { m_priority = value; }
    int32_t getPriority() const override { return m_priority; }
    bool isArrangeObject() const override { return true; }
    // Only a PAudioClip (or null); a clip of another rate scales the event first.
    bool attach(MDataNode* node) override;
    MDataNode* getNode() const override;
    int16_t getTranspose() const override;
    int16_t getRootKey() const override;
    bool isTransposeLocked() const override;
    int32_t notify(FMessage& message) override;
    // ---- editing (positions and amounts in seconds of the context)
    // A cut inside the crossfade with the next (previous) event drops the right (left) piece; the
    // pieces keep their own fades, shortened to them.
    bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
               Orvantide::IPtr<MEvent>& right) override;
    // Two events of one clip where the second continues the first make one event; an audio part
    // glues the event into itself. Null otherwise.
    [[nodiscard]] Orvantide::IPtr<MEvent> glue(MContext& context, MEvent* other) override;
    // The clip frame nearest to position (seconds) where the audio crosses zero, through the warp;
    // position moves there. True.
    bool getSnapPoint(MContext& context, double& position) override;
    // The event's own change, then its fades and snap point re-expressed in the new domain (those
    // above 0), unless the clip is in that domain already.
    bool changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                             std::vector<MDataNode*>& visited) override;
    bool getResizeLimits(MContext& context, int32_t mode, double& minStart, double& maxStart, double& minEnd,
                         double& maxEnd) override;
    bool getMoveLimits(MContext& context, double& minimum, double& maximum) override;
    // The fades keep their inner edges where they were, shortened (not below 0) when the new edge
    // passes them.
    void resizeStart(MContext& context, double seconds) override;
    void resizeEnd(MContext& context, double seconds) override;

    PAudioClip* getClip() const;
    MDataNode* getDataNode() const { return m_dataNode; }
    void setDataNode(MDataNode* node) { m_dataNode = node; }
    // The holding node is the event's parent: nodes set it on insert and clear it on removal.
    MDataNode* getParentNode() const override { return m_dataNode; }
    void setParentNode(MDataNode* node) override { m_dataNode = node; }

    float getVolume() const { return m_volume; }
    // Gains that are not finite or below 0 are refused.
    bool setVolume(float volume);
    double getSnapPoint() const { return m_snapPoint; }
    void setSnapPoint(double position) { m_snapPoint = position; }
    // The snap point relative to the event, kept within it.
    double getSnapOffset() const override;
    void setSnapOffset(double offset) { m_snapPoint = m_offset + offset; }
    double getSnapPointInClip(bool unclamped) const;
    void validateSnapPoint();
    uint16_t getAudioFlags() const { return m_audioFlags; }
    void setAudioFlags(uint16_t flags) { m_audioFlags = flags; }
    bool isCrossfadeActive() const { return (m_audioFlags & kCrossfadeOff) == 0; }
    void setCrossfadeActive(bool on);
    // Null when empty.
    const char* getDescription() const { return m_description.empty() ? nullptr : m_description.c_str(); }
    void setDescription(const char* text) { m_description = text ? text : ""; }
    // The description with the clip's name in brackets, or the clip's name alone.
    std::string getDisplayName() const;

    // ---- fades (lengths in the data domain; a length is set on a new fade with the default shape)
    double getFadeInLength() const { return m_fadeIn ? m_fadeIn->getLength() : 0.0; }
    double getFadeOutLength() const { return m_fadeOut ? m_fadeOut->getLength() : 0.0; }
    // Negative, non-finite and longer-than-the-event lengths are refused.
    [[nodiscard]] bool setFadeInLength(double length);
    [[nodiscard]] bool setFadeOutLength(double length);
    MFadeIn* getFadeIn() const { return m_fadeIn.get(); }
    MFadeOut* getFadeOut() const { return m_fadeOut.get(); }
    // Adopts the fade (null removes).
    void setFadeIn(Orvantide::IPtr<MFadeIn> fade) { m_fadeIn = std::move(fade); }
    void setFadeOut(Orvantide::IPtr<MFadeOut> fade) { m_fadeOut = std::move(fade); }
    double getFadeOutStart() const { return m_offset + m_length - getFadeOutLength(); }

    // The event's volume curve (owned by the event, copied with it); borrowed, null when none.
    MInterpolator* getVolumeCurve() const;
    // Adopts the curve; null removes it.
    void setVolumeCurve(Orvantide::IPtr<MInterpolator> curve);

    // ---- factors: absent means 1; a factor that is not finite and above 0 counts as 1 wherever it
    // comes from, and the setters refuse it
    double getPitchFactor() const;
    [[nodiscard]] bool setPitchFactor(double factor);
    double getStretchFactor() const;
    // Fills warp with what maps event time to clip frames: the clip's warp scale, then the stretch
    // factor when it is not 1; with at least one scale the origin becomes the time at which clip
    // frame 0 sounds, and the answer is true.
    bool applyWarp(MContext& context, TWarpContext& warp) const;
    [[nodiscard]] bool setStretchFactor(double factor);

    // ---- crossfade links
    MAudioEvent* getCrossfadeNext() const;
    MAudioEvent* getCrossfadePrevious() const { return m_previous; }
    // Null unlinks both sides.
    void linkCrossfade(MAudioEvent* next);
    // ---- IAudioCrossfadeLink, for the parts that split audio events
    MEvent* getCrossfadeNextEvent() const override { return getCrossfadeNext(); }
    MEvent* getCrossfadePreviousEvent() const override { return m_previous; }
    // Events of other classes unlink.
    void linkCrossfadeEvent(MEvent* next) override { linkCrossfade(castTo<MAudioEvent>(next)); }
    bool splitKeepingPieces(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                            Orvantide::IPtr<MEvent>& right) override;
    // End of this event minus start of the next, both in the parent's domain; 0 without a next.
    double getCrossfadeOverlap() const;

    // ---- plug-in face: the IAudioEvent part of the event (references count on the event)
    Orvantide::IAudioEvent* getEventInterface() { return &m_eventFace; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Reading and writing of the audio events of old archives: the "Play Muted Events as if
    // Deleted" preference.
    static void setPlayMutedAsDeleted(bool on) { s_mutedAsDeleted.store(on, std::memory_order_relaxed); }

    // The event's form, then priority, the two fades, snap point, description, lane, volume and a
    // spare 32-bit word; records before class version 3 hold an MCrossFade in place of the link. During an
    // in-process track copy the event form is the short one, with the clip as a handle of that copy.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    Orvantide::IPtr<MEvent> glueIntoPart(MContext& context, MAudioEvent& first, MAudioEvent& second, MEvent& other);
    static std::string ownerNameOf(MEvent& owner);
    // The event as plug-ins see it; a part of the event rather than a base, because its operations
    // share names with the event's own.
    class EventFace final : public Orvantide::IAudioEvent {
    public:
        explicit EventFace(MAudioEvent& event) : m_event(event) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override;
        uint32_t release() override;
        Orvantide::IAudioClip* getAudioClip() override;
        Orvantide::tresult setAudioClip(Orvantide::FUnknown* context, Orvantide::FUnknown* clip,
                                        Orvantide::FUnknown* edit) override;
        const char* getDescription() override;
        Orvantide::tresult setDescription(Orvantide::FUnknown* context, const char* text, Orvantide::FUnknown* edit) override;
        double getVolume() override;
        Orvantide::tresult setVolume(Orvantide::FUnknown* context, float volume, Orvantide::FUnknown* edit) override;
        double getFadeInLength(Orvantide::FUnknown* context) override;
        Orvantide::tresult setFadeInLength(Orvantide::FUnknown* context, double seconds, Orvantide::FUnknown* edit) override;
        double getFadeOutLength(Orvantide::FUnknown* context) override;
        Orvantide::tresult setFadeOutLength(Orvantide::FUnknown* context, double seconds, Orvantide::FUnknown* edit) override;
        Orvantide::IAudioEvent* getCrossfadeNext() override;
        Orvantide::IAudioEvent* getCrossfadePrevious() override;
        Orvantide::tresult setCrossfade(Orvantide::FUnknown* context, Orvantide::FUnknown* other,
                                        Orvantide::FUnknown* edit) override;

    private:
        MAudioEvent& m_event;
    };

    // Makes the two plain back-links of a crossfade point at each other.
    void bindNext(MAudioEvent* next);
    void unbindNext();
    void scaleBy(double factor);
    bool writeShortForm(FObjectArchiveBase& archive);
    bool readShortForm(FObjectArchiveBase& archive);
    void dropInvalidFactors();

    float m_volume = 1.0f;
    MDataNode* m_dataNode = nullptr; // the node holding the event; not referenced
    MDataNode* m_clip = nullptr;     // one reference; the event is among its owners
    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    double m_snapPoint = 0.0;
    int32_t m_priority = -1;
    int32_t m_verticalPosition = 0;
    uint16_t m_audioFlags = 0;
    std::string m_description;
    Orvantide::IPtr<MFadeIn> m_fadeIn;
    Orvantide::IPtr<MFadeOut> m_fadeOut;
    // The two plain links of the crossfade pairs, each cleared by the other side when it goes: the
    // earlier event whose next link is this one, and the later event this one told so.
    MAudioEvent* m_previous = nullptr;
    MAudioEvent* m_next = nullptr;

    EventFace m_eventFace{*this};

    static inline std::atomic<bool> s_mutedAsDeleted{false};
};
