#include "ui/dialog/ualert.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/text/ulanguageinfo.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "studio/studio/istudiohost.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/utextbutton.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/uthreadrequest.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/view/uframe.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/utextview.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UAlert)

namespace alert_detail {

bool s_alertsOnTop = false;

// A shown message is cut here: no screen shows more, and wrapping it stays cheap.
constexpr size_t kShownMessageLimit = 16 * 1024;

// The alert's system icon, drawn from the program's built-in pictures.
class UAlertIconView : public UView {
public:
    UAlertIconView(const URect& frame, int32_t icon) : UView(frame, nullptr)
    {
        platform::Surface picture(UBuiltinPictures::kIconSide, UBuiltinPictures::kIconSide);
        if (!UBuiltinPictures::drawIcon(icon, picture))
            return;
        m_bitmap = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint(picture.width(), picture.height())));
        UDIBitmap* handle = m_bitmap->getHandle();
        if (!handle)
            return;
        const platform::PixelView pixels = bitmapPixelsForWriting(*handle);
        for (int32_t y = 0; y < std::min(pixels.height, picture.height()); ++y)
            std::copy_n(picture.row(y), std::min(pixels.width, picture.width()), pixels.pixels + y * pixels.stride);
        m_bitmap->markChanged();
    }
    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        (void)update;
        if (m_bitmap)
            port.drawBitmapAt(m_bitmap.get(), {0, 0}, UBitmap::kModeNormal);
    }

private:
    Orvantide::IPtr<UBitmap> m_bitmap;
};

// The part of the message the alert shows: cut at the limit, never inside a double-byte character.
std::string shownMessage(const char* message)
{
    std::string_view text = message ? message : "";
    if (text.size() <= kShownMessageLimit)
        return std::string(text);
    const int32_t language = ULanguageInfo::getLanguage();
    size_t end = 0;
    while (end < kShownMessageLimit) {
        const size_t step = ULanguageInfo::isLeadByte(language, uint8_t(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + step > kShownMessageLimit)
            break;
        end += step;
    }
    return std::string(text.substr(0, end));
}

// The lines whose widest one decides the width: at line feeds, or in double-byte languages at the
// two characters backslash and n.
std::vector<std::string_view> measuredLines(std::string_view text, bool doubleByte)
{
    std::vector<std::string_view> lines;
    const std::string_view marker = doubleByte ? std::string_view("\\n") : std::string_view("\n");
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(marker, start);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + marker.size();
    }
}

void setWindowTitle(UWindow& window, const std::string& title)
{
    window.setTitle(title.c_str());
    if (UController* controller = UController::instance(); controller && window.nativeWindow())
        (void)controller->display().setTitle(window.nativeWindow(), title);
}

std::string programName()
{
    UController* controller = UController::instance();
    if (!controller || !controller->getFrameWindow())
        return {};
    return controller->display().title(controller->getFrameWindow());
}

// Runs an alert as every alert runs: idle step suspended, on top or not, modally.
void runPrepared(UAlert& alert)
{
    UController* controller = UController::instance();
    const bool idle = controller->suspendIdle(true);
    alert.setTopmost(s_alertsOnTop);
    (void)alert.runModal();
    (void)controller->suspendIdle(idle);
}

int32_t runBuiltIn(const char* message, const char* button1, const char* button2, const char* button3,
                   uint8_t* checkTarget, const char* title = nullptr)
{
    int32_t result = 0;
    const std::string shown = shownMessage(message);
    auto alert = Orvantide::IPtr<UAlert>::adopt(
        new UAlert(&result, shown.c_str(), button1, button2, button3, checkTarget, 0));
    if (title && *title)
        setWindowTitle(*alert, title);
    runPrepared(*alert);
    return result;
}

