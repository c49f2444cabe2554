#pragma once

#include <cstdint>

#include "ui/control/utextdisplay.h"

// A text field that records the next key press instead of typing it (Ctrl+Shift+F5) and shows its
// text. Keys that move the focus, page or call for help, and modifier keys pressed alone, are not
// recorded and keep their usual meaning. An edit cell whose owner is such a field takes no typed
// text, so every input comes through keyDown. UI thread.
class UKeyCodeEdit : public UTextDisplay {
    CM_DECLARE_CLASS(UKeyCodeEdit, UTextDisplay)
public:
    UKeyCodeEdit();
    UKeyCodeEdit(const URect& frame, uint32_t displayFlags);
    UKeyCodeEdit(const UKeyCodeEdit& other) = default;

    // The recorded key, its letter in upper case; all zero until a key is recorded.
    const UKeyCode& getKeyCode() const { return m_keyCode; }
    // For the dialog that owns the field: stores the key and shows its text, telling nobody.
    void setKeyCode(const UKeyCode& key);
    // Whether a code names a key: a letter, a digit, a named key or a character, with no modifier
    // bits beyond the four; no keyboard makes others, and they could not be shown or stored.
    static bool namesKey(const UKeyCode& key);
    // Whether a key press is left to its usual meaning.
    static bool isReservedKey(const UKeyCode& key);

    // Records the key, shows its text and tells the dependents (changed(1)); false for the
    // reserved keys and for codes that name no key.
    bool keyDown(const UKey& key) override;

private:
    void showKey();

    UKeyCode m_keyCode;
};
