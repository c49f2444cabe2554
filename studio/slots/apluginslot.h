#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmobject.h"
#include "studio/engine/izykchannelslot.h"

class ZykOperator;
class ZykOpPatcher;
class ZykProcessChannel;

// An insert slot of a channel: the stage it keeps in front of its effect (owned), the effect (not
// owned) and its on state. It tells the process channel it feeds of a change by message code: 1006
// effect changed, 1007 effect removed, 1009 bypass changed.
//
// User-interface thread.
class APluginSlot : public CmObject, public IZykChannelSlot {
    CM_DECLARE_CLASS(APluginSlot, CmObject)
public:
    explicit APluginSlot(int32_t index = 0);
    ~APluginSlot() override;
    APluginSlot(const APluginSlot&) = delete;
    APluginSlot& operator=(const APluginSlot&) = delete;

    int32_t getSlotKind() const override { return kInsert; }
    int32_t getSlotIndex() const override { return m_index; }
    ZykOpPatcher* getSlotPatcher() override { return m_patcher.get(); }
    // On while it holds an effect that is not bypassed.
    bool isSlotEnabled() const override { return m_effect && m_on; }
    ZykOperator* getSlotEffect() const override { return m_effect; }
    bool isPreFader() const override { return true; }
    float getSlotLevel() const override { return 1.0f; }
    ZykOpBus* getSlotDestination() const override { return nullptr; }
    ZykOperator* getPannerTarget() const override { return nullptr; }
    void setSlotUnit(ZykProcessChannel* unit) override { m_unit = unit; }
    ZykProcessChannel* getSlotUnit() const { return m_unit; }

    // Null removes the effect.
    void setEffect(ZykOperator* effect);
    // Off bypasses the effect.
    void setOn(bool on);
    bool isOn() const { return m_on; }

private:
    std::unique_ptr<ZykOpPatcher> m_patcher;
    ZykOperator* m_effect = nullptr;
    ZykProcessChannel* m_unit = nullptr;
    int32_t m_index;
    bool m_on = true;
};