int32_t runOnUIThread(const char* message, const char* button1, const char* button2, const char* button3,
                      uint8_t* checkTarget)
{
    if (!UController::instance()) {
        std::fprintf(stderr, "%s\n", message ? message : "");
        if (checkTarget)
            *checkTarget = 0;
        return 0;
    }
    StudioWaitCursor noWaitCursor(false);
    if (checkTarget) {
        *checkTarget = 0;
        return runBuiltIn(message, button1, button2, button3, checkTarget);
    }
    IDialogTemplates::TemplateInfo info;
    if (IDialogTemplates* templates = dialogTemplates(); templates && templates->findTemplate("CustomAlert", info)) {
        UCustomAlertController controller(nullptr, "CustomAlert");
        controller.setWindowFlags(info.windowFlags);
        const std::string shown = shownMessage(message);
        return runCustomAlert(controller, shown.c_str(), button1, button2, button3);
    }
    return runBuiltIn(message, button1, button2, button3, nullptr);
}

// Views that act as the alert's buttons when its content is replaced.
bool isAlertButton(const UView* view)
{
    return view->isClass("UTextSwitch") || view->isClass("UTextButton") || view->isClass("UBmpTextButton");
}

// A plain view over the button area that keeps its one subview at its right edge.
class UAlertButtonBar : public UView {
public:
    explicit UAlertButtonBar(const URect& frame) : UView(frame, nullptr) {}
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

} // namespace alert_detail

// --- UAlert

int32_t UAlert::messageAreaWidth(int32_t measured, bool doubleByte, int32_t buttonsWidth)
{
    int32_t width = measured;
    if (width >= 451 && width <= 599)
        width = 450;
    if (doubleByte && width > 450)
        width = 450;
    return std::max(width, buttonsWidth);
}

int32_t UAlert::buttonWidth(int32_t textWidth, int32_t margin, int32_t least)
{
    int32_t width = textWidth + 20;
    if (margin > 0)
        width = (width + margin - 1) / margin * margin;
    return std::max(width, least);
}

UAlert::UAlert(int32_t* resultTarget, const char* message, const char* button1, const char* button2,
               const char* button3, uint8_t* checkTarget, uint32_t windowFlags)
    : UModalDialog(platform::Rect{150, 150, 300, 150}, windowFlags | 0x20f2, nullptr),
      m_resultTarget(resultTarget), m_message(message), m_checkTarget(checkTarget)
{
    m_buttonTexts[0] = button1 ? button1 : translateText("OK");
    m_buttonTexts[1] = button2;
    m_buttonTexts[2] = button3;
    alert_detail::setWindowTitle(*this, alert_detail::programName());

    const UScheme& scheme = dialogScheme();
    const int32_t b = scheme.getMetric(0);
    const int32_t h1 = scheme.getMetric(1);
    const int32_t h9 = scheme.getMetric(9);

    const bool question = resultTarget && *resultTarget != 0;
    (void)addView(new alert_detail::UAlertIconView(URect(b, b, b + kIconSize, b + kIconSize),
                                     question ? UBuiltinPictures::kQuestion : UBuiltinPictures::kWarning));
    if (resultTarget)
        *resultTarget = 0;

    int32_t a = 0;
    int32_t e = 0;
    measureMessage(scheme.getFont(0), a, e);
    URect area(2 * b + kIconSize, b, 2 * b + kIconSize + a, b + e);
    area.right += b;
    area.bottom += 2 * b;

    const int32_t checkHeight = checkTarget ? b / 2 + h9 : 0;
    int32_t width = area.getWidth() + 3 * b + kIconSize;
    int32_t height = area.getHeight() + h1 + 3 * b + checkHeight;
    // A message larger than the screen would push the buttons out of reach: the message area
    // gives way (its text is clipped), the buttons stay.
    if (UController* controller = UController::instance()) {
        const platform::Rect dialogArea = controller->desktop().getDialogArea();
        if (dialogArea.width > 0 && width > dialogArea.width) {
            const int32_t cut = std::min(width - dialogArea.width, area.getWidth() - measureButtons(m_widthScratch));
            if (cut > 0) {
                area.right -= cut;
                width -= cut;
            }
        }
        if (dialogArea.height > 0 && height > dialogArea.height) {
            const int32_t cut = std::min(height - dialogArea.height, area.getHeight() - 2 * b - kIconSize);
            if (cut > 0) {
                area.bottom -= cut;
                height -= cut;
            }
        }
    }
    setSize({width, height});
    width = getWidth();
    height = getHeight();
    if (UController* controller = UController::instance()) {
        platform::Rect placed{0, 0, getWidth(), getHeight()};
        controller->desktop().centerInDialogArea(placed);
        moveTo({placed.x, placed.y});
    }

    auto* frameView = new UFrame(area, UScheme::kElementTitledBox, nullptr);
    frameView->setAutosizeFlags(static_cast<int16_t>(kAttachLeft | kAttachRight));
    auto* text = new UTextView(URect(b, b, area.getWidth() - b, area.getHeight() - 2 * b), message, 1, nullptr);
    text->setFont(scheme.getFont(0));
    text->setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
    (void)frameView->addView(text);
    (void)addView(frameView);
    m_messageFrame = frameView;

    if (checkTarget) {
        const int32_t top = area.bottom + b / 2;
        auto* box = new UCheckBox(URect(area.left, top, width - b, top + h9), nullptr,
                                  translateText("Do not show this message again"));
        (void)box->setFrame(URect(area.left, top, width - b, top + h9), false);
        box->setTarget(this, kCheckBoxTag);
        box->setAutosizeFlags(static_cast<int16_t>(kAttachBottom));
        (void)addView(box);
    }

    std::vector<int32_t> widths;
    (void)measureButtons(widths);
    int32_t right = width - b;
    std::vector<URect> frames(3);
    for (int32_t i = 2; i >= 0; --i) {
        if (!m_buttonTexts[i])
            continue;
        frames[size_t(i)] = URect(right - widths[size_t(i)], height - b - h1, right, height - b);
        right -= widths[size_t(i)] + b;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (!m_buttonTexts[i])
            continue;
        auto* button = new UTextButton(frames[size_t(i)], 0, nullptr, m_buttonTexts[i]);
        button->setTarget(this, i + 1);
        button->setAutosizeFlags(static_cast<int16_t>(kAttachRight | kAttachBottom));
        (void)addView(button);
        m_buttons.push_back(button);
        m_buttonWidths[i] = widths[size_t(i)];
    }
    if (!m_buttons.empty()) {
        setDefaultControl(m_buttons.front());
        setFocusView(m_buttons.front());
        if (UController* controller = UController::instance())
            controller->setFocusView(m_buttons.front());
    }
    setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
}

