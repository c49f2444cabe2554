#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "foundation/value/uvaluecontainer.h"

class ASpeakerArrangement;
class UValue;

// Solos single speakers or groups of speakers (front, rear, left-right) of one arrangement, and
// tells skins which speakers exist. Values by tag: kCancel "solo:cancel", kFront "solo:front", kRear
// "solo:rear", kLeftRight "solo:LR", and one per speaker type 0 to 19 named after it
// ("speaker:front:left" ...), 1 meaning soloed. A speaker click reads the keyboard modifiers
// (through the studio host): Ctrl solos exclusively, Shift links the speakers of the same group.
// It is the target of its own values. User-interface thread only.
class ASpeakerArrSoloController : public CmObject {
    CM_DECLARE_CLASS(ASpeakerArrSoloController, CmObject)
public:
    static constexpr int32_t kCancel = -2000;
    static constexpr int32_t kFront = -1999;
    static constexpr int32_t kRear = -1998;
    static constexpr int32_t kLeftRight = -1997;
    static constexpr int32_t kModifierShift = 1;
    static constexpr int32_t kModifierCtrl = 4;

    ASpeakerArrSoloController();
    ASpeakerArrSoloController(const ASpeakerArrSoloController&) = delete;
    ~ASpeakerArrSoloController() override;

    // References and observes the arrangement (null detaches), then clears every solo.
    void setArrangement(ASpeakerArrangement* arrangement);
    ASpeakerArrangement* getArrangement() const { return m_arrangement.get(); }
    UValueContainer& values() { return m_values; }
    UValue* valueOf(int32_t tag) { return m_values.findValueByTag(tag); }
    // One bit per soloed speaker type.
    uint32_t getSoloMask() const { return m_mask; }

    // For skins: "hasOnlyOneChannel", "hasFrontLeftRight", "hasFrontMidLeftRight", "hasFrontCenter",
    // "hasSideLeftRight", "hasRearLeftRight", "hasRearCenter", "hasLowFreqEffects".
    bool checkCondition(const char* name) const;

    void update(CmObject* sender, int32_t message) override;

private:
    void arrangementChanged();
    void speakerClicked(int32_t type, bool on);
    void soloOnly(uint32_t types);
    bool refreshGroups();
    bool present(int32_t type) const;
    uint32_t presentWhere(bool (*test)(int32_t)) const;

    Orvantide::IPtr<ASpeakerArrangement> m_arrangement;
    UValueContainer m_values;
    uint32_t m_mask = 0;
    bool m_updating = false;
};
