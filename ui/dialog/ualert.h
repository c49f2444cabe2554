#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value/uvaluecontainer.h"
#include "ui/dialog/umodaldialog.h"

class UTextButton;

// The alert: a modal dialog with an icon, a message, up to three buttons and an optional check box
// ("Do not show this message again") that lays itself out from its texts. A button stores its
// number (1 to 3) in the caller's result; closing without a button leaves 0. The check box writes
// the caller's byte on every change. Message and texts are not copied: the caller keeps them alive
// for the run. UI thread.
class UAlert : public UModalDialog {
    CM_DECLARE_CLASS(UAlert, UModalDialog)
public:
    static constexpr int32_t kCheckBoxTag = 4;
    static constexpr int32_t kIconSize = 48;
    // Of the message, only so many characters decide the width.
    static constexpr int32_t kMeasuredCharacters = 1023;

    // A non-zero result on entry shows the question icon, else the exclamation; it is set to 0.
    // A null first text is "OK"; a null second or third text means no such button.
    UAlert(int32_t* resultTarget, const char* message, const char* button1, const char* button2,
           const char* button3, uint8_t* checkTarget, uint32_t windowFlags);

    // The width rule of the message area: a measured width (widest line plus margins) between 451
    // and 599 becomes 450, and in double-byte languages any width above 450 does; the buttons'
    // total width is the least.
    static int32_t messageAreaWidth(int32_t measured, bool doubleByte, int32_t buttonsWidth);
    // A button's width for its text width: text + 20, rounded up to the margin, at least the
    // scheme's button width.
    static int32_t buttonWidth(int32_t textWidth, int32_t margin, int32_t least);

    // Buttons and the check box: see the class comment.
    void update(CmObject* sender, int32_t message) override;
    // Puts a caller's view under the message (in its place when there is no message).
    void adoptView(UView* view);
    // Replaces everything but the buttons with a skin template's view and lines the buttons up.
    void applyTemplateLayout(UView* view);

    UView* messageFrame() const { return m_messageFrame; }
    const std::vector<UTextButton*>& buttons() const { return m_buttons; }
    const char* message() const { return m_message; }

private:
    void measureMessage(const UFont& font, int32_t& width, int32_t& height) const;
    int32_t measureButtons(std::vector<int32_t>& widths) const;
    void collectButtons(std::vector<UView*>& buttons, bool& bitmapButtons) const;

    int32_t* m_resultTarget = nullptr;
    const char* m_message = nullptr;
    const char* m_buttonTexts[3] = {};
    int32_t m_buttonWidths[3] = {};
    std::vector<int32_t> m_widthScratch;
    uint8_t* m_checkTarget = nullptr;
    UView* m_messageFrame = nullptr;   // a subview
    std::vector<UTextButton*> m_buttons; // subviews
};

// Runs an alert from a skin template ("CustomAlert" for the program's own alerts), from a skin file
// of its own, or around a view the caller supplies. The controller offers the value "message".
class UCustomAlertController : public UValueContainer {
public:
    // Around a caller's view (a reference is held).
    explicit UCustomAlertController(UView* viewToAdopt);
    // A template of a skin file, or of the program's skin when skinFile is null.
    UCustomAlertController(const char* skinFile, const char* templateName);
    ~UCustomAlertController() override;

    void setWindowFlags(uint32_t flags) { m_windowFlags = flags; }
    uint32_t windowFlags() const { return m_windowFlags; }
    UAlert* runningAlert() const { return m_alert; }

    // The button number, 0 when closed without one.
    int32_t run(const char* message, const char* button1, const char* button2, const char* button3,
                uint8_t* checkTarget);

private:
    UAlert* m_alert = nullptr;
    UView* m_viewToAdopt = nullptr;   // referenced
    std::string m_skinFile;
    std::string m_templateName;
    uint32_t m_windowFlags = 0;
};

// Every message and simple question of the program: shows the alert modally and answers the button
// number (1 to 3), 0 when closed without one. From a worker thread the call is carried over to the
// user-interface thread and waits there. Without a window system the message goes to standard
// error and the answer is 0.
int32_t runAlert(const char* message, const char* button1, const char* button2, const char* button3,
                 uint8_t* checkTarget = nullptr);
int32_t runWarningAlert(const char* message, const char* button1, const char* button2, const char* button3,
                        uint8_t* checkTarget = nullptr);
int32_t runCustomAlert(UCustomAlertController& controller, const char* message, const char* button1,
                       const char* button2, const char* button3, uint8_t* checkTarget = nullptr);
// Alerts above every other window.
void setAlertsOnTop(bool onTop);
bool alertsOnTop();
// The built-in alert with a window title of its own in place of the program's name (message boxes).
int32_t runTitledAlert(const char* title, const char* message, const char* button1, const char* button2,
                       const char* button3);