void UAlert::measureMessage(const UFont& font, int32_t& width, int32_t& height) const
{
    const UScheme& scheme = dialogScheme();
    const int32_t b = scheme.getMetric(0);
    const bool doubleByte = ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getLanguage());
    std::string_view text = m_message ? m_message : "";
    const std::string_view measured = text.substr(0, std::min<size_t>(text.size(), kMeasuredCharacters));
    int32_t widest = 0;
    for (std::string_view line : alert_detail::measuredLines(measured, doubleByte))
        widest = std::max(widest, measureControlText(font, line));
    std::vector<int32_t> widths;
    width = messageAreaWidth(widest + 3 * b, doubleByte, measureButtons(widths));
    height = std::max(measureTextBlockHeight(m_message ? m_message : "", width - 10, font) + 3 * b, kIconSize);
}

int32_t UAlert::measureButtons(std::vector<int32_t>& widths) const
{
    const UScheme& scheme = dialogScheme();
    const int32_t b = scheme.getMetric(0);
    const UFont font = scheme.getFont(1);
    // A button text longer than the screen is wide still leaves every button on the alert.
    int32_t count = 0;
    for (const char* text : m_buttonTexts)
        count += text ? 1 : 0;
    int32_t widest = 1 << 20;
    if (UController* controller = UController::instance()) {
        const platform::Rect area = controller->desktop().getDialogArea();
        if (area.width > 0 && count > 0)
            widest = std::max(scheme.getMetric(2), (area.width - kIconSize - 7 * b) / count - b);
    }
    widths.assign(3, 0);
    int32_t total = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (!m_buttonTexts[i])
            continue;
        widths[i] = std::min(buttonWidth(measureControlText(font, m_buttonTexts[i]), b, scheme.getMetric(2)), widest);
        total += widths[i] + (total > 0 ? b : 0);
    }
    return total;
}

