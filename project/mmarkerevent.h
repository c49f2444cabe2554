#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "project/mevent.h"
#include "transport/time/ttimedomain.h"

class TTime;

namespace Orvantide {

// One marker of a project's marker track, as components and plug-ins see it: its number. The slot
// order is fixed. User-interface thread.
class IMarkerObject : public FUnknown {
public:
    virtual int32_t getId() = 0;
    // The context must be an edit context of a marker track (else kInvalidArgument, nothing changes);
    // the change is an ID command executed at once (a marker holding the ID swaps numbers with it).
    virtual tresult setId(FUnknown* context, int32_t id, FUnknown* edit) = 0;

    static const TUID iid; // 0499AB46 4C5F463D 9BAF00E7 04B52D35
};

} // namespace Orvantide

// A position marker: a named, numbered instant on the marker track, in the track's time domain.
// Numbers are positive and unique within their kind on one track (the track keeps them so); a new
// marker has number 0 until placed. A copy carries the attribute "MkCp" until it is attached, when
// it keeps its number unless another marker of its class on that track holds it.
class MMarkerEvent : public MEvent, public Orvantide::IMarkerObject {
    CM_DECLARE_CLASS(MMarkerEvent, MEvent)
public:
    static constexpr uint32_t kCopiedAttribute = 0x70436B4D; // "MkCp"

    MMarkerEvent();
    MMarkerEvent(double start, int32_t id, const char* name = nullptr);
    MMarkerEvent(const MMarkerEvent& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override;
    void setName(const char* name) override { m_name = name ? name : ""; }
    const char* getName() const override { return m_name.c_str(); }
    // Position markers mark an instant; ranges have a length.
    virtual bool isZeroLength() const { return true; }

    int32_t getMarkerId() const { return m_id; }
    void setMarkerId(int32_t id) { m_id = id; }
    // What a marker among an audio clip's children marks: 1 and 2 loop markers, 3 the sync point.
    int32_t getMarkerType() const { return m_markerType; }
    void setMarkerType(int32_t type) { m_markerType = type; }

    // ---- Orvantide::IMarkerObject
    int32_t getId() override { return m_id; }
    Orvantide::tresult setId(Orvantide::FUnknown* context, int32_t id, Orvantide::FUnknown* edit) override;

    // The event's attributes, "Name", "ID"; missing keys leave the fields as they are.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Name, ID (int32), the event's record.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

protected:
    // Flag 0x80 on position markers, off on ranges.
    virtual void applyKindFlags() { addFlags(kFixedSize); }

private:
    double m_start = 0.0;
    std::string m_name;
    int32_t m_id = 0;
    int32_t m_markerType = 0;
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the marker
};

// A marker of a stretch of time (a cycle marker to the user).
class MRangeMarkerEvent : public MMarkerEvent {
    CM_DECLARE_CLASS(MRangeMarkerEvent, MMarkerEvent)
public:
    MRangeMarkerEvent();
    MRangeMarkerEvent(double start, double length, int32_t id);
    MRangeMarkerEvent(const MRangeMarkerEvent& other);

    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    bool isZeroLength() const override { return false; }

protected:
    void applyKindFlags() override { clearFlags(kFixedSize); }

private:
    double m_length = 0.0;
};

// What locator markers use of the transport's left (0) and right (1) locators. The transport device
// installs one; without it locator markers keep their own start. User-interface thread.
class MLocatorLink {
public:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;

    virtual ~MLocatorLink() = default;
    // False when the locator cannot be read.
    virtual bool getLocator(int32_t which, TTime& time) = 0;
    virtual void setLocator(int32_t which, const TTime& time) = 0;
};

// A marker bound to the transport's left (ID 1) or right (any other ID) locator while it lies on a
// marker track of a project: its start is then the locator's. Its name and number are fixed; its start
// is in a time domain of its own (seconds when new). The marker track drops such markers when it
// reads a binary archive.
class MCycleEvent : public MMarkerEvent {
    CM_DECLARE_CLASS(MCycleEvent, MMarkerEvent)
public:
    MCycleEvent();
    // The same start, number and domain; unbound.
    MCycleEvent(const MCycleEvent& other);

    void setName(const char* name) override { (void)name; }
    const char* getName() const override;
    Orvantide::tresult setId(Orvantide::FUnknown* context, int32_t id, Orvantide::FUnknown* edit) override
    {
        (void)context, (void)id, (void)edit;
        return Orvantide::kResultOk;
    }
    // Bound: the locator follows a start that differs from it, and the start read is the locator's.
    void setStart(double position) override;
    double getStart() const override;
    const TTimeDomain& getContentDomain() const override;
    void setContentDomain(const TTimeDomain& domain) override;
    // Bound on a marker track's node, unbound off it.
    void setParentNode(MDataNode* node) override;
    bool readObject(FObjectArchiveBase& archive) override;

    // Binding writes the stored start into the locator; unbinding keeps the locator's last time.
    void bind();
    void unbind();
    bool isBound() const { return m_bound; }
    int32_t whichLocator() const { return getMarkerId() == 1 ? MLocatorLink::kLeft : MLocatorLink::kRight; }

    // Null removes it.
    static void setLocatorLink(MLocatorLink* link);

private:
    mutable double m_start = 0.0;
    TTimeDomain m_domain;
    bool m_bound = false;
};
