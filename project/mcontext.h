#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

class MDataNode;
class MEditMethods;
class MEvent;
class MRoot;
class MTrack;
class MTrackEvent;

// The frame of reference that makes positions in the project tree absolute. Positions are local to
// their container's content and in its unit (ticks, seconds, samples); a context describes one step
// down a path from the root (the event whose content is looked at, that content's node and domain,
// and the absolute time at which the content's local zero lies, the origin) and converts between
// local positions and absolute seconds. Contexts are built from the root downwards, each from its
// parent and an event of the parent's content; a sub-context copies what it needs and does not hold
// its parent.
//
// Below, D is the context's domain, P the origin's value in D, T(d, s) seconds into d and U(d, v)
// d into seconds; start(E) is local (in D), length(E) and offset(E) are in E's own domain.
//
// Reference counted; holds its event. The node, track, link and part are not held: they are valid
// while the event is. Carries no lock; one thread at a time. A context does not notice when its
// event moves (the edit context does); its holder runs setEvent again.
class MContext : public CmObject {
    CM_DECLARE_CLASS(MContext, CmObject)
public:
    // At the root: seconds, origin at the root's start.
    explicit MContext(MRoot* root);
    // At the root, over a node given instead of the root's content.
    MContext(MRoot* root, MDataNode* node);
    // One step down: event lies in the parent's content.
    MContext(const MContext& parent, MEvent* event);
    MContext(const MContext& other);
    MContext& operator=(const MContext&) = delete;
    ~MContext() override;

    // A context made by descending from the root to node's first owner; null when the chain from
    // the node to the root is broken.
    [[nodiscard]] static Orvantide::IPtr<MContext> createForNode(MDataNode* node);

    // --- virtual operations
    // The position takes time's instant in its own domain.
    virtual void setPosition(const TTime& time);
    virtual const TTime& getPosition() const { return m_position; }
    virtual void setReferencePosition(const TTime& time);
    virtual const TTime& getReferencePosition() const { return m_referencePosition; }
    // Another domain: the origin and the reference keep their instants in the new unit.
    virtual void setTimeFormat(const TTimeDomain& domain);
    virtual const TTimeDomain& getTimeFormat() const { return m_domain; }
    // Forwards (part, a, b) to the channel link's MIDI-track notification.
    virtual void notifyMidiTrack(int32_t a, int32_t b);
    // The descent step: parent may be null (a context at the root), node null takes event's own.
    virtual bool setEvent(const MContext* parent, MEvent* event, MDataNode* node);

    // --- what the context looks at
    MRoot* getRoot() const { return m_root; }
    MEvent* getEvent() const { return m_event; }
    MDataNode* getNode() const { return m_node; }
    MTrackEvent* getTrack() const { return m_track; }
    MTrack* getChannelLink() const { return m_channelLink; }
    MDataNode* getTrackNode() const { return m_trackNode; }
    MEvent* getPart() const { return m_part; }
    double getTrackOffsetSum() const { return m_trackOffsetSum; }
    uint8_t getInheritedFlag() const { return m_inheritedFlag; }
    double getInheritedValue() const { return m_inheritedValue; }
    void setInherited(uint8_t flag, double value)
    {
        m_inheritedFlag = flag;
        m_inheritedValue = value;
    }

    // --- local positions (in D) and absolute times
    double toAbsolute(double x) const { return origin() + x; }
    double toLocal(double x) const { return x - origin(); }
    double toSeconds(double x) const { return m_domain.convert(gSecondsDomain, origin() + x); }
    double fromSeconds(double seconds) const { return gSecondsDomain.convert(m_domain, seconds) - origin(); }
    void localToTime(double x, TTime& out) const;
    void toAbsoluteTime(const TTime& local, TTime& out) const;
    void toLocalTime(const TTime& absolute, TTime& out) const;
    void convertLocalTime(const TTime& in, TTime& out) const;
    // Over the root's tempo and signature tracks; a context without a root must not be asked.
    double toTicks(double x) const;
    double fromTicks(double ticks) const;
    double secondsToTicks(double seconds) const;
    double ticksToSeconds(double ticks) const;

