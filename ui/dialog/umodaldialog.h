#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/window/uwindow.h"

class IController;
class UControl;
class UScheme;

// The window kind of every modal dialog: a modal window owned by the frame, with a default control
// that Return fires, the OK, Cancel and help button row, and a modal run through the window
// system's modal loop (the frame is disabled meanwhile). While a dialog lives, the program's
// temporary scheme is the dialog scheme, so that the views built for it take the dialog look; the
// destructor puts back the scheme it found, so nested dialogs restore in reverse order.
//
// Ownership: reference counted like every view; the caller that made it releases it after the
// run. UI thread only.
class UModalDialog : public UWindow {
    CM_DECLARE_CLASS(UModalDialog, UWindow)
public:
    // Window flags with a meaning of their own here.
    static constexpr uint32_t kFlagsPlain = static_cast<uint32_t>(-2);   // exactly 0x40040
    static constexpr uint32_t kFlagEveryDialog = 0x40000;
    static constexpr uint32_t kFlagPlainPopup = 0x10000000;
    static constexpr uint32_t kFlagNoDialogMark = 0x100000;
    // Any of these: bitmap-skinned dialogs without the standard margins.
    static constexpr uint32_t kFlagsSkinned = 0x10008200;

    // An empty dialog without a native window.
    UModalDialog();
    UModalDialog(const platform::Rect& frame, uint32_t windowFlags, const char* title = nullptr);
    ~UModalDialog() override;
    UModalDialog(const UModalDialog&) = delete;
    UModalDialog& operator=(const UModalDialog&) = delete;

    // The scheme of every dialog: a dialog scheme over the default one until the application sets
    // its own (kept alive by the caller; null returns to the built-in one).
    static UScheme& dialogScheme();
    static void setDialogScheme(UScheme* scheme);

    UScheme& getScheme() const override;
    // Centres the dialog unless a stored position was applied, then runs the modal loop until the
    // dialog closes. False without a window system or a native window.
    virtual bool runModal();
    // Stores the window's state and ends the modal run; the native window stays until the end.
    void performClose() override;
    bool canClose() override { return true; }
    // Return and keypad Enter fire the default control, Escape asks to close, other keys go to the
    // controls' shortcuts.
    bool keyDown(const UKey& key) override;
    // Change notices reaching the dialog go to the owner of its controller.
    void update(CmObject* sender, int32_t message) override;

    // Null clears; the control is retained while it is the default.
    void setDefaultControl(UControl* control);
    UControl* getDefaultControl() const { return m_defaultControl; }

    // The OK and (unless cancelTag is -2) Cancel buttons in a right-aligned row at the bottom;
    // nothing when the controller answers "hasOwnButtons". outPosition receives the first button's
    // position in dialog coordinates.
    void addOkCancelButtons(int32_t okTag, int32_t cancelTag, platform::Point* outPosition = nullptr);
    // A help button at the bottom left; only once the online help installs its button maker.
    bool addHelpButton(const char* topic);
    using HelpButtonMaker = std::function<UControl*(const char* topic, const URect& frame)>;
    static void setHelpButtonMaker(HelpButtonMaker maker);

    // The window's colour key from the named skin colour of its scheme: pixels of that colour are cut
    // away once the dialog shows (the standard white takes a key away). False, and nothing changes,
    // when the scheme has no such colour. The shape is taken from the painted window, so a display
    // without window shapes shows the window whole.
    bool setTransparencyFromSkinColor(const char* name);
    // The key asked for; none when the window shows whole.
    const std::optional<platform::Color>& transparencyKey() const { return m_transparencyKey; }

    // Sizes the dialog around its views with these margins (the window's own placement follows).
    void fitToContent(int32_t rightMargin, int32_t bottomMargin);
    // Grows the dialog by dx to the right, its views following their attachments.
    void widenBy(int32_t dx);

    // The window system's key codes that the dialog handles itself.
    static constexpr uint8_t kKeyReturn = 4;
    static constexpr uint8_t kKeyEnter = 19;
    static constexpr uint8_t kKeyEscape = 6;

protected:
    bool createNativeWindow();
    // Sets a control's value to its maximum through the value interface (its target hears).
    static void fireControl(UControl& control);

private:
    void applyTransparency();

    UControl* m_defaultControl = nullptr;   // retained
    std::optional<platform::Color> m_transparencyKey;
    bool m_transparencyAsked = false;
    UScheme* m_savedScheme = nullptr;
    bool m_ownsSchemeSlot = false;
};

// The dialog that wraps a content view with OK, an optional Cancel and an optional help button
// and says whether the user confirmed. UI thread.
class UStandardDialog : public UModalDialog {
    CM_DECLARE_CLASS(UStandardDialog, UModalDialog)
public:
    // Takes over the caller's reference to the view, as addView does; a given controller becomes
    // the window's controller.
    UStandardDialog(UView* view, uint32_t windowFlags, bool withCancel, const char* title = nullptr,
                    const char* helpTopic = nullptr, IController* controller = nullptr);

    bool isCancelled() const { return m_cancelled != 0; }
    // The name under which the window's state is stored.
    const std::string& storageName() const { return m_storageName; }
    void setStorageName(const char* name) { m_storageName = name ? name : ""; }

    // "modal ok" and "modal cancel" set the result; others go to the window.
    int32_t notify(FMessage& message) override;
    // OK (tag 1) asks the controller ("modal apply", -1 refuses) and closes confirmed; Cancel
    // (tag -1) asks to close.
    void update(CmObject* sender, int32_t message) override;
    void attached(UView* to) override;

private:
    uint8_t m_cancelled = 1;
    std::string m_storageName;
};

// The first control below the view (depth first) with that tag; null when none.
UControl* findControlByTag(UView* view, int32_t tag);

// Builds a standard dialog around the view (its reference passes to the dialog), runs it and
// destroys it. True unless it had a Cancel button and the user cancelled, or it could not be shown.
bool runStandardDialog(UView* view, uint32_t windowFlags, bool withCancel, const char* title = nullptr);

// The same around a view built from a skin template with the controller; false when no view could
// be built. A null scheme means the dialog scheme; an empty storage key the template's name.
bool runTemplateDialog(const char* templateName, IController* controller, uint32_t windowFlags = 0,
                       const char* title = nullptr, const char* storageKey = nullptr, UScheme* scheme = nullptr);
