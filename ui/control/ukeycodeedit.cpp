#include "ui/control/ukeycodeedit.h"

#include <string>

#include "foundation/object/cmclassinfo.h"
#include "project/ukeycode.h"

CM_REGISTER_CLASS(UKeyCodeEdit, 0)

namespace ukeycodeedit_detail {

struct ReservedKey {
    uint8_t keyIndex;
    uint8_t modifiers;
};

// Focus moves, paging, help and the modifier keys alone; ends at key index 0.
constexpr ReservedKey kReservedKeys[] = {
    {UKeyCode::kTab, 0},      {UKeyCode::kTab, UKeyCode::kShift}, {UKeyCode::kPageUp, 0},
    {UKeyCode::kPageDown, 0}, {UKeyCode::kF1, 0},                  {UKeyCode::kShiftKey, 0},
    {UKeyCode::kCtrlKey, 0},  {UKeyCode::kAltKey, 0},              {0, 0},
};

} // namespace ukeycodeedit_detail

UKeyCodeEdit::UKeyCodeEdit() : UKeyCodeEdit(URect(), 0) {}

UKeyCodeEdit::UKeyCodeEdit(const URect& frame, uint32_t displayFlags)
    : UTextDisplay(frame, displayFlags, nullptr, nullptr, 0)
{
    setWantsFocus(true);
}

bool UKeyCodeEdit::namesKey(const UKeyCode& key)
{
    if (key.isEmpty() || (key.modifiers & ~(UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta)))
        return false;
    const uint8_t k = key.keyIndex;
    return k < UKeyCode::kKeyNameCount || (k >= UKeyCode::kDigit0 && k <= UKeyCode::kDigit0 + 9) ||
           (k >= UKeyCode::kLetterA && k <= UKeyCode::kLetterA + 25);
}

bool UKeyCodeEdit::isReservedKey(const UKeyCode& key)
{
    if (key.isModifierKey())
        return true;
    if (key.keyIndex == 0)
        return false;
    for (const auto& reserved : ukeycodeedit_detail::kReservedKeys) {
        if (reserved.keyIndex == 0)
            break;
        if (reserved.keyIndex == key.keyIndex && reserved.modifiers == key.modifiers)
            return true;
    }
    return false;
}

void UKeyCodeEdit::setKeyCode(const UKeyCode& key)
{
    m_keyCode = key;
    m_keyCode.character = UKeyCode::upperCase(m_keyCode.character);
    showKey();
}

void UKeyCodeEdit::showKey()
{
    std::string text;
    m_keyCode.toText(text, true, false);
    setText(text.c_str());
}

bool UKeyCodeEdit::keyDown(const UKey& key)
{
    if (!namesKey(key) || isReservedKey(key))
        return false;
    setKeyCode(key);
    changed(1);
    return true;
}
