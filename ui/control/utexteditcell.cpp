#include "ui/control/utexteditcell.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextdisplay.h"
#include "ui/control/utexteditfield.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UTextEditCell, 0)

namespace texteditcell_detail {

constexpr int32_t kSelectionBack = 25;
constexpr int32_t kSelectionText = 27;
// The window flag of a modal dialog that wants Return after the field has committed.
constexpr uint32_t kDialogTakesReturn = 0x80000000u;

std::string textOf(const UValue* value)
{
    if (!value)
        return {};
    Orvantide::String text;
    value->toString(text);
    const char* t = text.getText();
    return t ? std::string(t) : std::string();
}

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

// Keeps the owner alive while its own handlers may drop the last reference to it.
class HoldOwner {
public:
    explicit HoldOwner(UView* view) : m_view(view)
    {
        if (m_view)
            m_view->addReference();
    }
    ~HoldOwner()
    {
        if (m_view)
            m_view->releaseReference();
    }
    HoldOwner(const HoldOwner&) = delete;
    HoldOwner& operator=(const HoldOwner&) = delete;

private:
    UView* m_view;
};

// Later, from the message queue: the field's own key handling is still running inside the window.
void askToClose(UWindow* window)
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(window, new FMessage("closeWindow"), true);
}

} // namespace texteditcell_detail

UTextEditCell::UTextEditCell() = default;

UTextEditCell::~UTextEditCell()
{
    endEditing();
    stopBlinking();
    if (s_editing == this)
        s_editing = nullptr;
    if (m_value)
        m_value->releaseReference();
}

void UTextEditCell::attach(UView* owner, UValue* value)
{
    m_owner = owner;
    setValue(value);
}

void UTextEditCell::attach(UView* owner, const char* text)
{
    auto* value = new UStringValue;
    value->setText(text ? text : "");
    attach(owner, value);
    value->releaseReference();
}

void UTextEditCell::setValue(UValue* value)
{
    if (value == m_value)
        return;
    if (value)
        value->addReference();
    if (m_value)
        m_value->releaseReference();
    m_value = value;
    if (m_value)
        m_text = texteditcell_detail::textOf(m_value);
}

void UTextEditCell::valueDestroyed()
{
    UValue* dying = m_value;
    if (!dying)
        return;
    m_value = nullptr;
    endEditing();
    // A value that is a member of something else is not ours to end: only a counted one is let go.
    if (dying->getRefCount() > 1)
        dying->releaseReference();
}

void UTextEditCell::setCellFlags(uint32_t flags)
{
    m_cellFlags = flags;
    if (m_field)
        m_field->setPassword((m_cellFlags & kPassword) != 0);
}

void UTextEditCell::setMaxLength(int32_t maximum)
{
    m_maxLength = maximum < 0 ? -1 : maximum;
    if (m_field)
        m_field->setMaxLength(m_maxLength);
}

// --- opening and closing

