#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uintvalue.h"

class ZykOpBus;
class ZykOpOutputPatcher;

// A routing slot of a mixer channel: its bus value names the destination by its Bus UID (0 for
// none), and the send's output patcher, kept here but owned by the channel's process unit, carries
// the signal there. The slot shows the destination's name.
//
// User-interface thread, while the engine is suspended for structure changes.
class ASendSlot : public CmObject {
    CM_DECLARE_CLASS(ASendSlot, CmObject)
public:
    ASendSlot();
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

private:
    UIntValue m_busValue;
    ZykOpOutputPatcher* m_outputPatcher = nullptr;
    ZykOpBus* m_destination = nullptr;
    Orvantide::String m_displayName;
};
