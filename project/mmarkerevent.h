#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "project/mevent.h"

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

// A marker bound to the transport's left (ID 1) or right locator. Its name and number are fixed; the
// marker track drops such markers when it reads a binary archive. (The binding to the locators comes
// with the transport device's locator values.)
class MCycleEvent : public MMarkerEvent {
    CM_DECLARE_CLASS(MCycleEvent, MMarkerEvent)
public:
    MCycleEvent() = default;
    MCycleEvent(const MCycleEvent& other) = default;

    void setName(const char* name) override { (void)name; }
    const char* getName() const override;
    Orvantide::tresult setId(Orvantide::FUnknown* context, int32_t id, Orvantide::FUnknown* edit) override
    {
        (void)context, (void)id, (void)edit;
        return Orvantide::kResultOk;
    }
    bool readObject(FObjectArchiveBase& archive) override;
};
