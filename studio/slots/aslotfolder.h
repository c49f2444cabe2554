#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"
#include "studio/engine/izykchannelslot.h"

class APluginSlot;
class ASendSlot;

// A folder of a channel's slots (its inserts, sends, output slots or foldbacks), in order. The
// folder owns its slots; their index is their position.
//
// User-interface thread.
class ASlotFolder : public CmObject, public IZykSlotList {
    CM_DECLARE_CLASS(ASlotFolder, CmObject)
public:
    explicit ASlotFolder(const char* name = nullptr) : m_name(name ? name : "") {}
    ~ASlotFolder() override;
    ASlotFolder(const ASlotFolder&) = delete;
    ASlotFolder& operator=(const ASlotFolder&) = delete;

    const char* getName() const { return m_name.getText(); }
    // Appends a slot at the next index and answers it (owned by the folder).
    APluginSlot* addPluginSlot();
    ASendSlot* addSendSlot(int32_t kind, bool preFader);
    CmObject* getSlot(int32_t index) const;
    // Drops every slot.
    void reset();

    int32_t getSlotCount() const override { return static_cast<int32_t>(m_slots.size()); }
    IZykChannelSlot* getChannelSlot(int32_t index) const override;
    // Inserts: how many of the slots sit before the fader (all of them unless set).
    int32_t getPreFaderSlotCount() const override { return m_preFader < 0 ? getSlotCount() : m_preFader; }
    void setPreFaderSlotCount(int32_t count) { m_preFader = count; }

private:
    Orvantide::String m_name;
    std::vector<Orvantide::IPtr<CmObject>> m_slots;
    int32_t m_preFader = -1;
};
