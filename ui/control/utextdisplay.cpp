#include "ui/control/utextdisplay.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/text/udatapackage.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/view/uscheme.h"
#include "ui/window/udragpack.h"

CM_REGISTER_CLASS(UTextDisplay, 0)

namespace textdisplay_detail {

// Scheme entries by the names of the scheme's tables, so that a skin's names are the ones used here.
UBrush brushNamed(const UScheme& scheme, const char* name)
{
    return scheme.getBrush(UScheme::findColorItem(name));
}

UColor colorNamed(const UScheme& scheme, const char* name)
{
    return udraw::fromPlatform(scheme.getColor(UScheme::findColorItem(name)));
}

UFont fontNamed(const UScheme& scheme, const char* name)
{
    return scheme.getFont(UScheme::findFontItem(name));
}

int32_t fieldBorder(const UScheme& scheme)
{
    return std::max(0, scheme.getMetric(UScheme::findMetricItem("datafieldborder")));
}

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

} // namespace textdisplay_detail

UTextDisplay::UTextDisplay()
{
    setUpLook();
}

UTextDisplay::UTextDisplay(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                           int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags,
                   value ? Orvantide::IPtr<UValue>::share(value)
                         : Orvantide::IPtr<UValue>::adopt(new UStringValue),
                   title, fieldWidth)
{
}

UTextDisplay::UTextDisplay(const URect& frame, uint32_t displayFlags, const Orvantide::IPtr<UValue>& value,
                           const char* title, int32_t fieldWidth)
    : UControl(frame, title, value.get()), m_displayFlags(displayFlags), m_fieldWidth(fieldWidth)
{
    setUpLook();
    if (!getTitle().empty() && m_fieldWidth < 0 && !(m_displayFlags & kNoComputedWidth)) {
        const int32_t frameWidth = getFrame().getWidth();
        int32_t width = kDefaultFieldWidth;
        if (m_displayFlags & kWidthFollowsFrame)
            width = frameWidth - (getLabelWidth() + 6 + borderAllowance());
        m_fieldWidth = std::min(width, frameWidth - 20);
        m_alignment = 1;
    }
    updateBounds();
}

UTextDisplay::UTextDisplay(const UTextDisplay& other)
    : UControl(other), m_font(other.m_font), m_brush(other.m_brush), m_alignment(other.m_alignment),
      m_ownLook(other.m_ownLook), m_displayFlags(other.m_displayFlags), m_fieldWidth(other.m_fieldWidth),
      m_suffix(other.m_suffix)
{
}

void UTextDisplay::setUpLook()
{
    const UScheme& scheme = UScheme::currentScheme();
    m_brush = textdisplay_detail::brushNamed(scheme, isLed() ? "datafieldledback" : "datafieldback");
    m_font = textdisplay_detail::fontNamed(scheme, isLed() ? "smalllabel" : "smalldata");
    m_font.setColor(textdisplay_detail::colorNamed(scheme, "datafieldfore"));
    m_font.setTextMode(UFont::kOpaque);
}

int32_t UTextDisplay::borderAllowance() const
{
    if (!isBordered())
        return 0;
    return isLed() ? 1 : 2 * textdisplay_detail::fieldBorder(getScheme());
}

int32_t UTextDisplay::getLabelWidth() const
{
    if (getTitle().empty())
        return 0;
    return measureControlText(textdisplay_detail::fontNamed(getScheme(), isLed() ? "smalllabel" : "label"),
                              getTitle());
}

// --- the display's own operations

void UTextDisplay::setFont(const UFont& font)
{
    m_font = font;
    m_font.setTextMode(UFont::kOpaque);
    m_ownLook |= kOwnFont;
    if (m_displayFlags & kKeepDataColor)
        m_font.setColor(textdisplay_detail::colorNamed(getScheme(), "datafieldfore"));
}

void UTextDisplay::setAlignment(int32_t alignment)
{
    m_alignment = static_cast<uint8_t>(alignment);
}

void UTextDisplay::setBrush(const UBrush& brush)
{
    m_brush = brush;
    m_ownLook |= kOwnBrush;
}

void UTextDisplay::setDisplayFlags(uint32_t flags)
{
    m_displayFlags = flags;
}

