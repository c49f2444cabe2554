#pragma once

#include <cstdint>

#include "foundation/graphics/ucolor.h"
#include "ui/dialog/umodaldialog.h"

class UColorCell;
class UColorCellArray;
class UColorSelector;
class USlider;
class UValue;
class UValueBox;

// The program's own colour chooser ("Color Selector"): the 33 standard colours, a Value slider
// scaling the hue base, red, green and blue boxes with sliders, a preview and a hexadecimal text.
// OK and Apply store the colour into the selector; Cancel leaves it. It opens at, and stores its place
// under, "Window Location" of the defaults set "UColorSelector". UI thread.
class UColorSelectorDialog : public UModalDialog {
    CM_DECLARE_CLASS(UColorSelectorDialog, UModalDialog)
public:
    enum Tag : int32_t {
        kTagOk = 0,
        kTagApply = 1,
        kTagCancel = 2,
        kTagPalette = 3,
        kTagValueSlider = 4,
        kTagValueBox = 5,
        kTagChannel = 6,
        kTagText = 7,
    };

    // Builds the dialog in the frame; a null selector stores nowhere.
    UColorSelectorDialog(const platform::Rect& frame, UColorSelector* selector);
    ~UColorSelectorDialog() override;

    void update(CmObject* sender, int32_t message) override;
    void performClose() override;

    UValue* getBrightnessValue() const { return m_brightnessValue; }
    UValue* getRedValue() const { return m_redValue; }
    UValue* getGreenValue() const { return m_greenValue; }
    UValue* getBlueValue() const { return m_blueValue; }
    UValue* getIndexValue() const { return m_indexValue; }
    UValue* getTextValue() const { return m_textValue; }
    USlider* getValueSlider() const { return m_valueSlider; }
    UColorCellArray* getPalette() const { return m_palette; }
    UColorCell* getPreview() const { return m_preview; }
    const UColor& getHueBase() const { return m_hueBase; }
    // What a button press does: the tags of OK, Apply and Cancel.
    void pressButton(int32_t tag);
    bool isClosed() const { return m_closed; }

private:
    void showColor(const UColor& color, bool updateText);
    void storeIntoSelector();
    UColor channelsColor() const;

    UColorSelector* m_selector = nullptr; // not owned
    UColor m_hueBase;
    USlider* m_valueSlider = nullptr;
    UValueBox* m_valueBox = nullptr;
    UValue* m_brightnessValue = nullptr;
    UValue* m_redValue = nullptr;
    UValue* m_greenValue = nullptr;
    UValue* m_blueValue = nullptr;
    UValue* m_indexValue = nullptr;
    UValue* m_textValue = nullptr;
    UColorCellArray* m_palette = nullptr;
    UColorCell* m_preview = nullptr;
    bool m_guard = false;
    bool m_closed = false;
};
