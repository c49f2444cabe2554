#include "ui/dialog/umodaldialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrol.h"
#include "platform/windowx11.h"
#include "ui/control/utextbutton.h"
#include "ui/draw/udrawdevice.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UModalDialog)
CM_CLASS_WITHOUT_RECORD(UStandardDialog)

namespace modaldialog_detail {

UScheme* s_dialogScheme = nullptr;
UModalDialog::HelpButtonMaker s_helpButtonMaker;

uint32_t dialogWindowFlags(uint32_t windowFlags)
{
    if (windowFlags == UModalDialog::kFlagsPlain)
        return 0x40040;
    uint32_t flags = windowFlags | 0x400f2;
    if (windowFlags & UModalDialog::kFlagPlainPopup)
        flags &= ~0xf0u;
    if (windowFlags & UModalDialog::kFlagNoDialogMark)
        flags &= ~UModalDialog::kFlagEveryDialog;
    return flags;
}

// A plain view over the button row's area that keeps its one subview at its right edge.
class UDialogButtonBar : public UView {
public:
    explicit UDialogButtonBar(const URect& frame) : UView(frame, nullptr) {}

    void alignContent()
    {
        for (UView* view : subviews()) {
            const URect& f = view->getFrame();
            const int32_t left = getWidth() - f.getWidth();
            if (left != f.left)
                (void)view->setFrame(URect(left, 0, left + f.getWidth(), f.getHeight()), isShown());
        }
    }
    void resizeSubviews(const URect& oldBounds) override
    {
        UView::resizeSubviews(oldBounds);
        alignContent();
    }
};

UTextButton* makeDialogButton(UModalDialog& dialog, const char* text, const char* valueName, int32_t tag)
{
    IController* controller = dialog.getController();
    UValue* value = controller ? controller->findValue(valueName) : nullptr;
    auto* button = new UTextButton(URect(), 0, value, translateText(text));
    button->sizeToFit(0, 0);
    if (!value)
        button->setTarget(&dialog, tag);
    return button;
}

void collectControls(UView& root, std::vector<UView*>& controls)
{
    root.collectViews("UControl", controls, true);
}

} // namespace modaldialog_detail

// --- UModalDialog

UScheme& UModalDialog::dialogScheme()
{
    if (modaldialog_detail::s_dialogScheme)
        return *modaldialog_detail::s_dialogScheme;
    static UDialogScheme s_builtIn(&UScheme::defaultScheme());
    return s_builtIn;
}

void UModalDialog::setDialogScheme(UScheme* scheme)
{
    modaldialog_detail::s_dialogScheme = scheme;
}

void UModalDialog::setHelpButtonMaker(HelpButtonMaker maker)
{
    modaldialog_detail::s_helpButtonMaker = std::move(maker);
}

UModalDialog::UModalDialog() = default;

UModalDialog::UModalDialog(const platform::Rect& frame, uint32_t windowFlags, const char* title)
    : UWindow(frame, modaldialog_detail::dialogWindowFlags(windowFlags), title)
{
    (void)createNativeWindow();
    m_savedScheme = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(&dialogScheme());
    m_ownsSchemeSlot = true;
    centerOnScreen();
}

UModalDialog::~UModalDialog()
{
    setDefaultControl(nullptr);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (UController* controller = UController::instance()) {
        if (controller->lastActivatedWindow() == this)
            controller->setLastActivatedWindow(nullptr);
        controller->desktop().remove(this);
        const platform::WindowId native = nativeWindow();
        if (native && controller->display().isWindow(native)) {
            setNativeWindow(0);
            controller->display().destroyWindow(native);
        }
    }
    if (m_ownsSchemeSlot)
        UScheme::setTemporaryScheme(m_savedScheme);
}

bool UModalDialog::createNativeWindow()
{
    UController* controller = UController::instance();
    if (!controller)
        return false;
    platform::WindowOptions options;
    options.kind = platform::WindowKind::Modal;
    options.owner = controller->getFrameWindow();
    options.rect = frame();
    options.title = title();
    options.resizable = (getWindowFlags() & kStyleSizeStored) != 0;
    const platform::WindowId native = controller->display().createWindow(options);
    if (!native)
        return false;
    setNativeWindow(native);
    return true;
}

