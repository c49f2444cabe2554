#include "studio/devices/ppresetbank.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "studio/devices/pdevicenode.h"

CM_REGISTER_CLASS(PPresetBank, 0)
CM_REGISTER_CLASS(PPresetChoiceValue, 0)

void PPresetBank::addPreset(const char* name, int32_t program, int32_t bank, FAttributes* snapshot)
{
    Preset preset;
    preset.name = name ? name : "";
    preset.program = program;
    preset.bank = bank;
    preset.snapshot = Orvantide::IPtr<FAttributes>::share(snapshot);
    m_presets.push_back(std::move(preset));
}

int32_t PPresetBank::getCurrentIndex(PDeviceNode& node)
{
    (void)node;
    return m_current;
}

bool PPresetBank::applyPreset(int32_t index, PDeviceNode& node)
{
    if (!isValidIndex(index))
        return false;
    FAttributes* snapshot = m_presets[static_cast<size_t>(index)].snapshot.get();
    if (!node.beforePresetRecall(index, snapshot, this))
        return false;
    const bool read = !snapshot || node.readSnapshot(*snapshot);
    const bool after = node.afterPresetRecall(index, snapshot, this);
    if (read && after)
        m_current = index;
    return read && after;
}

UValue* PPresetBank::createChoiceValue(PDeviceNode& node, int32_t index)
{
    (void)node;
    return new PPresetChoiceValue(*this, index);
}

FAttributes* PPresetBank::getPresetAt(int32_t index) const
{
    return isValidIndex(index) ? m_presets[static_cast<size_t>(index)].snapshot.get() : nullptr;
}

int32_t PPresetBank::indexOfPreset(const CmObject* preset) const
{
    for (size_t i = 0; preset && i < m_presets.size(); ++i)
        if (m_presets[i].snapshot.get() == preset)
            return static_cast<int32_t>(i);
    return -1;
}

const char* PPresetBank::getPresetName(int32_t index) const
{
    return isValidIndex(index) ? m_presets[static_cast<size_t>(index)].name.c_str() : "";
}

int32_t PPresetBank::findPreset(int32_t program, int32_t bank) const
{
    for (size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].program == program && program >= 0 && (bank == -1 || m_presets[i].bank == bank))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t PPresetBank::findBankOfProgram(int32_t program) const
{
    const int32_t index = findPreset(program, -1);
    return index >= 0 ? m_presets[static_cast<size_t>(index)].bank : -1;
}

bool PPresetBank::canSend(int32_t index) const
{
    return isValidIndex(index) && m_presets[static_cast<size_t>(index)].program >= 0;
}

PPresetChoiceValue::PPresetChoiceValue() : UIntValue(-1, -1) {}

PPresetChoiceValue::PPresetChoiceValue(PPresetBank& bank, int32_t index)
    : UIntValue(-1, bank.countPresets() - 1), m_bank(Orvantide::IPtr<PPresetBank>::share(&bank))
{
    setValue(index);
}

void PPresetChoiceValue::toString(Orvantide::String& text) const
{
    text.assign(m_bank ? m_bank->getPresetName(getValue()) : "");
}
