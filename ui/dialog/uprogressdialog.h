#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/dialog/uprogresshook.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/dialog/umodaldialog.h"

class UProgressBar;
class UControl;
class UValue;

// The window of long work run on the UI thread: a title, an information line, a progress bar, an
// optional line with the estimated remaining time and an optional Abort button. It opens without a
// modal loop as the window system's progress window: while it is open only its own input goes
// through, and close and quit requests wait until it closes. Every change lets the interface
// breathe through pumpProgressEvents.
//
// Abort (or Escape) sets the caller's cancel flag and `cancelled`; the work polls the flag and
// stops itself; the dialog does not close by itself, and its close box does nothing.
//
// Ownership: reference counted; closeWindow ends the window and gives up the creator's reference.
// UI thread only.
class UProgressDialog : public UModalDialog, public IController {
    CM_DECLARE_CLASS(UProgressDialog, UModalDialog)
public:
    // Tags of the values the dialog keeps (their names in the comments).
    enum Tag : int32_t {
        kTagTitle = 200,    // "title"
        kTagInfo = 201,     // "info"
        kTagTime = 202,     // "time"
        kTagProgress = 203, // "progress"
        kTagStepBar = 204,  // "progressstepbar"
        kTagStep = 205,     // "step"
        kTagAbort = 206,    // "abort"
    };
    // The bar's style bits, and 0x10: show the remaining-time line.
    static constexpr uint32_t kShowTime = 0x10;

    // A null or empty title: the translated "Progress". The skin's "ProgressDialog" template
    // builds the content when there is one, else the built-in layout does.
    UProgressDialog(const char* title, std::atomic<bool>* cancelFlag, uint32_t styleFlags);
    ~UProgressDialog() override;
    UProgressDialog(const UProgressDialog&) = delete;
    UProgressDialog& operator=(const UProgressDialog&) = delete;

    void setInfo(const char* text);
    void setMinimum(int32_t value);
    void setMaximum(int32_t value);
    void setProgress(int32_t value);
    int32_t getProgress() const;
    void setBarStyle(uint32_t flags);
    // A dialog that had none shows its Abort control from now on.
    void setCancelFlag(std::atomic<bool>* flag);
    std::atomic<bool>* getCancelFlag() const { return m_cancelFlag; }
    bool isCancelled() const { return m_cancelled != 0; }

    // Shown without a modal loop as the window system's progress window.
    void open();
    // Ends the progress window, closes and gives up the creator's reference: the dialog may be gone
    // on return. Once only.
    void closeWindow();

    // Feeds the remaining-time estimate.
    virtual void updateTime();
    // The estimate for the fraction done at the window system's time now; 0 restarts the clock.
    void estimateRemaining(float fraction);
    // The seconds last shown; -1 (all bits) before the first estimate.
    uint32_t lastShownSeconds() const { return m_lastShown; }

    UProgressBar* getBar() const { return m_bar; }
    UControl* getAbortControl() const { return m_abort; }
    uint32_t getStyleFlags() const { return m_styleFlags; }
    UValueContainer& values() { return m_values; }
    UValue* valueByTag(int32_t tag) { return m_values.findValueByTag(tag); }

    // --- window behaviour
    bool keyDown(const UKey& key) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseUp(platform::Point point) override;
    bool canClose() override { return false; }
    void update(CmObject* sender, int32_t message) override;

    // --- what templates ask
    UValue* findValue(const char* name) override { return m_values.findValue(name); }
    bool checkCondition(const char* name) override;
    UView* adjustView(UView* view, UIDescriptionNode* description) override;

protected:
    // The multi-step dialog's frame and values; it lays itself out.
    UProgressDialog(const char* title, std::atomic<bool>* cancelFlag, uint32_t styleFlags, bool multiStep);
    int32_t margin() const;
    void addAbortButton();
    void abort();
    // The estimate at a time (ms) already read.
    void estimateRemainingAt(float fraction, int64_t now);

    UValue* m_progress = nullptr;  // value 203, kept by the container
    UProgressBar* m_bar = nullptr; // a subview, or null
    UControl* m_abort = nullptr;   // a subview, or null
    int64_t m_startTime = 0;       // ms of the window system's clock
    uint32_t m_lastShown = uint32_t(-1);
    std::atomic<bool>* m_cancelFlag = nullptr;
    uint8_t m_cancelled = 0;
    UValueContainer m_values;
    uint32_t m_styleFlags = 0;
    bool m_fromTemplate = false;
    bool m_open = false;
    bool m_closed = false;
};

// A progress dialog with a second bar and a line for the current step.
class UMultiStepProgressDialog : public UProgressDialog {
    CM_DECLARE_CLASS(UMultiStepProgressDialog, UProgressDialog)
public:
    UMultiStepProgressDialog(const char* title, std::atomic<bool>* cancelFlag, uint32_t styleFlags);

    void setStepText(const char* text);
    void setStepMinimum(int32_t value);
    void setStepMaximum(int32_t value);
    void setStepProgress(int32_t value);
    int32_t getStepProgress();
    // Steps done (value of the overall bar) plus the step bar's fraction, over the steps.
    void updateTime() override;
    UProgressBar* getStepBar() const { return m_stepBar; }

private:
    UProgressBar* m_stepBar = nullptr;
};

// The hook over a progress dialog: the outermost begin opens one (created on demand), the
// outermost end closes it and remembers whether it was cancelled.
class UDialogHook : public UProgressHook {
    CM_DECLARE_CLASS(UDialogHook, UProgressHook)
public:
    explicit UDialogHook(const char* title = nullptr, uint32_t styleFlags = UProgressDialog::kShowTime);
    ~UDialogHook() override;

    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setProgress(int32_t value) override;
    void addProgress(int32_t delta) override;
    void setAnimated(bool animated) override;
    // Makes the dialog when there is none.
    virtual void createDialog();

    UProgressDialog* getDialog() const { return m_dialog; }
    // Whether the dialog was cancelled when it last closed.
    bool wasCancelled() const { return m_cancelled != 0; }

protected:
    void cancelFlagChanged() override;

private:
    void closeDialog();

    UProgressDialog* m_dialog = nullptr; // closed (and so released) by end or the destructor
    std::string m_title;
    uint32_t m_styleFlags = 0;
    uint8_t m_cancelled = 0;
};