UScheme& UModalDialog::getScheme() const
{
    return dialogScheme();
}

bool UModalDialog::runModal()
{
    UController* controller = UController::instance();
    if (!controller || !nativeWindow())
        return false;
    if (!(stateFlags() & kStateRestored))
        centerOnScreen();
    (void)open();
    setUpdateSuspended(false);
    paint();
    applyTransparency();
    return controller->runModal(this);
}

bool UModalDialog::setTransparencyFromSkinColor(const char* name)
{
    UColor color;
    if (!name || !getScheme().findSkinColor(name, color))
        return false;
    const platform::Color key = udraw::toPlatform(color);
    // The standard white means "no key" in skins.
    if ((key & 0xffffffu) == (udraw::toPlatform(UColor::UColorFromTable(1)) & 0xffffffu))
        m_transparencyKey.reset();
    else
        m_transparencyKey = key;
    m_transparencyAsked = true;
    if (isOpen())
        applyTransparency();
    return true;
}

void UModalDialog::applyTransparency()
{
    UController* controller = UController::instance();
    if (!m_transparencyAsked || !controller || !nativeWindow())
        return;
    std::string error;
    // A display without shapes (headless, not X11) shows the window whole: nothing is lost.
    if (m_transparencyKey)
        (void)platform::setColorKey(controller->display(), nativeWindow(), *m_transparencyKey, error);
    else
        (void)platform::setWindowShape(controller->display(), nativeWindow(), {}, error);
}

void UModalDialog::performClose()
{
    UWindow::performClose();
    if (UController* controller = UController::instance()) {
        if (nativeWindow() && controller->display().isWindow(nativeWindow()))
            (void)controller->display().showWindow(nativeWindow(), platform::ShowState::Hidden);
        controller->endModal(this);
    }
}

void UModalDialog::fireControl(UControl& control)
{
    UValue* value = control.getValueObject();
    value->setValueAndSend(value->getMax());
}

bool UModalDialog::keyDown(const UKey& key)
{
    if ((key.keyIndex == kKeyReturn || key.keyIndex == kKeyEnter) && m_defaultControl) {
        // Held while it fires: its target may close and release the dialog's views.
        auto control = Orvantide::IPtr<UControl>::share(m_defaultControl);
        fireControl(*control);
        return true;
    }
    if (key.keyIndex == kKeyEscape) {
        (void)close();
        return true;
    }
    std::vector<UView*> controls;
    modaldialog_detail::collectControls(*this, controls);
    for (UView* view : controls) {
        auto* control = static_cast<UControl*>(view);
        UKeyCode shortcut;
        if (control->getShortcut(shortcut) && shortcut.equals(key)) {
            auto held = Orvantide::IPtr<UControl>::share(control);
            UValue* value = control->getValueObject();
            value->setValueAndSend(value->getMax());
            value->setValue(value->getMin());
            return true;
        }
    }
    return UWindow::keyDown(key);
}

void UModalDialog::update(CmObject* sender, int32_t message)
{
    IController* controller = getController();
    if (CmObject* owner = controller ? controller->getOwner() : nullptr)
        owner->update(sender, message);
}

void UModalDialog::setDefaultControl(UControl* control)
{
    if (control == m_defaultControl)
        return;
    if (m_defaultControl) {
        m_defaultControl->setDefaultButton(false);
        m_defaultControl->releaseReference();
    }
    m_defaultControl = control;
    if (control) {
        control->addReference();
        control->setDefaultButton(true);
    }
}

void UModalDialog::fitToContent(int32_t rightMargin, int32_t bottomMargin)
{
    int32_t right = 0;
    int32_t bottom = 0;
    for (const UView* view : subviews()) {
        right = std::max(right, view->getFrame().right);
        bottom = std::max(bottom, view->getFrame().bottom);
    }
    setSize({right + rightMargin, bottom + bottomMargin});
}

void UModalDialog::widenBy(int32_t dx)
{
    if (dx <= 0)
        return;
    const platform::Size size = getNormalSize();
    setSize({size.width + dx, size.height});
}

