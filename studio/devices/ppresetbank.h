#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/value/uintvalue.h"
#include "studio/devices/ipresetbank.h"

class FAttributes;
class PPresetBank;

// The patch bank of a device: named presets, each a snapshot of the device's parameters with the
// MIDI program and bank that select it on the device. A node recalls a preset through its recall
// hooks and its snapshot read. Reference counted; the device keeps its bank alive as long as itself.
// User-interface thread.
class PPresetBank : public CmObject, public IPresetBank {
    CM_DECLARE_CLASS(PPresetBank, CmObject)
public:
    PPresetBank() = default;
    PPresetBank(const PPresetBank& other) = default;
    PPresetBank& operator=(const PPresetBank&) = delete;

    // program and bank -1 when the preset is not reached through a program change. The snapshot is
    // referenced (null allowed: nothing to read).
    void addPreset(const char* name, int32_t program, int32_t bank, FAttributes* snapshot);

    // ---- IPresetBank
    int32_t countPresets() override { return static_cast<int32_t>(m_presets.size()); }
    // The preset last recalled through this bank; -1 before the first.
    int32_t getCurrentIndex(PDeviceNode& node) override;
    [[nodiscard]] bool applyPreset(int32_t index, PDeviceNode& node) override;
    // A PPresetChoiceValue over the bank, at the index.
    UValue* createChoiceValue(PDeviceNode& node, int32_t index) override;

    // The snapshot at an index; null outside the bank. No reference added.
    FAttributes* getPresetAt(int32_t index) const;
    // -1 when the preset is none of the bank's.
    int32_t indexOfPreset(const CmObject* preset) const;
    // Empty outside the bank.
    const char* getPresetName(int32_t index) const;
    // The first preset selected by the program in the bank (-1 any bank); -1 when none.
    int32_t findPreset(int32_t program, int32_t bank) const;
    // The bank of the first preset with the program; -1 when none.
    int32_t findBankOfProgram(int32_t program) const;
    // Whether a program change can select the preset.
    bool canSend(int32_t index) const;

private:
    struct Preset {
        std::string name;
        int32_t program = -1;
        int32_t bank = -1;
        Orvantide::IPtr<FAttributes> snapshot;
    };
    bool isValidIndex(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_presets.size());
    }

    std::vector<Preset> m_presets;
    int32_t m_current = -1;
};

// The value that chooses a preset of a bank: its integer is the preset index, its text the preset's
// name. Holds a reference to the bank.
class PPresetChoiceValue : public UIntValue {
    CM_DECLARE_CLASS(PPresetChoiceValue, UIntValue)
public:
    PPresetChoiceValue();
    PPresetChoiceValue(PPresetBank& bank, int32_t index);
    PPresetChoiceValue(const PPresetChoiceValue& other) = default;

    int32_t getCurrentIndex() const { return getValue(); }
    void select(int32_t index) { setValue(index); }
    PPresetBank* getBank() const { return m_bank.get(); }
    // The chosen preset's name.
    void toString(Orvantide::String& text) const override;

private:
    Orvantide::IPtr<PPresetBank> m_bank;
};