void UTextEditCell::beginEditing(const UFont& font, const UBrush& brush, int32_t alignment)
{
    m_brush = brush;
    if (m_brush.color.equals(font.getColor()))
        m_brush.color.invert();
    if (!m_value || !m_value->isEnabled() || (m_cellFlags & kClosing) || !m_owner || !m_owner->getWindow())
        return;
    if (m_field)
        return;
    m_text = texteditcell_detail::textOf(m_value);

    m_font = font;
    m_fontSpec = font.getFaceName() ? font.createFont() : platform::FontDescription();
    const platform::FontMetrics metrics = UFontEngine::standard().metrics(m_fontSpec);
    const int32_t lineHeight = std::max(1, metrics.height);
    m_ascent = metrics.ascent;
    URect area(m_owner->getWidth(), m_owner->getHeight());
    if (const auto* display = dynamic_cast<const UTextDisplay*>(m_owner)) {
        const int32_t margin = display->getTextMargin();
        area.left += margin;
        area.right -= margin;
    }
    int32_t top = area.top + (area.getHeight() - lineHeight) / 2;
    if ((alignment & 0xF0) == 0x10)
        top = area.top;
    else if ((alignment & 0xF0) == 0x20)
        top = area.bottom - lineHeight + metrics.descent;
    m_fieldRect = URect(area.left, top, std::max(area.left, area.right), top + lineHeight);

    m_field = std::make_unique<UTextEditField>();
    m_field->setMaxLength(m_maxLength);
    m_field->setPassword((m_cellFlags & kPassword) != 0);
    m_field->setText(m_text);
    const platform::FontDescription spec = m_fontSpec;
    m_field->setLayout(m_fieldRect.getWidth(), alignment, [spec](uint8_t character) {
        const char c = static_cast<char>(character);
        return UFontEngine::standard().measure(spec, std::string_view(&c, 1));
    });
    m_field->selectAll();
    m_liveText = m_text;
    m_caretShown = true;
    m_refusalPeriods = 0;
    m_endingByReturn = false;

    s_editing = this;
    UController::setTextInputHook(&UTextEditCell::deliverTextInput);
    if (UController* controller = UController::instance())
        m_blink = controller->addTimer(this, 0, kBlinkMs);
    updateTextInputArea();
    invalidateField();
}

void UTextEditCell::stopBlinking()
{
    if (!m_blink)
        return;
    if (UController* controller = UController::instance())
        controller->removeTimer(m_blink);
    m_blink = nullptr;
}

void UTextEditCell::endEditing()
{
    if (!m_field)
        return;
    m_cellFlags |= kClosing;
    const bool modified = m_field->isModified();
    const std::string text = m_field->readBack();
    m_field.reset();
    stopBlinking();
    if (s_editing == this)
        s_editing = nullptr;
    invalidateField();

    if (m_value && m_value->isEnabled()) {
        if (modified && text != m_text) {
            setText(text.c_str());
        } else if (m_endingByReturn && m_value->getTarget() &&
                   ((m_cellFlags & kSendUnchanged) || m_returnModifiers != 0)) {
            m_value->sendChange();
        }
    }
    if (m_owner)
        m_owner->changed(UValue::kMessageChanged);
    m_cellFlags &= ~kClosing;
}

// --- the text

void UTextEditCell::getText(std::string& text) const
{
    text = m_field ? m_field->readBack() : m_text;
}

void UTextEditCell::setText(const char* text)
{
    if (m_field) {
        const uint64_t textBefore = m_field->textRevision();
        const uint64_t viewBefore = m_field->viewRevision();
        m_field->setText(text ? text : "");
        fieldChanged(textBefore, viewBefore, false);
        return;
    }
    m_text = text ? text : "";
    if (!m_value || !m_value->isEnabled())
        return;
    const bool bracket = m_value->getFlagBit13();
    if (bracket)
        m_value->beginEdit();
    m_value->setString(m_text.c_str());
    if (bracket)
        m_value->endEdit();
    m_text = texteditcell_detail::textOf(m_value);
}

void UTextEditCell::select(int32_t first, int32_t last)
{
    if (!m_field)
        return;
    const uint64_t textBefore = m_field->textRevision();
    const uint64_t viewBefore = m_field->viewRevision();
    m_field->select(first, last);
    fieldChanged(textBefore, viewBefore, false);
}

bool UTextEditCell::isFull() const
{
    return m_field && m_field->isFull();
}

void UTextEditCell::truncate()
{
    if (!m_field)
        return;
    const uint64_t textBefore = m_field->textRevision();
    const uint64_t viewBefore = m_field->viewRevision();
    if (m_field->truncate())
        fieldChanged(textBefore, viewBefore, false);
}

void UTextEditCell::liveUpdate()
{
    if (!(m_cellFlags & kLiveUpdate) || !m_field || !m_value || !m_value->isEnabled())
        return;
    std::string text = m_field->readBack();
    if (text == m_liveText)
        return;
    m_liveText = text;
    m_value->setString(text.c_str());
    // The value's change notice comes later; the cell text follows now, so that the end of
    // editing does not write the same text again.
    m_text = texteditcell_detail::textOf(m_value);
}