    // --- events of this context's content
    MEditMethods* getEditMethods() const;
    // The unit of E's length and offset.
    const TTimeDomain& getEventDomain(MEvent* event) const;
    double getEventStartSeconds(MEvent* event) const;
    double getEventLengthSeconds(MEvent* event) const;
    double getEventEndSeconds(MEvent* event) const;
    double getEventOffsetSeconds(MEvent* event) const;
    // Where E's content has its local zero.
    double getContentOriginSeconds(MEvent* event) const;
    // Local, in D.
    double getEventEnd(MEvent* event) const;
    double getEventLengthInContext(MEvent* event) const;
    double getEventOffsetInContext(MEvent* event) const;
    // x relative to E's start, in E's domain.
    double eventPositionToSeconds(MEvent* event, double x) const;
    double secondsToEventPosition(MEvent* event, double seconds) const;
    // x relative to E's content zero, in E's domain.
    double contentPositionToSeconds(MEvent* event, double x) const;
    double secondsToContentPosition(MEvent* event, double seconds) const;
    double secondsBeforeEventEnd(MEvent* event, double x) const;
    double distanceToEventEnd(MEvent* event, double seconds) const;
    double durationBeforeEndToSeconds(MEvent* event, double x) const;
    double eventLengthToSeconds(MEvent* event, double x) const;
    double secondsToEventLength(MEvent* event, double seconds) const;
    double secondsToEventOffset(MEvent* event, double seconds) const;
    // A duration in D from E's start (before it) into E's domain, and back.
    double contextToEventDuration(MEvent* event, double x) const;
    double contextToEventDurationBefore(MEvent* event, double x) const;
    double eventToContextDuration(MEvent* event, double x) const;
    double secondsToPosition(MEvent* event, double seconds) const
    {
        (void)event;
        return fromSeconds(seconds);
    }

    // --- editing helpers: they change the event directly and make no command
    void setEventStartSeconds(MEvent* event, double seconds, bool keepEnd) const;
    void setEventLengthSeconds(MEvent* event, double seconds) const;
    void setEventEndSeconds(MEvent* event, double seconds) const;
    // Never below length 0.
    void shortenEventSeconds(MEvent* event, double seconds) const;
    void setEventOffsetSeconds(MEvent* event, double seconds) const;
    // The end and the content stay where they were.
    void trimEventStartTo(MEvent* event, double seconds) const;
    void trimEventStartBy(MEvent* event, double delta) const;
    // Widens the node's changed range by the event.
    void invalidateEvent(MEvent* event, bool mark) const;
    // Touching intervals overlap by 0.
    bool eventsOverlap(MEvent* first, MEvent* second, double minimumSeconds) const;
    // -1 when apart, else the length of the common part.
    static double overlapOf(double a1, double b1, double a2, double b2);

protected:
    // The origin's value in D: the position is kept in D (setTimeFormat moves both together).
    double origin() const { return m_position.getValue(); }
    // The event reference changes hands here only.
    void holdEvent(MEvent* event);

    uint8_t m_inheritedFlag = 0;
    double m_inheritedValue = 0.0;
    MRoot* m_root = nullptr;
    MEvent* m_event = nullptr; // held
    MDataNode* m_node = nullptr;
    MTrackEvent* m_track = nullptr;
    MTrack* m_channelLink = nullptr;
    MDataNode* m_trackNode = nullptr;
    MEvent* m_part = nullptr;
    TTimeDomain m_domain;
    TTime m_position{gSecondsDomain, 0.0};
    TTime m_referencePosition{gSecondsDomain, 0.0};
    double m_trackOffsetSum = 0.0;
};
