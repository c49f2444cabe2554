#include "ui/dialog/uprogressdialog.h"

#include <algorithm>
#include <cstdio>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uprogressbar.h"
#include "ui/control/utextbutton.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/view/uscheme.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UProgressDialog)
CM_CLASS_WITHOUT_RECORD(UMultiStepProgressDialog)
CM_CLASS_WITHOUT_RECORD(UDialogHook)

namespace progressdialog_detail {

constexpr const char* kTemplateName = "ProgressDialog";

// The skin template's window flags when the skin has the template, else the plain dialog's.
uint32_t progressWindowFlags()
{
    IDialogTemplates::TemplateInfo info;
    if (IDialogTemplates* templates = dialogTemplates();
        templates && templates->findTemplate(kTemplateName, info))
        return info.windowFlags;
    return UModalDialog::kFlagsPlain;
}

std::string progressTitle(const char* title)
{
    return title && *title ? title : translateText("Progress");
}

int64_t progressNow()
{
    UController* controller = UController::instance();
    return controller ? controller->ticks() : 0;
}

float normalizedOf(UValue* value)
{
    if (!value || value->getMax() == value->getMin())
        return 0.0f;
    return std::clamp(value->getNormalized(), 0.0f, 1.0f);
}

} // namespace progressdialog_detail

// --- UProgressDialog

UProgressDialog::UProgressDialog(const char* title, std::atomic<bool>* cancelFlag, uint32_t styleFlags)
    : UProgressDialog(title, cancelFlag, styleFlags, false)
{
}

UProgressDialog::UProgressDialog(const char* title, std::atomic<bool>* cancelFlag, uint32_t styleFlags,
                                 bool multiStep)
    : UModalDialog({0, 0, 400, multiStep ? 210 : 140}, progressdialog_detail::progressWindowFlags(),
                   progressdialog_detail::progressTitle(title).c_str()),
      m_cancelFlag(cancelFlag), m_styleFlags(styleFlags)
{
    if (m_cancelFlag)
        m_cancelFlag->store(false, std::memory_order_relaxed);
    m_startTime = progressdialog_detail::progressNow();
    if (multiStep) {
        m_progress = m_values.addValue(new UProgressIntValue, nullptr, kTagProgress, "progress");
        m_values.addStringValue(nullptr, kTagStep, "step");
        m_values.addValue(new UProgressIntValue, nullptr, kTagStepBar, "progressstepbar");
        m_values.addBoolValue(this, kTagAbort, "abort");
        m_values.addStringValue(nullptr, kTagTime, "time");
        m_values.addStringValue(nullptr, kTagInfo, "info");
        return;
    }
    m_values.addStringValue(nullptr, kTagTitle, "title");
    m_values.setStringValue(kTagTitle, UView::title().c_str());
    m_values.addStringValue(nullptr, kTagInfo, "info");
    m_values.addStringValue(nullptr, kTagTime, "time");
    m_values.addBoolValue(this, kTagAbort, "abort");
    m_progress = m_values.addValue(new UProgressIntValue, nullptr, kTagProgress, "progress");

    IDialogTemplates* templates = dialogTemplates();
    IDialogTemplates::TemplateInfo info;
    const bool found = templates && templates->findTemplate(progressdialog_detail::kTemplateName, info);
    if (UView* view = found ? templates->createView(progressdialog_detail::kTemplateName, this) : nullptr) {
        m_fromTemplate = true;
        if (info.windowFlags & kFlagsSkinned)
            (void)setTransparencyFromSkinColor("windowTransparency");
        (void)addView(view);
        fitToContent(0, 0);
        centerOnScreen();
        return;
    }
    const int32_t m = margin();
    const int32_t right = getWidth() - m;
    (void)addView(new UTextView(URect(m, 30, right, 50), nullptr, 0x2001, valueByTag(kTagInfo)));
    valueByTag(kTagProgress)->setMax(100);
    m_bar = new UProgressBar(URect(m, 50, right, 75), valueByTag(kTagProgress),
                             m_styleFlags | UProgressBar::kFramed);
    (void)addView(m_bar);
    if (m_styleFlags & kShowTime)
        (void)addView(new UTextView(URect(m, 85, right, 105), nullptr, 1, valueByTag(kTagTime)));
    if (m_cancelFlag)
        addAbortButton();
    centerOnScreen();
}