void UTextDisplay::setFieldWidth(int32_t width)
{
    m_fieldWidth = std::min(width, getFrame().getWidth());
    updateBounds();
}

void UTextDisplay::getText(std::string& text) const
{
    text.clear();
    UValue* value = getValueObject();
    if (!value->isEnabled() && (m_displayFlags & kNoTextWhenDisabled))
        return;
    Orvantide::String s;
    value->toString(s);
    if (const char* t = s.getText())
        text = t;
}

void UTextDisplay::setText(const char* text)
{
    UValue* value = getValueObject();
    if (value->isEnabled())
        value->setString(text ? text : "");
}

void UTextDisplay::setSuffix(const char* suffix)
{
    m_suffix = suffix ? suffix : "";
}

UFont UTextDisplay::getDrawFont() const
{
    const UScheme& scheme = getScheme();
    UValue* value = getValueObject();
    const bool own = (m_ownLook & kOwnFont) || isLed();
    UFont font = own ? m_font : textdisplay_detail::fontNamed(scheme, "smalldata");
    if (value->isEnabled()) {
        if (!own)
            font.setColor(textdisplay_detail::colorNamed(
                scheme, (m_displayFlags & kTransparentLook) ? "labelcolor" : "datafieldfore"));
    } else {
        font.setColor(textdisplay_detail::colorNamed(scheme, "datafieldforeinactive"));
    }
    font.setTextMode((m_displayFlags & kTransparentLook) ? int16_t(0) : UFont::kOpaque);
    if (m_displayFlags & kMarkDefault) {
        int32_t defaultValue = 0;
        if (value->getDefault(&defaultValue) && value->getValue() == defaultValue)
            font.setColor(scheme.getNamedColorOrStandard("datafielddefault", 1));
    }
    return font;
}

UBrush UTextDisplay::getBackgroundBrush() const
{
    if (m_ownLook & kOwnBrush)
        return m_brush;
    return textdisplay_detail::brushNamed(getScheme(), isLed() ? "datafieldledback" : "datafieldback");
}

int32_t UTextDisplay::getTextMargin() const
{
    if ((m_displayFlags & kTransparentLook) && !isBordered())
        return 0;
    return (m_alignment & 0x1) ? 3 : 1;
}

void UTextDisplay::drawText(UDrawDevice& port, const URect& rect)
{
    std::string text;
    getText(text);
    if ((getValueObject()->isEnabled() || !(m_displayFlags & kNoTextWhenDisabled)) && !m_suffix.empty())
        text += " " + m_suffix;
    port.setFill(getBackgroundBrush());
    UFont font = getDrawFont();
    port.setFont(font);
    const int32_t margin = getTextMargin();
    if (m_displayFlags & kShorten) {
        URect room = rect;
        room.right -= margin;
        (void)shortenToFit(port, text, room, 1);
    }
    font.setTextMode(0);
    port.setFont(font);
    port.drawStringInRect(text, textdisplay_detail::toPort(rect), m_alignment, margin);
}

URect UTextDisplay::labelRect(const URect& field, int32_t textWidth) const
{
    URect r;
    r.top = 0;
    r.bottom = field.getHeight();
    if (m_displayFlags & kFieldRight)
        r.left = field.left + textdisplay_detail::fieldBorder(getScheme()) - textWidth - 5;
    else
        r.left = field.right;
    r.right = r.left + textWidth;
    return r;
}

void UTextDisplay::drawLabel(UDrawDevice& port, const URect& field)
{
    if (getTitle().empty())
        return;
    const UScheme& scheme = getScheme();
    UFont font = textdisplay_detail::fontNamed(scheme, isLed() ? "smalllabel" : "label");
    if (isLed())
        font.setColor(scheme.getNamedColorOrStandard("ledLabelColor", 3));
    else
        font.setColor(textdisplay_detail::colorNamed(
            scheme, getValueObject()->isEnabled() ? "labelcolor" : "labelcolorinactive"));
    font.setTextMode(0);
    port.setFont(font);
    const int32_t width = port.getStringWidth(getTitle());
    const URect r = labelRect(field, width);
    if (m_displayFlags & kFieldRight)
        port.drawStringInRect(getTitle(), textdisplay_detail::toPort(r), UDrawDevice::kAlignRight, 0);
    else
        port.drawStringInRect(getTitle(), textdisplay_detail::toPort(r), UDrawDevice::kAlignLeft, 5);
    if (!isLed() && wantsFocus() && hasFocus()) {
        // The focus mark goes around the label, the part of the display that is not the field.
        URect mark = r;
        mark.left -= 1;
        mark.right += 1 + ((m_displayFlags & kFieldRight) ? 0 : 5);
        mark.bottom = std::max(mark.top, getFrame().getHeight() - 1);
        port.setPen(udraw::makePen(udraw::toPlatform(UColor::UColorFromTable(0)), 1, true));
        port.frameRect(textdisplay_detail::toPort(mark));
    }
}