void UAlert::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (!sender || !sender->isA("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t tag = value->getTag();
    if (tag == kCheckBoxTag) {
        if (m_checkTarget)
            *m_checkTarget = value->getValue() != 0 ? 1 : 0;
        return;
    }
    if (value->getValue() == 0)
        return;
    if (m_resultTarget)
        *m_resultTarget = tag;
    performClose();
}

void UAlert::collectButtons(std::vector<UView*>& buttons, bool& bitmapButtons) const
{
    bitmapButtons = false;
    std::vector<UView*> all;
    collectViews("UView", all, true);
    for (UView* view : all)
        if (alert_detail::isAlertButton(view)) {
            buttons.push_back(view);
            bitmapButtons = bitmapButtons || view->isClass("UBmpTextButton");
        }
}

void UAlert::adoptView(UView* view)
{
    if (!view)
        return;
    const int32_t b = dialogScheme().getMetric(0);
    std::vector<UView*> buttons;
    bool bitmapButtons = false;
    collectButtons(buttons, bitmapButtons);
    if (buttons.empty() || !m_messageFrame) {
        view->releaseReference();
        return;
    }
    const URect frame = m_messageFrame->getFrame();
    int32_t buttonsTop = buttons.front()->getFrame().top;
    for (UView* button : buttons)
        buttonsTop = std::min(buttonsTop, button->getFrame().top);
    const int32_t dx = std::max(0, view->getWidth() - frame.getWidth());
    int32_t dy = view->getHeight() + b;
    int32_t top = buttonsTop;
    if (!m_message || !*m_message) {
        m_messageFrame->setVisible(false);
        dy = view->getHeight() - frame.getHeight() + b;
        top = frame.top;
    }
    for (UView* button : buttons) {
        URect moved = button->getFrame();
        moved.offset(dx, dy);
        (void)button->setFrame(moved, false);
    }
    const int32_t viewWidth = std::max(view->getWidth(), frame.getWidth());
    (void)view->setFrame(URect(frame.left, top, frame.left + viewWidth, top + view->getHeight()), false);
    if (!addView(view))
        view->releaseReference();
    setFixedSubviews(true);
    fitToContent(b, b);
    setFixedSubviews(false);
}

void UAlert::applyTemplateLayout(UView* view)
{
    if (!view)
        return;
    const UScheme& scheme = dialogScheme();
    const int32_t b = scheme.getMetric(0);
    const int32_t h1 = scheme.getMetric(1);
    int32_t a = 0;
    int32_t e = 0;
    measureMessage(UFont(0, 12), a, e);
    (void)view->setFrame(URect(0, 0, a + 14 * b, e + h1 + 10 * b), false);

    std::vector<UView*> buttons;
    bool bitmapButtons = false;
    collectButtons(buttons, bitmapButtons);
    for (UView* button : buttons) {
        button->addReference();
        if (UView* parent = button->parent(); parent && parent->removeView(button))
            button->releaseReference();
    }
    setDefaultControl(nullptr);
    removeAllViews();
    m_messageFrame = nullptr;
    m_buttons.clear();
    if (!addView(view))
        view->releaseReference();
    setFixedSubviews(true);
    fitToContent(0, 0);
    setFixedSubviews(false);
    view->setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));

    const int32_t width = getWidth();
    const int32_t height = getHeight();
    URect area(2 * b, height - 2 * b - h1, width - 2 * b, height);
    if (bitmapButtons)
        area.offset(0, 2);
    auto* row = new URowColumn(URect(0, 0, 0, h1), UViewLayouter::kRow);
    row->setMargins(0, 0, bitmapButtons ? -2 : b, 0);
    for (UView* button : buttons) {
        button->sizeToFit(0, 0);
        (void)row->addView(button);   // takes the reference kept above
        if (button->isA("UTextButton"))
            m_buttons.push_back(static_cast<UTextButton*>(button));
    }
    if (!m_buttons.empty())
        setDefaultControl(m_buttons.front());
    row->sizeToFit(0, 0);
    auto* bar = new alert_detail::UAlertButtonBar(area);
    bar->setAutosizeFlags(static_cast<int16_t>(kAttachLeft | kAttachRight | kAttachBottom));
    (void)bar->addView(row);
    bar->alignContent();
    (void)addView(bar);
    const int32_t room = bar->getWidth() - row->getWidth();
    if (room < 4 * b)
        widenBy(4 * b - room);
    if (getWindowFlags() & kFlagsSkinned)
        (void)setTransparencyFromSkinColor("windowTransparency");
}