bool UTextEditCell::refresh()
{
    std::string now = texteditcell_detail::textOf(m_value);
    // A late notice of a change the field already shows must not undo the typing since.
    const bool changed = now != m_text;
    m_text = std::move(now);
    if (!m_field)
        return false;
    // Writing the same text back would only lose the caret and the selection.
    if (changed && m_field->readBack() != m_text) {
        const uint64_t textBefore = m_field->textRevision();
        const uint64_t viewBefore = m_field->viewRevision();
        m_field->setText(m_text);
        m_liveText = m_text;
        fieldChanged(textBefore, viewBefore, false);
    }
    return true;
}

bool UTextEditCell::clickToEdit()
{
    UViewHost* host = UView::host();
    if (!m_owner || m_field || !host || host->focusView() == m_owner)
        return false;
    host->setFocusView(m_owner);
    return true;
}

// --- drawing

void UTextEditCell::invalidateField()
{
    if (m_owner)
        (void)m_owner->invalidRect(URect(m_owner->getWidth(), m_owner->getHeight()));
}

bool UTextEditCell::draw(UDrawPort& port, const platform::Rect& update)
{
    if (!m_field || !m_owner)
        return false;
    using texteditcell_detail::toPort;
    const platform::Rect content = toPort(URect(m_owner->getWidth(), m_owner->getHeight()));
    const platform::Color back = udraw::toPlatform(m_brush.color);
    const platform::Color fore = udraw::toPlatform(m_font.getColor());
    port.fillRect(update.intersected(content), back);

    const platform::Rect saved = port.clip();
    (void)port.clipRect(toPort(m_fieldRect));
    const UScheme& scheme = m_owner->getScheme();
    const std::string shown = m_field->shownText();
    const int32_t left = m_fieldRect.left;
    const int32_t baseline = m_fieldRect.top + m_ascent;
    const int32_t start = m_field->selectionStart();
    const int32_t end = m_field->selectionEnd();
    if (start < end) {
        const int32_t x0 = left + m_field->xOf(start);
        const int32_t x1 = left + m_field->xOf(end);
        port.fillRect({x0, m_fieldRect.top, x1 - x0, m_fieldRect.getHeight()}, scheme.getColor(texteditcell_detail::kSelectionBack));
    }
    UFont font = m_font;
    font.setTextMode(0);
    const auto run = [&](int32_t from, int32_t to, platform::Color color) {
        if (from >= to)
            return;
        font.setColor(udraw::fromPlatform(color));
        port.setFont(font);
        port.drawString(std::string_view(shown).substr(size_t(from), size_t(to - from)),
                        {left + m_field->xOf(from), baseline});
    };
    run(0, start, fore);
    run(start, end, scheme.getColor(texteditcell_detail::kSelectionText));
    run(end, m_field->length(), fore);
    if (m_caretShown)
        port.fillRect({left + m_field->caretX(), m_fieldRect.top, 1, m_fieldRect.getHeight()}, fore);
    port.setClip(saved);
    // Refused characters: the field is framed in the selection colour for a moment.
    if (m_refusalPeriods > 0)
        port.frameRect(content, scheme.getColor(texteditcell_detail::kSelectionBack));
    return true;
}

void UTextEditCell::updateTextInputArea()
{
    UController* controller = UController::instance();
    if (!m_field || !m_owner || !controller)
        return;
    auto* window = dynamic_cast<UWindow*>(m_owner->getWindow());
    if (!window)
        return;
    const platform::WindowId native = window->nativeWindow() ? window->nativeWindow() : controller->getFrameWindow();
    Orvantide::Point caret{m_fieldRect.left + m_field->caretX(), m_fieldRect.top};
    m_owner->localToScreen(caret);
    const platform::Rect client = controller->display().windowRect(native);
    controller->display().setTextInputArea(native, {caret.x - client.x, caret.y - client.y, 1, m_fieldRect.getHeight()});
}

