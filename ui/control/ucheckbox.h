#pragma once

#include "ui/control/ucheckboxbase.h"

class UBitmap;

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

// A check box whose tick is the scheme's own check mark. Answers to "UCheckBoxBase".
class USchemeCheckBox : public UCheckBoxBase {
public:
    USchemeCheckBox() = default;
    USchemeCheckBox(const URect& frame, UValue* value, const char* title);

    void drawMark(UDrawDevice& port) override;
};

// A check box drawn from a bitmap of six states stacked from the top, each a sixth of its height:
// 0 off, 1 off and pressed, 2 off and disabled, 3 on, 4 on and pressed, 5 on and disabled. The
// mark is as wide as the bitmap; without one nothing is drawn. Answers to "UCheckBoxBase".
// Ownership: the bitmap is retained from construction to destruction.
class UBitmapCheckBox : public UCheckBoxBase {
public:
    UBitmapCheckBox() = default;
    UBitmapCheckBox(const URect& frame, UValue* value, const char* title, UBitmap* bitmap);
    UBitmapCheckBox(const UBitmapCheckBox&) = delete;
    UBitmapCheckBox& operator=(const UBitmapCheckBox&) = delete;
    ~UBitmapCheckBox() override;

    UBitmap* getBitmap() const { return m_bitmap; }
    // The state drawn now (see above).
    int32_t currentState() const;
    void drawMark(UDrawDevice& port) override;
    int32_t getMarkSize() const override;

private:
    UBitmap* m_bitmap = nullptr; // retained
};

// The same with radio behaviour.
class UBitmapRadioButton : public UBitmapCheckBox {
public:
    UBitmapRadioButton() { setOptions(getOptions() | kRadio); }
    UBitmapRadioButton(const URect& frame, UValue* value, const char* title, UBitmap* bitmap);
};

// The check box or radio button of the look scheme: drawn from the skin's "bmCheckBox" or
// "bmRadioButton" when the current skin has it, else by the framework. The caller's reference.
UCheckBoxBase* makeSchemeCheckBox(const URect& frame, UValue* value, const char* title, bool radio);