UProgressDialog::~UProgressDialog()
{
    if (UController* controller = UController::instance())
        controller->endProgressWindow(this);
    // Content built from a template holds this dialog as its controller and releases it when it
    // goes; it must go while the dialog is whole, not from ~UView after this part is gone.
    m_bar = nullptr;
    m_abort = nullptr;
    removeAllViews();
}

int32_t UProgressDialog::margin() const
{
    return getScheme().getMetric(0);
}

void UProgressDialog::addAbortButton()
{
    const int32_t m = margin();
    const int32_t right = getWidth() - m;
    const int32_t bottom = getHeight() - m;
    m_abort = new UTextButton(URect(right - 100, bottom - getScheme().getMetric(1), right, bottom), 0,
                              valueByTag(kTagAbort), translateText("Abort"));
    (void)addView(m_abort);
}

void UProgressDialog::setInfo(const char* text)
{
    m_values.setStringValue(kTagInfo, text ? text : "");
    pumpProgressEvents();
}

void UProgressDialog::setMinimum(int32_t value)
{
    m_progress->setMin(value);
}

void UProgressDialog::setMaximum(int32_t value)
{
    m_progress->setMax(value);
}

void UProgressDialog::setProgress(int32_t value)
{
    m_progress->setValue(value);
    updateTime();
}

int32_t UProgressDialog::getProgress() const
{
    return m_progress->getValue();
}

void UProgressDialog::setBarStyle(uint32_t flags)
{
    if (m_bar)
        m_bar->setStyle(flags);
}

void UProgressDialog::setCancelFlag(std::atomic<bool>* flag)
{
    const bool gained = !m_cancelFlag && flag;
    m_cancelFlag = flag;
    if (!gained)
        return;
    if (m_fromTemplate) {
        if (m_abort)
            (void)m_abort->show();
    } else if (!m_abort) {
        addAbortButton();
        if (isOpen())
            m_abort->invalidate();
    }
}

void UProgressDialog::open()
{
    if (m_closed)
        return;
    UController* controller = UController::instance();
    if (!m_open && nativeWindow()) {
        m_open = true;
        (void)UWindow::open();
        if (controller)
            controller->beginProgressWindow(this);
        setUpdateSuspended(false);
        paint();
    }
    pumpProgressEvents();
}

void UProgressDialog::closeWindow()
{
    if (m_closed)
        return;
    m_closed = true;
    // The window system lets go of its progress window first, so that its frame is usable again.
    if (UController* controller = UController::instance())
        controller->endProgressWindow(this);
    UWindow::performClose();
    if (UController* controller = UController::instance())
        if (nativeWindow() && controller->display().isWindow(nativeWindow()))
            (void)controller->display().showWindow(nativeWindow(), platform::ShowState::Hidden);
    m_open = false;
    releaseReference();
}

void UProgressDialog::abort()
{
    if (!m_cancelFlag)
        return;
    m_cancelFlag->store(true, std::memory_order_relaxed);
    m_cancelled = 1;
}

void UProgressDialog::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (sender && sender == valueByTag(kTagAbort))
        abort();
}

bool UProgressDialog::keyDown(const UKey& key)
{
    if (key.keyIndex == kKeyEscape)
        abort();
    return true;
}

bool UProgressDialog::onMouseDown(platform::Point point)
{
    return UView::onMouseDown(point);
}

bool UProgressDialog::onMouseUp(platform::Point point)
{
    return UView::onMouseUp(point);
}