void UTextEditCell::fieldChanged(uint64_t textBefore, uint64_t viewBefore, bool live)
{
    if (!m_field)
        return;
    if (m_field->viewRevision() == viewBefore)
        return;
    m_caretShown = true;
    invalidateField();
    updateTextInputArea();
    if (live && m_field->textRevision() != textBefore)
        liveUpdate();
}

// --- keys, typing and the mouse

bool UTextEditCell::handleKey(const UKeyCode& key)
{
    UController* controller = UController::instance();
    switch (key.keyIndex) {
    case UKeyCode::kTab:
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown:
        return controller && controller->navigateKey(key);
    case UKeyCode::kReturn:
    case UKeyCode::kEnter: {
        if (!m_owner)
            return true;
        texteditcell_detail::HoldOwner hold(m_owner);
        m_endingByReturn = true;
        m_returnModifiers = static_cast<uint8_t>(key.modifiers | UControl::currentModifiers());
        m_owner->focusLost();
        m_endingByReturn = false;
        m_returnModifiers = 0;
        focusAfterEdit();
        auto* window = dynamic_cast<UWindow*>(m_owner->getWindow());
        if (window && window->isA("UModalDialog") && (window->getWindowFlags() & texteditcell_detail::kDialogTakesReturn))
            (void)window->keyDown(key);
        else if (window && (m_cellFlags & kCloseWindow))
            texteditcell_detail::askToClose(window);
        return true;
    }
    case UKeyCode::kEscape: {
        if (!m_value || !m_owner)
            return true;
        texteditcell_detail::HoldOwner hold(m_owner);
        UValue* value = m_value;
        value->addReference();
        const bool wasSilent = (value->getFlags() & UValue::kSilent) != 0;
        const bool wasEnabled = value->isEnabled();
        value->setNotify(false);
        value->setEnabled(false);
        m_owner->focusLost();
        focusAfterEdit();
        value->setEnabled(wasEnabled);
        value->setNotify(!wasSilent);
        value->releaseReference();
        if (m_cellFlags & kCloseWindow)
            if (auto* window = dynamic_cast<UWindow*>(m_owner->getWindow()))
                texteditcell_detail::askToClose(window);
        return true;
    }
    case UKeyCode::kUp:
    case UKeyCode::kDown: {
        const int32_t mode = m_value ? m_value->getMode() : 0;
        if (mode == UValue::kModeNumeric || mode == UValue::kModeStringList) {
            if (key.keyIndex == UKeyCode::kUp)
                m_value->increment();
            else
                m_value->decrement();
            return true;
        }
        UView* parent = m_owner ? m_owner->getParent() : nullptr;
        return parent && parent->keyDown(key);
    }
    default:
        break;
    }
    const bool plain = key.character != 0 && !(key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta));
    return plain && isFull();
}

bool UTextEditCell::keyDown(const UKeyCode& key)
{
    if (handleKey(key))
        return true;
    if (!m_field)
        return false;
    const uint64_t textBefore = m_field->textRevision();
    const uint64_t viewBefore = m_field->viewRevision();
    const bool command = (key.modifiers & (UKeyCode::kAlt | UKeyCode::kCtrl | UKeyCode::kMeta)) != 0;
    // Keypad digits type only with Num Lock on, when the window system's text brings them; with
    // it off they still type digits here.
    if (key.keyIndex >= UKeyCode::kPad0 && key.keyIndex < UKeyCode::kPad0 + 10 && key.character == 0 && !command) {
        const char digit = static_cast<char>('0' + (key.keyIndex - UKeyCode::kPad0));
        (void)m_field->typeAnsi(std::string_view(&digit, 1));
        fieldChanged(textBefore, viewBefore, true);
        return true;
    }
    const bool pasting = (key.keyIndex == UKeyCode::kInsert && key.modifiers == UKeyCode::kShift) ||
                         (command && key.modifiers == UKeyCode::kCtrl && key.keyIndex == UKeyCode::kLetterA + ('V' - 'A'));
    UTextEditField::Typed typed;
    if (pasting)
        typed = m_field->paste();
    else
        (void)m_field->key(key);
    if (typed.refused > 0) {
        m_refused += typed.refused;
        m_refusalPeriods = kRefusalPeriods;
        invalidateField();
    }
    if (pasting)
        (void)m_field->truncate();
    // Delete writes the value when the key is let go.
    fieldChanged(textBefore, viewBefore, key.keyIndex != UKeyCode::kDelete || pasting);
    return true;
}