// --- UCustomAlertController

UCustomAlertController::UCustomAlertController(UView* viewToAdopt) : m_viewToAdopt(viewToAdopt)
{
    if (m_viewToAdopt)
        m_viewToAdopt->addReference();
}

UCustomAlertController::UCustomAlertController(const char* skinFile, const char* templateName)
    : m_skinFile(skinFile ? skinFile : ""), m_templateName(templateName ? templateName : "")
{
}

UCustomAlertController::~UCustomAlertController()
{
    if (m_viewToAdopt)
        m_viewToAdopt->releaseReference();
}

int32_t UCustomAlertController::run(const char* message, const char* button1, const char* button2,
                                    const char* button3, uint8_t* checkTarget)
{
    if (!UController::instance())
        return alert_detail::runOnUIThread(message, button1, button2, button3, checkTarget);
    int32_t result = 0;
    auto alert = Orvantide::IPtr<UAlert>::adopt(
        new UAlert(&result, message, button1, button2, button3, checkTarget, m_windowFlags));
    m_alert = alert.get();
    IDialogTemplates* templates = dialogTemplates();
    if (m_viewToAdopt) {
        m_viewToAdopt->addReference();
        alert->adoptView(m_viewToAdopt);
    } else if (!m_skinFile.empty() && !m_templateName.empty()) {
        if (UView* view = templates ? templates->createViewFromFile(m_skinFile.c_str(), m_templateName.c_str(), this)
                                    : nullptr)
            alert->adoptView(view);
    } else if (!m_templateName.empty()) {
        if (!findValue("message"))
            (void)addStringValue(nullptr, 0, "message");
        setStringValue("message", message ? message : "");
        // A template that builds nothing leaves the built-in content.
        if (UView* view = templates ? templates->createView(m_templateName.c_str(), this) : nullptr)
            alert->applyTemplateLayout(view);
    }
    alert->setSizeLimits({alert->getWidth(), alert->getHeight(), 0x7fffffff, 0x7fffffff});
    {
        StudioWaitCursor noWaitCursor(false);
        alert_detail::runPrepared(*alert);
    }
    m_alert = nullptr;
    return result;
}

// --- free functions

int32_t runAlert(const char* message, const char* button1, const char* button2, const char* button3,
                 uint8_t* checkTarget)
{
    if (!isUserInterfaceThread())
        return runAlertFromThread(message, button1, button2, button3, checkTarget);
    return alert_detail::runOnUIThread(message, button1, button2, button3, checkTarget);
}

int32_t runWarningAlert(const char* message, const char* button1, const char* button2, const char* button3,
                        uint8_t* checkTarget)
{
    if (!isUserInterfaceThread())
        return runWarningAlertFromThread(message, button1, button2, button3, checkTarget);
    return alert_detail::runOnUIThread(message, button1, button2, button3, checkTarget);
}

int32_t runCustomAlert(UCustomAlertController& controller, const char* message, const char* button1,
                       const char* button2, const char* button3, uint8_t* checkTarget)
{
    return controller.run(message, button1, button2, button3, checkTarget);
}

void setAlertsOnTop(bool onTop)
{
    alert_detail::s_alertsOnTop = onTop;
}

bool alertsOnTop()
{
    return alert_detail::s_alertsOnTop;
}

int32_t runTitledAlert(const char* title, const char* message, const char* button1, const char* button2,
                       const char* button3)
{
    if (!UController::instance() || !isUserInterfaceThread())
        return runAlert(message, button1, button2, button3);
    StudioWaitCursor noWaitCursor(false);
    return alert_detail::runBuiltIn(message, button1, button2, button3, nullptr, title);
}
