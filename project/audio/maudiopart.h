#pragma once

#include <string>

#include "foundation/object/funknown.h"
#include "project/audio/iaudiopart.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"

// The contents of an audio part: a part node that holds audio events in the part's own time frame.
class MAudioPart : public MPartNode {
    CM_DECLARE_CLASS(MAudioPart, MPartNode)
public:
    explicit MAudioPart(const char* name = nullptr) : MPartNode(name) {}
    // The events are copied with the node.
    MAudioPart(const MAudioPart& other) = default;
};

// An audio part on a track: a part event whose contents are an MAudioPart, with its layer among
// overlapping parts (the Z-order, the part's priority; -1 when new). User-interface thread.
class MAudioPartEvent : public MPartEvent, public Orvantide::IAudioPart {
    CM_DECLARE_CLASS(MAudioPartEvent, MPartEvent)
public:
    MAudioPartEvent() { setPriority(-1); }
    // With new contents of that name in that domain.
    MAudioPartEvent(const char* name, const TTimeDomain& domain);
    // A full copy: its own copy of the contents.
    MAudioPartEvent(const MAudioPartEvent& other) : MAudioPartEvent(other, false) {}
    // With share set, the copy uses the same contents.
    MAudioPartEvent(const MAudioPartEvent& other, bool share);

    // Mode 1: an empty part of the same name and domain; mode 2: a copy sharing the contents;
    // otherwise a full copy.
    [[nodiscard]] Orvantide::IPtr<MEvent> clone(int32_t mode) const override;
    using MPartEvent::clone;

    int32_t getZOrder() const { return getPriority(); }

    // At a position in the context's seconds, strictly inside the part: two new parts of this one's
    // name, domain, Z-order and lane. Events from the position on go right, events that end by it go
    // left (both within 1e-05 s), events across it are split; crossfades to a straddling event's
    // partner on the same side stay linked to the piece. Without contents the event split runs.
    bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
               Orvantide::IPtr<MEvent>& right) override;
    // Another audio part: the part glue. An audio event (exactly of that class): a copy of this part
    // that reaches over the event, with a copy of the event placed in it at its absolute start.
    // Null for anything else; the sources are left to the caller.
    [[nodiscard]] Orvantide::IPtr<MEvent> glue(MContext& context, MEvent* other) override;

    // Results of the plug-in interface: 0, 0x80070057 (no parent event), 0x8000FFFF (contents
    // exist already). The contents take the parent's content domain.
    int32_t initAudioPart(const char* name, CmObject* parent);

    // ---- Orvantide::IAudioPart, answered beside the event's own faces
    Orvantide::tresult initAudioPart(const char* name, Orvantide::FUnknown* parent) override;
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // The part form, then the Z-order (int32); attributes: the part form and "Z-Order".
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    static constexpr int32_t kResultOk = 0;
    static constexpr int32_t kResultInvalidArgument = static_cast<int32_t>(0x80070057);
    static constexpr int32_t kResultUnexpected = static_cast<int32_t>(0x8000FFFF);

private:
    void makeContents(const char* name, const TTimeDomain& domain);
};