bool UTextEditCell::typeText(const char* utf8)
{
    if (!m_field || !utf8)
        return false;
    // A key-code field takes keys only.
    if (m_owner && m_owner->isA("UKeyCodeEdit"))
        return true;
    const uint64_t textBefore = m_field->textRevision();
    const uint64_t viewBefore = m_field->viewRevision();
    const UTextEditField::Typed typed = m_field->type(utf8);
    if (typed.refused > 0) {
        m_refused += typed.refused;
        m_refusalPeriods = kRefusalPeriods;
        invalidateField();
    }
    fieldChanged(textBefore, viewBefore, true);
    return true;
}

bool UTextEditCell::deliverTextInput(const char* utf8)
{
    return s_editing && s_editing->typeText(utf8);
}

bool UTextEditCell::mouseDown(platform::Point point, bool extend)
{
    if (!m_field || !m_owner)
        return false;
    const uint64_t textBefore = m_field->textRevision();
    const uint64_t viewBefore = m_field->viewRevision();
    const int32_t at = m_field->indexAt(point.x - m_fieldRect.left);
    m_field->select(extend ? m_field->anchor() : at, at);
    fieldChanged(textBefore, viewBefore, false);
    // The selection follows the mouse while the button is held.
    while (m_field && m_owner->getMouseButtons() != 0) {
        if (!UControl::trackingStep())
            break;
        if (!m_field)
            break;
        Orvantide::Point mouse;
        m_owner->getMousePosition(mouse);
        const uint64_t before = m_field->viewRevision();
        const int32_t to = m_field->indexAt(mouse.x - m_fieldRect.left);
        if (to != m_field->caret())
            m_field->select(m_field->anchor(), to);
        fieldChanged(textBefore, before, false);
    }
    return true;
}

// --- messages and the focus

int32_t UTextEditCell::notify(FMessage& message)
{
    if (message.hasName("Idle")) {
        (void)message.getInt64Arg("CurrentTicks");
        return 1;
    }
    if (!m_field)
        return 0;
    if (message.hasName("Timer")) {
        m_caretShown = !m_caretShown;
        if (m_refusalPeriods > 0)
            --m_refusalPeriods;
        invalidateField();
        return 1;
    }
    if (message.hasName("MenuCanSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        return tag >= 8 && tag <= 15 ? 1 : 0;
    }
    if (message.hasName("MenuSelect"))
        return 1;
    return 0;
}

void UTextEditCell::focusAfterEdit()
{
    if (!m_owner || (m_cellFlags & kKeepFocus))
        return;
    UView* window = m_owner->getWindow();
    UViewHost* host = UView::host();
    if (!window || !host)
        return;
    if (window->isA("UModalDialog") || window->isA("UDialog")) {
        const bool wanted = m_owner->wantsFocus();
        m_owner->setWantsFocus(false);
        if (UController* controller = UController::instance())
            (void)controller->moveFocus(false, false, 0);
        m_owner->setWantsFocus(wanted);
        return;
    }
    for (UView* view = m_owner->getParent(); view; view = view->getParent()) {
        if (view->acceptsFocus()) {
            host->setFocusView(view);
            return;
        }
    }
    host->setFocusView(nullptr);
}