bool UProgressDialog::checkCondition(const char* name)
{
    return name && std::string(name) == "canCancel" && m_cancelFlag != nullptr;
}

UView* UProgressDialog::adjustView(UView* view, UIDescriptionNode* description)
{
    (void)description;
    if (!view)
        return view;
    if (view->getTitle() == "progress" && view->isA("UProgressBar")) {
        m_bar = static_cast<UProgressBar*>(view);
        m_bar->setStyle(m_styleFlags);
    } else if (view->getTitle() == "abort" && view->isA("UControl")) {
        m_abort = static_cast<UControl*>(view);
        if (!m_cancelFlag)
            m_abort->hide();
    }
    return view;
}

void UProgressDialog::updateTime()
{
    // The value's pump has just read the clock.
    estimateRemainingAt(progressdialog_detail::normalizedOf(m_progress), progressPumpTicks());
}

void UProgressDialog::estimateRemaining(float fraction)
{
    estimateRemainingAt(fraction, progressdialog_detail::progressNow());
}

void UProgressDialog::estimateRemainingAt(float fraction, int64_t now)
{
    if (!(fraction > 0.0f)) {
        m_startTime = now;
        return;
    }
    fraction = std::min(fraction, 1.0f);
    const float elapsed = static_cast<float>(now - m_startTime) / 1000.0f;
    if (elapsed < 0.5f)
        return;
    const float estimate = elapsed / fraction + 0.5f - elapsed;
    // A fraction near nothing gives estimates no clock shows; they are kept within the counter.
    uint32_t s = estimate >= 4.0e9f ? 4000000000u : estimate <= 0.0f ? 0u : static_cast<uint32_t>(estimate);
    if (s > 60) {
        if (fraction < 0.01f)
            s -= s % 10;
        else if (fraction < 0.03f)
            s -= s % 5;
    }
    const uint32_t last = m_lastShown;
    if (s == last)
        return;
    if (s > last && s - last <= std::max<uint32_t>(5, s / 100))
        return;
    m_lastShown = s;
    const uint32_t hours = s / 3600;
    const uint32_t minutes = (s % 3600) / 60;
    const uint32_t seconds = s % 60;
    char text[256];
    const char* label = translateText("Estimated Time Remaining:");
    if (hours)
        std::snprintf(text, sizeof text, "%s %u%s %02u%s", label, hours, translateText("hour"), minutes,
                      translateText("minutes"));
    else if (minutes)
        std::snprintf(text, sizeof text, "%s %u%s %02u%s", label, minutes, translateText("minutes"), seconds,
                      translateText("sec"));
    else
        std::snprintf(text, sizeof text, "%s %u%s", label, seconds, translateText("sec"));
    m_values.setStringValue(kTagTime, text);
}

// --- UMultiStepProgressDialog

UMultiStepProgressDialog::UMultiStepProgressDialog(const char* title, std::atomic<bool>* cancelFlag,
                                                   uint32_t styleFlags)
    : UProgressDialog(title, cancelFlag, styleFlags, true)
{
    const int32_t m = margin();
    const int32_t right = getWidth() - m;
    (void)addView(new UTextView(URect(m, 30, right, 50), nullptr, 0x2001, valueByTag(kTagInfo)));
    valueByTag(kTagProgress)->setMax(100);
    m_bar = new UProgressBar(URect(m, 50, right, 75), valueByTag(kTagProgress),
                             m_styleFlags | UProgressBar::kFramed);
    (void)addView(m_bar);
    if (m_styleFlags & kShowTime)
        (void)addView(new UTextView(URect(m, 85, right, 105), nullptr, 1, valueByTag(kTagTime)));
    (void)addView(new UTextView(URect(m, 110, right, 130), nullptr, 0x2001, valueByTag(kTagStep)));
    valueByTag(kTagStepBar)->setMax(100);
    m_stepBar = new UProgressBar(URect(m, 130, right, 155), valueByTag(kTagStepBar),
                                 m_styleFlags | UProgressBar::kFramed);
    (void)addView(m_stepBar);
    if (m_cancelFlag)
        addAbortButton();
    centerOnScreen();
}