void UModalDialog::addOkCancelButtons(int32_t okTag, int32_t cancelTag, platform::Point* outPosition)
{
    if (IController* controller = getController(); controller && controller->checkCondition("hasOwnButtons"))
        return;
    const UScheme& scheme = dialogScheme();
    const int32_t c = scheme.getMetric(0);
    const int32_t d = scheme.getMetric(1);
    const int32_t width = getWidth();
    const int32_t height = getHeight();
    const bool skinned = (getWindowFlags() & kFlagsSkinned) != 0;
    URect area(2 * c, height - 2 * c - d, width - 2 * c, height);
    if (getWindowFlags() & kStyleSizeGrip)
        area.right -= scheme.getMetric(6);
    if (skinned)
        area.offset(0, 2);
    else
        area.offset(c, c);

    auto* row = new URowColumn(URect(0, 0, 0, d), UViewLayouter::kRow);
    row->setMargins(0, 0, skinned ? -2 : c, 0);
    UTextButton* ok = modaldialog_detail::makeDialogButton(*this, "OK", "ok", okTag);
    (void)row->addView(ok);
    setDefaultControl(ok);
    if (cancelTag != -2)
        (void)row->addView(modaldialog_detail::makeDialogButton(*this, "Cancel", "cancel", cancelTag));
    row->sizeToFit(0, 0);

    auto* bar = new modaldialog_detail::UDialogButtonBar(area);
    bar->setAutosizeFlags(static_cast<int16_t>(kAttachLeft | kAttachRight | kAttachBottom));
    (void)bar->addView(row);
    bar->alignContent();
    (void)addView(bar);

    const int32_t room = bar->getWidth() - row->getWidth();
    if (room < 4 * c)
        widenBy(4 * c - room);
    if (outPosition) {
        const URect& button = ok->getFrame();
        *outPosition = {bar->getFrame().left + row->getFrame().left + button.left,
                        bar->getFrame().top + row->getFrame().top + button.top};
    }
}

bool UModalDialog::addHelpButton(const char* topic)
{
    if (!modaldialog_detail::s_helpButtonMaker)
        return false;
    const UScheme& scheme = dialogScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t height = getHeight();
    const URect frame(m, height - m - scheme.getMetric(1), m + scheme.getMetric(2), height - m);
    UControl* button = modaldialog_detail::s_helpButtonMaker(topic, frame);
    if (!button)
        return false;
    (void)button->setFrame(frame, false);
    button->setAutosizeFlags(static_cast<int16_t>(kAttachBottom));
    return addView(button);
}

// --- UStandardDialog

namespace modaldialog_detail {

std::string standardDialogTitle(const char* title, const UView* view)
{
    if (title && *title)
        return title;
    return view ? view->title() : std::string();
}

platform::Rect viewFrameOrEmpty(const UView* view)
{
    return view ? view->frame() : platform::Rect{};
}

} // namespace modaldialog_detail

UStandardDialog::UStandardDialog(UView* view, uint32_t windowFlags, bool withCancel, const char* title,
                                 const char* helpTopic, IController* controller)
    : UModalDialog(modaldialog_detail::viewFrameOrEmpty(view), windowFlags,
                   modaldialog_detail::standardDialogTitle(title, view).c_str())
{
    if (controller)
        setController(controller);
    const UScheme& scheme = dialogScheme();
    const bool skinned = (getWindowFlags() & kFlagsSkinned) != 0;
    const int32_t c = skinned ? 0 : scheme.getMetric(0);
    const int32_t d = skinned ? 0 : scheme.getMetric(1);
    const int32_t e = scheme.getMetric(2);
    if (view) {
        const URect& f = view->getFrame();
        (void)view->setFrame(URect(c, c, c + f.getWidth(), c + f.getHeight()), false);
        view->setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
        m_storageName = view->getClassName();
        if (!addView(view))
            view->releaseReference();
    }
    setFixedSubviews(true);
    fitToContent(c, d + 2 * c);
    setFixedSubviews(false);

    const bool withHelp = helpTopic && *helpTopic;
    const int32_t count = 1 + (withCancel ? 1 : 0) + (withHelp ? 1 : 0);
    const int32_t least = e * count + c * (count + 1);
    if (getWidth() < least)
        widenBy(least - getWidth());
    addOkCancelButtons(1, withCancel ? -1 : -2);
    if (withHelp)
        (void)addHelpButton(helpTopic);
    setSizeLimits({getWidth(), getHeight(), 0x7fffffff, 0x7fffffff});
}

