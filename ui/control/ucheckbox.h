#pragma once

#include "ui/control/ucheckboxbase.h"

// A check box drawn from the scheme: a 13-pixel field frame (the dialog look while disabled or
// pressed) and, when on, a tick of three lines. UI thread.
class UCustomCheckBox : public UCheckBoxBase {
    CM_DECLARE_CLASS(UCustomCheckBox, UCheckBoxBase)
public:
    UCustomCheckBox() = default;
    UCustomCheckBox(const URect& frame, UValue* value, const char* title);
    UCustomCheckBox(const UCustomCheckBox& other) = default;

    void drawMark(UDrawDevice& port) override;
};

// The framework's check box: sized to box and title when made.
class UCheckBox : public UCustomCheckBox {
    CM_DECLARE_CLASS(UCheckBox, UCustomCheckBox)
public:
    UCheckBox() = default;
    UCheckBox(const URect& frame, UValue* value, const char* title);
    UCheckBox(const UCheckBox& other) = default;
};