// --- dropped text

namespace textdisplay_detail {

CmString* firstText(UDataPackage* package)
{
    if (!package)
        return nullptr;
    for (int32_t i = 0; i < package->count(); ++i)
        if (CmObject* object = package->getAt(i, "CmString"))
            return static_cast<CmString*>(object);
    return nullptr;
}

} // namespace textdisplay_detail

bool UTextDisplay::dragEnter(UDataPackage* package)
{
    // A disabled value would take nothing, so the drop is refused from the start.
    m_dragAccepted = (m_displayFlags & kAcceptsText) && getValueObject()->isEnabled() &&
                     textdisplay_detail::firstText(package);
    if (m_dragAccepted)
        setCursor(nullptr);
    return m_dragAccepted;
}

void UTextDisplay::dragLeave()
{
    m_dragAccepted = false;
    setCursor(nullptr);
}

int32_t UTextDisplay::dragOver(UDataPackage* package)
{
    (void)package;
    return (m_displayFlags & kAcceptsText) ? 1 : 0;
}

int32_t UTextDisplay::drop(UDataPackage* package)
{
    m_dragAccepted = false;
    if (!(m_displayFlags & kAcceptsText) || !getValueObject()->isEnabled())
        return 0;
    CmString* text = textdisplay_detail::firstText(package);
    if (!text)
        return 0;
    // The package may go while the value reacts; the text is kept for the call.
    const Orvantide::IPtr<CmObject> hold = Orvantide::IPtr<CmObject>::share(text);
    setText(text->getText());
    invalidate();
    return 2;
}

bool UTextDisplay::dragEnter(const Orvantide::Point&, UDragPack* pack)
{
    return dragEnter(static_cast<UDataPackage*>(pack));
}

bool UTextDisplay::dragOver(const Orvantide::Point&, UDragPack* pack)
{
    return m_dragAccepted && dragOver(static_cast<UDataPackage*>(pack)) != 0;
}

void UTextDisplay::dragLeave(const Orvantide::Point&, UDragPack*)
{
    dragLeave();
}

int32_t UTextDisplay::drop(const Orvantide::Point&, UDragPack* pack)
{
    return drop(static_cast<UDataPackage*>(pack));
}

// --- view and control operations

int32_t UTextDisplay::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 0;
    return UControl::notify(message);
}

void UTextDisplay::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    if (m_displayFlags & kNoContent)
        return;
    const URect content(getWidth(), getHeight());
    if (!(m_displayFlags & kTransparentLook)) {
        port.setFill(getBackgroundBrush());
        port.fillRect(textdisplay_detail::toPort(content));
    }
    drawText(port, content);
}

void UTextDisplay::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    URect field = getBounds();
    if (isBordered()) {
        if (isLed()) {
            port.setPen(udraw::makePen(udraw::toPlatform(getDrawFont().getColor())));
            port.frameRect(textdisplay_detail::toPort(field));
        } else {
            const int32_t border = textdisplay_detail::fieldBorder(getScheme());
            field.inset(-border);
            if (m_displayFlags & kTransparentLook)
                getScheme().drawThinFrame(port, textdisplay_detail::toPort(field), false);
            else
                getScheme().drawElement(port, textdisplay_detail::toPort(field),
                                        getValueObject()->isEnabled() ? UScheme::kElementDataField
                                                                      : UScheme::kElementDialogField,
                                        nullptr);
        }
    }
    drawLabel(port, field);
}