int32_t UStandardDialog::notify(FMessage& message)
{
    if (message.hasName("modal ok")) {
        m_cancelled = 0;
        return 1;
    }
    if (message.hasName("modal cancel")) {
        m_cancelled = 1;
        return 1;
    }
    return UModalDialog::notify(message);
}

void UStandardDialog::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isA("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    if (value->getValue() <= 0)
        return;
    const int32_t tag = value->getTag();
    if (tag == 1) {
        if (IController* controller = getController()) {
            FMessage apply("modal apply");
            if (controller->handleMessage(apply) == -1)
                return;
        }
        m_cancelled = 0;
        performClose();
    } else if (tag == -1) {
        (void)close();
    } else {
        UModalDialog::update(sender, message);
    }
}

void UStandardDialog::attached(UView* to)
{
    UModalDialog::attached(to);
    UControl* control = getDefaultControl();
    if (UView* parent = control ? control->parent() : nullptr; parent && parent->isA("URowColumn"))
        (void)parent->sendToBack(control);
}

// --- free functions

UControl* findControlByTag(UView* view, int32_t tag)
{
    if (!view)
        return nullptr;
    for (UView* subview : view->subviews()) {
        if (subview->isA("UControl") && static_cast<UControl*>(subview)->getTag() == tag)
            return static_cast<UControl*>(subview);
        if (UControl* found = findControlByTag(subview, tag))
            return found;
    }
    return nullptr;
}

bool runStandardDialog(UView* view, uint32_t windowFlags, bool withCancel, const char* title)
{
    auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(new UStandardDialog(view, windowFlags, withCancel, title));
    // A dialog that could not be shown was confirmed by nobody.
    if (!dialog->runModal())
        return false;
    return !(withCancel && dialog->isCancelled());
}

bool runTemplateDialog(const char* templateName, IController* controller, uint32_t windowFlags, const char* title,
                       const char* storageKey, UScheme* scheme)
{
    UScheme* saved = UScheme::getTemporaryScheme();
    UScheme::setTemporaryScheme(scheme ? scheme : &UModalDialog::dialogScheme());
    IDialogTemplates* templates = dialogTemplates();
    UView* view = templates && templateName ? templates->createView(templateName, controller) : nullptr;
    if (!view) {
        UScheme::setTemporaryScheme(saved);
        return false;
    }
    IDialogTemplates::TemplateInfo info;
    const bool found = templates->findTemplate(templateName, info);
    std::string text = title ? title : "";
    if (found) {
        if (text.empty())
            text = info.title;
        if (windowFlags == 0)
            windowFlags = info.windowFlags;
    }
    if (text.empty())
        text = view->title();
    if (text.empty())
        text = templateName;
    const bool hasCancel = found && info.hasCancel;
    bool confirmed = false;
    {
        auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
            new UStandardDialog(view, windowFlags, hasCancel, text.c_str(),
                                found && !info.helpTopic.empty() ? info.helpTopic.c_str() : nullptr, controller));
        dialog->setStorageName(storageKey && *storageKey ? storageKey : templateName);
        if (!dialog->getDefaultControl()) {
            std::vector<UView*> controls;
            modaldialog_detail::collectControls(*view, controls);
            for (UView* candidate : controls)
                if (static_cast<UControl*>(candidate)->isDefaultButton()) {
                    dialog->setDefaultControl(static_cast<UControl*>(candidate));
                    break;
                }
        }
        const platform::Rect& limits = info.sizeLimits;
        if (found && (limits.x || limits.y || limits.width || limits.height))
            dialog->setSizeLimits(limits);
        if (windowFlags & UModalDialog::kFlagsSkinned)
            (void)dialog->setTransparencyFromSkinColor("windowTransparency");
        confirmed = dialog->runModal() && !(hasCancel && dialog->isCancelled());
    }
    // After the dialog, whose end put back the scheme it found: the caller's comes back last.
    UScheme::setTemporaryScheme(saved);
    return confirmed;
}
