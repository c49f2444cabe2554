#include "ui/control/utextedit.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/utexteditfield.h"
#include "ui/control/utextswitch.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UTextEdit, 0)
CM_REGISTER_CLASS(UPasswordDisplay, 0)

namespace textedit_detail {

// The in-place title editor of a text switch: over the switch, in its font, on colour table entry
// 1, left-aligned.
UView* makeSwitchTitleEditor(const URect& rect, UValue* textValue, const UFont& font)
{
    auto* field = new UTextEdit(rect, UTextDisplay::kLedLook, textValue, nullptr, -1);
    field->setFont(font);
    field->setBrush(UBrush(1));
    field->setAlignment(1);
    return field;
}

bool installTextEditHooks()
{
    UTextEdit::installHooks();
    return true;
}

const FInitializer s_texteditInitializer(&installTextEditHooks, "UTextEdit");

Orvantide::IPtr<UValue> textValueOf(const char* text)
{
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText(text ? text : "");
    return Orvantide::IPtr<UValue>::share(value.get());
}

} // namespace textedit_detail

void UTextEdit::installHooks()
{
    UTextSwitch::setEditFieldMaker(&textedit_detail::makeSwitchTitleEditor);
    UController::setTextInputHook(&UTextEditCell::deliverTextInput);
}

UTextEdit::UTextEdit()
{
    setUpEditing(getDisplayFlags());
}

UTextEdit::UTextEdit(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                     int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags, value, title, fieldWidth)
{
    setUpEditing(displayFlags);
    if (!(displayFlags & kNoSizeToFit))
        UTextDisplay::sizeToFit(0, 0);
}

UTextEdit::UTextEdit(const URect& frame, uint32_t displayFlags, const char* title, int32_t fieldWidth,
                     const char* text)
    : UTextEdit(frame, displayFlags, textedit_detail::textValueOf(text).get(), title, fieldWidth)
{
}

UTextEdit::UTextEdit(const UTextEdit& other) : UTextDisplay(other)
{
    setUpEditing(getDisplayFlags());
    m_cell.setCellFlags(other.m_cell.getCellFlags() & ~UTextEditCell::kClosing);
    m_cell.setMaxLength(other.m_cell.getMaxLength());
}

UTextEdit::~UTextEdit()
{
    // The cell commits while the edit is still whole.
    m_cell.endEditing();
}

void UTextEdit::setUpEditing(uint32_t displayFlags)
{
    m_cell.attach(this, getValueObject());
    setWantsFocus(!(displayFlags & kDoubleClickToEdit));
    if (displayFlags & kLiveUpdate)
        m_cell.setCellFlag(UTextEditCell::kLiveUpdate, true);
}

// --- messages and drawing

int32_t UTextEdit::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return UControl::notify(message);
    if (message.hasName("SyncValue")) {
        UValue* value = getValueObject();
        if (m_cell.isEditing() && value->isEnabled()) {
            std::string text;
            m_cell.getText(text);
            value->setString(text.c_str());
        }
        return 1;
    }
    if (m_cell.notify(message) == 1)
        return 1;
    return UTextDisplay::notify(message);
}

void UTextEdit::draw(UDrawPort& port, const platform::Rect& update)
{
    if (!m_cell.draw(port, update))
        UTextDisplay::draw(port, update);
}

bool UTextEdit::updateRect(const URect& rect)
{
    if (m_cell.refresh())
        return true;
    return UTextDisplay::updateRect(rect);
}

// --- input

bool UTextEdit::onMouseDown(platform::Point point)
{
    if (m_cell.isEditing()) {
        if (m_pressBeganEditing) {
            // The press that opened the field leaves the whole text selected.
            m_pressBeganEditing = false;
            return true;
        }
        return m_cell.mouseDown(point, (UControl::currentModifiers() & UKeyCode::kShift) != 0);
    }
    if (getDisplayFlags() & kDoubleClickToEdit) {
        UController* controller = UController::instance();
        if (!controller || !controller->isDoubleClick())
            return false;
    }
    UViewHost* host = UView::host();
    if (!host)
        return false;
    if (host->focusView() == this) {
        // Still focused after Return or Escape with the focus kept: a click edits again.
        focusGained();
    } else {
        host->setFocusView(this);
    }
    m_pressBeganEditing = false;
    return m_cell.isEditing();
}