bool UTextDisplay::onMouseDown(platform::Point point)
{
    if (UView::onMouseDown(point))
        return true;
    UValue* value = getValueObject();
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    FMessage message("TD Mouse Down");
    message.setInt64Arg("Tag", value->getTag());
    message.setObjectArg("Control", this);
    return target->notify(message) != 0;
}

bool UTextDisplay::updateCursor(platform::Point point)
{
    if (m_displayFlags & kTextTooltip) {
        std::string text;
        getText(text);
        setTooltip(text.c_str());
    }
    return UControl::updateCursor(point);
}

void UTextDisplay::setEnabled(bool enabled)
{
    const bool was = UView::isEnabled();
    UControl::setEnabled(enabled);
    // The label lies outside the content: the parent redraws it in its new colour.
    if (was != UView::isEnabled() && isShown() && !getTitle().empty())
        invalidateInParent();
}

void UTextDisplay::update(CmObject* sender, int32_t message)
{
    const bool was = UView::isEnabled();
    UControl::update(sender, message);
    if (was != UView::isEnabled() && isShown() && !getTitle().empty())
        invalidateInParent();
}

void UTextDisplay::focusGained()
{
    UControl::focusGained();
    if (!isLed() && !getTitle().empty())
        invalidateInParent();
}

void UTextDisplay::focusLost()
{
    UControl::focusLost();
    if (!isLed() && !getTitle().empty())
        invalidateInParent();
}

void UTextDisplay::setTitle(const char* title)
{
    invalidateInParent();
    UControl::setTitle(title);
    invalidateInParent();
}

bool UTextDisplay::setFrame(const URect& frame, bool redraw)
{
    if ((m_displayFlags & kWidthFollowsFrame) && m_fieldWidth > 0)
        m_fieldWidth = std::max(1, m_fieldWidth + frame.getWidth() - getFrame().getWidth());
    return UControl::setFrame(frame, redraw);
}

void UTextDisplay::resizeSubviews(const URect& oldBounds)
{
    UControl::resizeSubviews(oldBounds);
    const URect& now = getBounds();
    const bool widthChanged = now.getWidth() != oldBounds.getWidth();
    const bool heightChanged = now.getHeight() != oldBounds.getHeight();
    if (!widthChanged && !heightChanged && now.left == oldBounds.left && now.top == oldBounds.top)
        return;
    if (m_displayFlags & kWidthFollowsFrame) {
        invalidateInParent();
        return;
    }
    const int32_t a = m_alignment;
    const bool widthMatters = (a & 0x2) || a == 16 || a == 32 || (m_displayFlags & kShorten);
    const bool heightMatters = (a & 0x20) || a == 1 || a == 2;
    if (a == 0 || (widthChanged && widthMatters) || (heightChanged && heightMatters))
        invalidate();
}

void UTextDisplay::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty())
        return;
    updateBounds();
    const int32_t wanted = getLabelWidth() + getBounds().getWidth() + 6 + borderAllowance();
    const URect& frame = getFrame();
    if (wanted == frame.getWidth())
        return;
    URect fitted = frame;
    if (m_displayFlags & kFieldRight)
        fitted.left = fitted.right - wanted;
    else
        fitted.right = fitted.left + wanted;
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UTextDisplay::updateBounds()
{
    const URect& frame = getFrame();
    URect b(0, 0, frame.getWidth(), frame.getHeight());
    if (isBordered()) {
        if (isLed()) {
            b.right -= 1;
            b.bottom -= 1;
        } else {
            const int32_t border = textdisplay_detail::fieldBorder(getScheme());
            b.inset(border);
        }
    }
    if (m_fieldWidth > 0) {
        if (m_displayFlags & kFieldRight)
            b.left = b.right - m_fieldWidth;
        else
            b.right = b.left + m_fieldWidth;
    } else if (m_displayFlags & kFieldRight) {
        b.left += getLabelWidth() + 6;
    }
    // A frame smaller than its border and label leaves an empty field, never an inverted one.
    b.left = std::max(0, b.left);
    b.top = std::max(0, b.top);
    b.right = std::max(b.left, b.right);
    b.bottom = std::max(b.top, b.bottom);
    setContent(b);
}