void UMultiStepProgressDialog::setStepText(const char* text)
{
    m_values.setStringValue(kTagStep, text ? text : "");
    pumpProgressEvents();
}

void UMultiStepProgressDialog::setStepMinimum(int32_t value)
{
    valueByTag(kTagStepBar)->setMin(value);
}

void UMultiStepProgressDialog::setStepMaximum(int32_t value)
{
    valueByTag(kTagStepBar)->setMax(value);
}

void UMultiStepProgressDialog::setStepProgress(int32_t value)
{
    valueByTag(kTagStepBar)->setValue(value);
    updateTime();
}

int32_t UMultiStepProgressDialog::getStepProgress()
{
    return valueByTag(kTagStepBar)->getValue();
}

void UMultiStepProgressDialog::updateTime()
{
    UValue* overall = m_progress;
    const int64_t steps = int64_t(overall->getMax()) - overall->getMin();
    const float done = static_cast<float>(int64_t(overall->getValue()) - overall->getMin()) +
                       progressdialog_detail::normalizedOf(valueByTag(kTagStepBar));
    estimateRemainingAt(done / static_cast<float>(steps > 0 ? steps : 1), progressPumpTicks());
}

// --- UDialogHook

UDialogHook::UDialogHook(const char* title, uint32_t styleFlags)
    : m_title(title ? title : ""), m_styleFlags(styleFlags)
{
}

UDialogHook::~UDialogHook()
{
    closeDialog();
}

void UDialogHook::createDialog()
{
    if (m_dialog)
        return;
    m_dialog = new UProgressDialog(m_title.c_str(), getCancelFlag(), m_styleFlags);
    setProgressValue(m_dialog->valueByTag(UProgressDialog::kTagProgress));
    if (isAnimated() && m_dialog->getBar())
        m_dialog->getBar()->addStyle(UProgressBar::kIndeterminate);
}

void UDialogHook::begin()
{
    UProgressHook::begin();
    if (getDepth() != 1)
        return;
    createDialog();
    if (m_dialog)
        m_dialog->open();
}

void UDialogHook::end()
{
    UProgressHook::end();
    if (getDepth() == 0)
        closeDialog();
}

void UDialogHook::closeDialog()
{
    if (!m_dialog)
        return;
    UProgressDialog* dialog = m_dialog;
    m_dialog = nullptr;
    setProgressValue(nullptr);
    m_cancelled = dialog->isCancelled() ? 1 : 0;
    dialog->closeWindow();
}

void UDialogHook::setText(const char* text)
{
    UProgressHook::setText(text);
    if (m_dialog)
        m_dialog->setInfo(text);
}

void UDialogHook::setProgress(int32_t value)
{
    if (m_dialog)
        m_dialog->setProgress(value);
    else
        UProgressHook::setProgress(value);
}

void UDialogHook::addProgress(int32_t delta)
{
    if (!m_dialog) {
        UProgressHook::addProgress(delta);
        return;
    }
    const int64_t sum = int64_t(m_dialog->getProgress()) + delta;
    m_dialog->setProgress(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
}

void UDialogHook::setAnimated(bool animated)
{
    UProgressHook::setAnimated(animated);
    if (m_dialog && m_dialog->getBar()) {
        UProgressBar* bar = m_dialog->getBar();
        if (animated)
            bar->addStyle(UProgressBar::kIndeterminate);
        else
            bar->removeStyle(UProgressBar::kIndeterminate);
    }
}

void UDialogHook::cancelFlagChanged()
{
    if (m_dialog)
        m_dialog->setCancelFlag(getCancelFlag());
}