bool UTextEdit::updateCursor(platform::Point point)
{
    (void)point;
    return true;
}

bool UTextEdit::keyDown(const UKey& key)
{
    m_pressBeganEditing = false;
    return m_cell.keyDown(key);
}

bool UTextEdit::keyUp(const UKey& key)
{
    if (key.keyIndex == UKeyCode::kDelete)
        m_cell.liveUpdate();
    return true;
}

void UTextEdit::focusGained()
{
    UTextDisplay::focusGained();
    const uint32_t flags = getDisplayFlags();
    uint32_t cell = m_cell.getCellFlags() &
                    ~(UTextEditCell::kKeepFocus | UTextEditCell::kSendUnchanged | UTextEditCell::kCloseWindow);
    if (flags & kKeepFocusAfterEdit)
        cell |= UTextEditCell::kKeepFocus;
    if (flags & kSendUnchanged)
        cell |= UTextEditCell::kSendUnchanged;
    if (flags & kCloseWindowAfterEdit)
        cell |= UTextEditCell::kCloseWindow;
    m_cell.setCellFlags(cell);
    m_cell.beginEditing(getDrawFont(), getBackgroundBrush(), getAlignment());
    // A press that moved the focus here is still being handled: it must not move the caret.
    m_pressBeganEditing = m_cell.isEditing() && getMouseButtons() != 0;
}

void UTextEdit::focusLost()
{
    m_pressBeganEditing = false;
    m_cell.endEditing();
    UTextDisplay::focusLost();
}

void UTextEdit::windowMoved()
{
    m_cell.endEditing();
    UTextDisplay::windowMoved();
}

void UTextEdit::removed(UView* from)
{
    if (m_cell.isEditing())
        focusLost();
    UTextDisplay::removed(from);
}

void UTextEdit::attached(UView* to)
{
    (void)m_cell.refresh();
    UTextDisplay::attached(to);
}

void UTextEdit::setValueObject(UValue* value)
{
    UTextDisplay::setValueObject(value);
    m_cell.setValue(getValueObject());
    (void)m_cell.refresh();
}

void UTextEdit::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_cell.getValue() && message == UValue::kMessageDestroyed)
        m_cell.valueDestroyed();
    UTextDisplay::update(sender, message);
    if (m_cell.getValue() != getValueObject())
        m_cell.setValue(getValueObject());
}

void UTextEdit::setDisplayFlags(uint32_t flags)
{
    UTextDisplay::setDisplayFlags(flags);
    setWantsFocus(!(flags & kDoubleClickToEdit));
}

void UTextEdit::getText(std::string& text) const
{
    if (!getValueObject()->isEnabled() && (getDisplayFlags() & kNoTextWhenDisabled)) {
        text.clear();
        return;
    }
    m_cell.getText(text);
}

void UTextEdit::setText(const char* text)
{
    m_cell.setText(text);
}

// --- the password display

UPasswordDisplay::UPasswordDisplay()
{
    cell().setCellFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                                   int32_t fieldWidth)
    : UTextEdit(frame, displayFlags, value, title, fieldWidth)
{
    cell().setCellFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const URect& frame, uint32_t displayFlags, const char* title,
                                   int32_t fieldWidth, const char* text)
    : UTextEdit(frame, displayFlags, title, fieldWidth, text)
{
    cell().setCellFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const UPasswordDisplay& other) : UTextEdit(other)
{
    cell().setCellFlag(UTextEditCell::kPassword, true);
}

void UPasswordDisplay::getText(std::string& text) const
{
    UTextEdit::getText(text);
    if (getDisplayFlags() & kLiveUpdate)
        text.assign(text.size(), '*');
}

void UPasswordDisplay::drawText(UDrawDevice& port, const URect& rect)
{
    const uint32_t flags = getDisplayFlags();
    // Only the flag word changes: the edit's focus rule stays as it is.
    UTextDisplay::setDisplayFlags(flags | kLiveUpdate);
    UTextDisplay::drawText(port, rect);
    UTextDisplay::setDisplayFlags(flags);
}
