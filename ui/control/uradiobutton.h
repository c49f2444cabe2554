#pragma once

#include "ui/control/ucheckboxbase.h"

// A radio button drawn by the framework: a 13-pixel circle with a shadow on its lower right and,
// when on, a dot. Radio behaviour: a click only turns it on. UI thread.
class UCustomRadioButton : public UCheckBoxBase {
    CM_DECLARE_CLASS(UCustomRadioButton, UCheckBoxBase)
public:
    UCustomRadioButton();
    UCustomRadioButton(const URect& frame, UValue* value, const char* title);
    UCustomRadioButton(const UCustomRadioButton& other) = default;

    void drawMark(UDrawDevice& port) override;
};

// The framework's radio button, the kind radio groups build.
class URadioButton : public UCustomRadioButton {
    CM_DECLARE_CLASS(URadioButton, UCustomRadioButton)
public:
    URadioButton() = default;
    URadioButton(const URect& frame, UValue* value, const char* title);
    URadioButton(const URadioButton& other) = default;
};
