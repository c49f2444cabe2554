#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uintvalue.h"
#include "studio/engine/izykchannelslot.h"

class ZykOpBus;
class ZykOperator;
class ZykOpOutputPatcher;
class ZykProcessChannel;

// A routing slot of a mixer channel: its bus value names the destination by its Bus UID (0 for
// none), and the send's output patcher, kept here but owned by the channel's process unit, carries
// the signal there. The slot shows the destination's name.
//
// A slot made for a container (a send, an output slot or a foldback, with its index) owns its output
// patcher and tells the process channel it feeds of every change by message code: 1000 destination,
// 1001 panner, 1002 pre/post, 1003 and 1004 on and off, 1005 level.
//
// User-interface thread, while the engine is suspended for structure changes.
class ASendSlot : public CmObject, public IZykChannelSlot {
    CM_DECLARE_CLASS(ASendSlot, CmObject)
public:
    ASendSlot();
    ASendSlot(int32_t kind, int32_t index, bool preFader);
    ~ASendSlot() override;
    ASendSlot(const ASendSlot&) = delete;
    ASendSlot& operator=(const ASendSlot&) = delete;

    UIntValue& getBusValue() { return m_busValue; }
    // The owner sets it again whenever the unit makes or drops the send's patcher, and before the
    // patcher goes; the destination is then read anew.
    void setOutputPatcher(ZykOpOutputPatcher* patcher)
    {
        m_outputPatcher = patcher;
        m_destination = nullptr;
    }
    ZykOpOutputPatcher* getOutputPatcher() const { return m_outputPatcher; }
    // The bus found by the last re-read while the send still reaches it; null otherwise.
    ZykOpBus* getDestination() const;
    const char* getDisplayName() const { return m_displayName.getText(); }

    // Re-reads the destination from the bus value: valid only while the send's patcher reaches a
    // bus of that number. Then the display follows, the slot announces its change, the mixer's
    // document is marked changed and the bus value is announced again to its observers.
    void refreshDestination();

    // --- the slot as the process channel sees it
    int32_t getSlotKind() const override { return m_kind; }
    int32_t getSlotIndex() const override { return m_index; }
    ZykOpPatcher* getSlotPatcher() override;
    bool isSlotEnabled() const override { return m_on; }
    ZykOperator* getSlotEffect() const override { return nullptr; }
    bool isPreFader() const override { return m_preFader; }
    float getSlotLevel() const override { return m_level; }
    ZykOpBus* getSlotDestination() const override { return m_destinationBus; }
    ZykOperator* getPannerTarget() const override { return m_panner; }
    void setSlotUnit(ZykProcessChannel* unit) override { m_unit = unit; }
    ZykProcessChannel* getSlotUnit() const { return m_unit; }

    // Each tells the unit (when there is one).
    void setDestinationBus(ZykOpBus* bus);
    void setOn(bool on);
    void setLevel(float level);
    void setPreFader(bool preFader);
    void setPanner(ZykOperator* panner);

private:
    void tellUnit(int32_t message);

    UIntValue m_busValue;
    std::unique_ptr<ZykOpOutputPatcher> m_ownPatcher;
    ZykProcessChannel* m_unit = nullptr;
    ZykOpBus* m_destinationBus = nullptr;
    ZykOperator* m_panner = nullptr;
    int32_t m_kind = kSend;
    int32_t m_index = 0;
    float m_level = 1.0f;
    bool m_preFader = false;
    bool m_on = true;
    ZykOpOutputPatcher* m_outputPatcher = nullptr;
    ZykOpBus* m_destination = nullptr;
    Orvantide::String m_displayName;
};
