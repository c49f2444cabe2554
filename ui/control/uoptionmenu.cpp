#include "ui/control/uoptionmenu.h"

#include "foundation/value/imenupopupselector.h"

#include <algorithm>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/value/fmenumodel.h"
#include "foundation/value/umenuvalue.h"
#include "foundation/value/uvalueproxy.h"
#include "ui/menu/upopuprows.h"
#include "ui/control/uswitchbase.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/umenu.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UOptionMenu, 0)

namespace uoptionmenu_detail {

constexpr uint32_t kMenuItemFlag4 = 0x4;
constexpr int32_t kDefaultListHeight = 100;
constexpr const char* kSeparatorTitle = "~-~";

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

int32_t metricNamed(const UScheme& scheme, const char* name)
{
    return scheme.getMetric(UScheme::findMetricItem(name));
}

UColor colorNamed(const UScheme& scheme, const char* name)
{
    return udraw::fromPlatform(scheme.getColor(UScheme::findColorItem(name)));
}

// The value's text for each integer of its range, read with the value set to it silently and put
// back afterwards. Empty when the range is too wide to list.
std::vector<std::string> textsOfRange(UValue& value)
{
    std::vector<std::string> texts;
    const int32_t minimum = value.getMin();
    const int32_t maximum = value.getMax();
    if (int64_t(maximum) - minimum + 1 > UOptionMenu::kMaxGeneratedChoices)
        return texts;
    const int32_t current = value.getValue();
    texts.reserve(size_t(int64_t(maximum) - minimum + 1));
    value.setNotify(false);
    for (int64_t v = minimum; v <= maximum; ++v) {
        value.setValue(static_cast<int32_t>(v));
        Orvantide::String text;
        value.toString(text);
        texts.emplace_back(text.getText() ? text.getText() : "");
    }
    value.setValue(current);
    value.setNotify(true);
    return texts;
}

void setInsideEdit(UValue& value, int32_t state)
{
    value.beginEdit();
    value.setValueAndSend(state);
    value.endEdit();
}

// Checks an item for the time of a pop-up; an item that was checked already stays so.
class TemporaryCheck {
public:
    explicit TemporaryCheck(UMenuItem* item) : m_item(item && !item->isChecked() ? item : nullptr)
    {
        if (m_item)
            m_item->setChecked(true);
    }
    ~TemporaryCheck()
    {
        if (m_item)
            m_item->setChecked(false);
    }
    TemporaryCheck(const TemporaryCheck&) = delete;
    TemporaryCheck& operator=(const TemporaryCheck&) = delete;

private:
    UMenuItem* m_item;
};

bool switchMenuHook(UValue* value, Orvantide::Point screen, bool checkCurrent)
{
    return value && UOptionMenu::popupValueMenu({screen.x, screen.y}, value, false, !checkCurrent) != -1;
}

bool installSwitchMenusAtStart()
{
    UOptionMenu::installSwitchMenus();
    return true;
}

const FInitializer s_optionMenuStartup(&installSwitchMenusAtStart, "UOptionMenu");

bool removeSwitchMenusAtEnd()
{
    USwitchBase::setValueMenuHook(nullptr);
    return true;
}

const FTerminator s_optionMenuShutdown(&removeSwitchMenusAtEnd, "UOptionMenu");

} // namespace uoptionmenu_detail

UOptionMenu::UOptionMenu() = default;

UOptionMenu::UOptionMenu(const URect& frame, uint32_t displayFlags, UMenu* menu, const char* title,
                         int32_t fieldWidth, bool tagMode)
    : UTextDisplay(frame, displayFlags, Orvantide::IPtr<UValue>::adopt(new UMenuValue(menu, tagMode)).get(), title,
                   fieldWidth)
{
    if (menu) {
        menu->setFlags(UMenuItem::kNoMnemonics, true);
        if (displayFlags & kMenuFlag4)
            menu->setFlags(uoptionmenu_detail::kMenuItemFlag4, true);
    }
    finishConstruction();
}

UOptionMenu::UOptionMenu(const URect& frame, uint32_t displayFlags, UValue* value, const char* title,
                         int32_t fieldWidth)
    : UTextDisplay(frame, displayFlags, value, title, fieldWidth)
{
    finishConstruction();
}

UOptionMenu::UOptionMenu(const UOptionMenu& other)
    : UTextDisplay(other), m_listRect(other.m_listRect), m_focusOnOpen(other.m_focusOnOpen)
{
}

void UOptionMenu::finishConstruction()
{
    setAlignment(1);
    if (!getTitle().empty() && !has(kNoComputedWidth)) {
        setWantsFocus(true);
        if (!has(kWidthFollowsFrame))
            sizeToFit(0, 0);
    }
    // The base laid out its bounds before this class could take its arrow area out of them.
    updateBounds();
}

// --- the menu and its value

UMenuValue* UOptionMenu::getMenuValue() const
{
    UValue* value = getValueObject();
    if (auto* proxy = castTo<UValueProxy>(value))
        value = proxy->getProxiedValue();
    return castTo<UMenuValue>(value);
}

UMenu* UOptionMenu::getMenu() const
{
    const UMenuValue* menuValue = getMenuValue();
    return menuValue ? castTo<UMenu>(menuValue->getMenu()) : nullptr;
}

void UOptionMenu::setMenu(UMenu* menu)
{
    UValue* old = getValueObject();
    const auto fresh = Orvantide::IPtr<UMenuValue>::adopt(new UMenuValue(menu, false));
    if (menu)
        menu->setFlags(UMenuItem::kNoMnemonics, true);
    fresh->setTarget(old->getTarget(), old->getTag(), false);
    setValueObject(fresh.get());
}

// --- opening

bool UOptionMenu::openPopup(platform::Point point)
{
    if (has(kButtonLook) || !getValueObject()->isEnabled())
        return false;
    if (m_focusOnOpen)
        if (UViewHost* host = UView::host())
            host->setFocusView(this);
    return onMouseDown(point);
}

void UOptionMenu::showPressed(bool pressed)
{
    m_pressed = pressed;
    const bool redraw = pressed ? (!has(kNoArrow) && !has(kTransparentLook)) || has(kButtonLook)
                                : (has(kButtonLook) ? isHighlighted() : !has(kNoArrow) && !has(kTransparentLook));
    if (redraw)
        redrawControl();
}

bool UOptionMenu::onMouseDown(platform::Point point)
{
    (void)point;
    UValue* value = getValueObject();
    if (!value->isEnabled())
        return true;
    // A choice may close the window: both stay until the pop-up is over.
    const auto keepSelf = Orvantide::IPtr<CmObject>::share(this);
    const auto keepWindow = Orvantide::IPtr<CmObject>::share(getWindow());
    const auto keepValue = Orvantide::IPtr<CmObject>::share(value);
    Orvantide::Point at{0, getHeight()};
    localToScreen(at);
    const platform::Point screen{at.x, at.y};
    showPressed(true);
    UMenuValue* menuValue = getMenuValue();
    const bool list = has(kListMode) && (!menuValue || !(has(kFixedText) || has(kRefreshItems)));
    if (list)
        popupList(menuValue, screen);
    else if (menuValue)
        popupMenuOfValue(*menuValue, screen);
    else
        popupTemporaryMenu(screen);
    showPressed(false);
    return true;
}

void UOptionMenu::popupMenuOfValue(UMenuValue& menuValue, platform::Point screen)
{
    const auto keep = Orvantide::IPtr<CmObject>::share(&menuValue);
    UValue& value = *getValueObject();
    menuValue.prepareMenu();
    if (UMenu* menu = castTo<UMenu>(menuValue.getMenu())) {
        const auto keepMenu = Orvantide::IPtr<CmObject>::share(menu);
        if (has(kRefreshItems))
            (void)menu->canSelect();
        int32_t tagToOpen = UMenu::kNoTagToOpen;
        UMenuItem* current = nullptr;
        if (!has(kFixedText)) {
            menuValue.updateRange();
            if (menuValue.isTagMode()) {
                current = menu->findItemByTag(value.getValue());
                tagToOpen = value.getValue();
            } else {
                current = menu->leafAt(value.getValue());
            }
        }
        int32_t tag = 0;
        int32_t leaf = -1;
        {
            const uoptionmenu_detail::TemporaryCheck check(current);
            leaf = menu->popup(screen, -1, &tag, tagToOpen);
        }
        if (leaf >= 0)
            uoptionmenu_detail::setInsideEdit(value, menuValue.isTagMode() ? tag : leaf);
    }
    menuValue.menuClosed();
}

void UOptionMenu::popupTemporaryMenu(platform::Point screen)
{
    UValue& value = *getValueObject();
    const std::vector<std::string> texts = uoptionmenu_detail::textsOfRange(value);
    if (texts.empty())
        return;
    const bool fixed = has(kFixedText);
    const int32_t minimum = value.getMin();
    const int32_t current = value.getValue();
    const auto menu = Orvantide::IPtr<UMenu>::adopt(
        new UMenu("", UMenuItem::kNoMnemonics | (has(kMenuFlag4) ? uoptionmenu_detail::kMenuItemFlag4 : 0u)));
    int32_t tagToOpen = UMenu::kNoTagToOpen;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t v = static_cast<int32_t>(minimum + int64_t(i));
        UCommandMenuItem* item = menu->addNewItem(texts[i].c_str(), fixed ? 0 : v + 1);
        if (item && !fixed && v == current) {
            item->setChecked(true);
            tagToOpen = v + 1;
        }
    }
    const int32_t leaf = menu->popup(screen, -1, nullptr, tagToOpen);
    if (leaf < 0)
        return;
    const int32_t chosen = static_cast<int32_t>(minimum + int64_t(leaf));
    if (fixed || chosen != value.getValue())
        uoptionmenu_detail::setInsideEdit(value, chosen);
}

void UOptionMenu::popupList(UMenuValue* menuValue, platform::Point screen)
{
    UValue& value = *getValueObject();
    if (menuValue) {
        // A value with a chooser of its own opens that instead of the list.
        void* selector = nullptr;
        if (menuValue->queryInterface(Orvantide::IMenuPopupSelector::iid, &selector) == Orvantide::kResultOk &&
            selector) {
            const auto own = Orvantide::IPtr<Orvantide::IMenuPopupSelector>::adopt(
                static_cast<Orvantide::IMenuPopupSelector*>(selector));
            (void)own->runPopup(screen.x, screen.y);
            return;
        }
    }
    std::vector<std::string> texts;
    std::vector<int32_t> tags;
    int32_t currentRow = -1;
    const FMenuModel* model = menuValue && menuValue->isTagMode() ? menuValue->getModel() : nullptr;
    if (menuValue)
        menuValue->updateRange();
    if (model) {
        const int32_t leaves = model->leafCount();
        for (int32_t i = 0; i < leaves; ++i) {
            const FMenuEntry* leaf = model->leafAt(i);
            texts.push_back(leaf->getTitle());
            tags.push_back(leaf->getTag());
            if (currentRow < 0 && !leaf->isSeparatorEntry() && leaf->getTag() == value.getValue())
                currentRow = i;
        }
    } else {
        texts = uoptionmenu_detail::textsOfRange(value);
        currentRow = value.getValue() - value.getMin();
    }
    if (texts.empty())
        return;
    const UScheme& scheme = getScheme();
    int32_t width = m_listRect.getWidth();
    if (width <= 0)
        width = getFieldWidth();
    if (width <= 0)
        width = getWidth();
    width += uoptionmenu_detail::metricNamed(scheme, "scrollbarwidth");
    const int32_t height = m_listRect.getHeight() > 0 ? m_listRect.getHeight() : uoptionmenu_detail::kDefaultListHeight;
    UPopupRowsLook look;
    look.scheme = &scheme;
    look.font = scheme.getFont(9);
    look.rowHeight = std::max(scheme.getMetric(7), 1);
    const platform::Point at{screen.x + m_listRect.left, screen.y + m_listRect.top};
    const int32_t row = popupStringRows(texts, currentRow, width, height, at, look);
    if (row < 0 || row >= static_cast<int32_t>(texts.size()))
        return;
    uoptionmenu_detail::setInsideEdit(value, model ? tags[size_t(row)] : static_cast<int32_t>(value.getMin() + int64_t(row)));
}

int32_t UOptionMenu::popupValueMenu(platform::Point screen, UValue* value, bool menuFlag4, bool noMark)
{
    if (!value)
        return -1;
    const auto keepValue = Orvantide::IPtr<CmObject>::share(value);
    UValue* root = value;
    if (auto* proxy = castTo<UValueProxy>(root))
        root = proxy->getProxiedValue();
    if (auto* menuValue = castTo<UMenuValue>(root)) {
        menuValue->prepareMenu();
        int32_t answer = -1;
        if (UMenu* menu = castTo<UMenu>(menuValue->getMenu())) {
            const auto keepMenu = Orvantide::IPtr<CmObject>::share(menu);
            // Choices of a value carry no mnemonics.
            menu->setFlags(UMenuItem::kNoMnemonics, true);
            int32_t tagToOpen = UMenu::kNoTagToOpen;
            UMenuItem* current = nullptr;
            if (!noMark) {
                if (menuValue->isTagMode()) {
                    current = menu->findItemByTag(value->getValue());
                    tagToOpen = value->getValue();
                } else {
                    current = menu->leafAt(value->getValue());
                }
            }
            int32_t tag = 0;
            int32_t leaf = -1;
            {
                const uoptionmenu_detail::TemporaryCheck check(current);
                leaf = menu->popup(screen, -1, &tag, tagToOpen);
            }
            if (leaf >= 0) {
                answer = menuValue->isTagMode() ? leaf : value->getMin() + leaf;
                uoptionmenu_detail::setInsideEdit(*value, menuValue->isTagMode() ? tag : answer);
            }
        }
        menuValue->menuClosed();
        return answer;
    }
    const std::vector<std::string> texts = uoptionmenu_detail::textsOfRange(*value);
    if (texts.empty())
        return -1;
    const int32_t minimum = value->getMin();
    const int32_t current = value->getValue();
    const auto menu = Orvantide::IPtr<UMenu>::adopt(
        new UMenu("", UMenuItem::kNoMnemonics | (menuFlag4 ? uoptionmenu_detail::kMenuItemFlag4 : 0u)));
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t v = static_cast<int32_t>(minimum + int64_t(i));
        UCommandMenuItem* item = menu->addNewItem(texts[i].c_str(), v);
        if (item && !noMark && v == current)
            item->setChecked(true);
    }
    const int32_t leaf = menu->popup(screen, -1, nullptr, UMenu::kNoTagToOpen);
    if (leaf < 0)
        return -1;
    const int32_t chosen = static_cast<int32_t>(minimum + int64_t(leaf));
    uoptionmenu_detail::setInsideEdit(*value, chosen);
    return chosen;
}

void UOptionMenu::installSwitchMenus()
{
    USwitchBase::setValueMenuHook(&uoptionmenu_detail::switchMenuHook);
}

// --- keys and the wheel

bool UOptionMenu::keyDown(const UKey& key)
{
    UValue* value = getValueObject();
    if (has(kFixedText) || !value->isEnabled() || key.modifiers != 0)
        return false;
    const int32_t now = value->getValue();
    int32_t next = now;
    switch (key.keyIndex) {
    case UKeyCode::kSpace:
        if (!m_focusOnOpen)
            return false;
        return onMouseDown({0, 0});
    case UKeyCode::kHome:
        next = value->getMin();
        break;
    case UKeyCode::kEnd:
        next = value->getMax();
        break;
    case UKeyCode::kUp:
    case UKeyCode::kPageUp:
    case UKeyCode::kPadSubtract:
        next = now > value->getMin() ? now - 1 : now;
        break;
    case UKeyCode::kDown:
    case UKeyCode::kPageDown:
    case UKeyCode::kPadAdd:
        next = now < value->getMax() ? now + 1 : now;
        break;
    default:
        return false;
    }
    if (next != now)
        value->setValueAndSend(next);
    return true;
}

void UOptionMenu::stepValue(bool down)
{
    UValue* value = getValueObject();
    if (down)
        value->decrement();
    else
        value->increment();
}

int32_t UOptionMenu::notify(FMessage& message)
{
    if (!message.hasName("Wheel"))
        return UTextDisplay::notify(message);
    if (message.getInt64Arg("Axis") == 2)
        return 1;
    UValue* value = getValueObject();
    if (!value->isEnabled() || has(kFixedText))
        return 1;
    const int64_t distance = message.getInt64Arg("Distance");
    if (distance == 0)
        return 1;
    bool down = distance > 0;
    if (value->getMode() == UValue::kModeNumericParameter)
        down = !down;
    const auto keepSelf = Orvantide::IPtr<CmObject>::share(this);
    const auto keepWindow = Orvantide::IPtr<CmObject>::share(getWindow());
    stepValue(down);
    Orvantide::String text;
    value->toString(text);
    // A separator is no choice: one more step passes it.
    if (text == uoptionmenu_detail::kSeparatorTitle)
        stepValue(down);
    return 1;
}

// --- layout

void UOptionMenu::updateBounds()
{
    if (has(kInvisible) || has(kButtonLook)) {
        setContent(URect(0, 0, getFrame().getWidth(), getFrame().getHeight()));
        return;
    }
    UTextDisplay::updateBounds();
    if (has(kNoArrow))
        return;
    URect bounds = getBounds();
    bounds.right = std::max(bounds.left, bounds.right - arrowWidth());
    setContent(bounds);
}

void UOptionMenu::sizeToFit(int32_t rightMargin, int32_t bottomMargin)
{
    (void)rightMargin;
    (void)bottomMargin;
    if (getTitle().empty() || has(kFixedText))
        return;
    updateBounds();
    const int32_t wanted = getLabelWidth() + getBounds().getWidth() + 6 + arrowWidth() + borderAllowance();
    const URect& frame = getFrame();
    if (wanted == frame.getWidth())
        return;
    URect fitted = frame;
    fitted.right = fitted.left + wanted;
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, fitted, isShown());
    else
        (void)setFrame(fitted, false);
}

void UOptionMenu::resizeSubviews(const URect& oldBounds)
{
    UTextDisplay::resizeSubviews(oldBounds);
    if (!(getBounds() == oldBounds)) {
        updateBounds();
        invalidate();
    }
}

// --- text and look

void UOptionMenu::getText(std::string& text) const
{
    if (!has(kFixedText)) {
        UTextDisplay::getText(text);
        return;
    }
    const UMenu* menu = getMenu();
    text = menu ? menu->getTitle() : getTitle();
}

UFont UOptionMenu::getDrawFont() const
{
    if (!has(kButtonLook) || (isHighlighted() && !has(kTransparentLook)))
        return UTextDisplay::getDrawFont();
    const UScheme& scheme = getScheme();
    const bool enabled = getValueObject()->isEnabled();
    const bool own = (getOwnLook() & kOwnFont) != 0;
    UFont font = own ? getOwnFont() : scheme.getFont(UScheme::findFontItem("label"));
    if (!enabled)
        font.setColor(uoptionmenu_detail::colorNamed(scheme, "labelcolorinactive"));
    else if (!own)
        font.setColor(uoptionmenu_detail::colorNamed(scheme, "labelcolor"));
    font.setTextMode(0);
    return font;
}

// --- drawing

bool UOptionMenu::updateRect(const URect& rect)
{
    if (has(kInvisible))
        return false;
    return UTextDisplay::updateRect(rect);
}

void UOptionMenu::drawArrowButton(UDrawPort& port, const URect& rect)
{
    const UScheme& scheme = getScheme();
    const bool enabled = getValueObject()->isEnabled();
    if (isLed()) {
        if (!has(kTransparentLook) && !has(kButtonLook)) {
            port.setFill(getBackgroundBrush());
            port.fillRect(uoptionmenu_detail::toPort(rect));
        }
        port.setPen(UPen(scheme.getNamedColorOrItem("datafieldledgadget", 13)));
    } else {
        getScheme().drawElement(port, uoptionmenu_detail::toPort(rect),
                                m_pressed ? UScheme::kElementFlatButton : UScheme::kElementRaisedPanel, nullptr);
        port.setPen(enabled ? UPen(0) : scheme.getPen(UScheme::findColorItem("labelcolorinactive")));
    }
    // A down-pointing glyph of three strokes around the centre.
    const int32_t cx = (rect.right - rect.left) / 2 + rect.left - 1;
    const int32_t cy = (rect.bottom - rect.top) / 2 + rect.top;
    const int32_t strokes[3][4] = {{-2, -1, 3, -1}, {-1, 0, 2, 0}, {0, 1, 1, 1}};
    for (const auto& s : strokes) {
        port.moveTo({cx + s[0], cy + s[1]});
        port.lineTo({cx + s[2], cy + s[3]});
    }
}

void UOptionMenu::draw(UDrawPort& port, const platform::Rect& update)
{
    if (has(kInvisible))
        return;
    UValue* value = getValueObject();
    const URect content(getWidth(), getHeight());
    if (has(kEmptyAtMinimum) && value->getValue() == value->getMin()) {
        if (!has(kTransparentLook)) {
            port.setFill(getBackgroundBrush());
            port.fillRect(uoptionmenu_detail::toPort(content));
        }
        return;
    }
    if (!has(kButtonLook)) {
        UTextDisplay::draw(port, update);
        return;
    }
    if (isHighlighted() && value->isEnabled()) {
        const int32_t side = isLed() ? 8 : 13;
        drawArrowButton(port, URect(content.right - side, content.top + 2, content.right - 1, content.bottom - 1));
    }
    URect text = content;
    text.left += 3;
    drawText(port, text);
}

void UOptionMenu::drawBefore(UDrawPort& port, const URect& rect)
{
    (void)rect;
    if (has(kInvisible) || (has(kNoArrow) && !isBordered() && getTitle().empty()))
        return;
    const UScheme& scheme = getScheme();
    const bool enabled = getValueObject()->isEnabled();
    if (has(kButtonLook)) {
        if (isHighlighted() && enabled) {
            const platform::Rect whole{0, 0, getFrame().getWidth(), getFrame().getHeight()};
            if (has(kTransparentLook))
                getScheme().drawThinFrame(port, whole, false);
            else
                getScheme().drawElement(port, whole, UScheme::kElementDataField, nullptr);
        }
        return;
    }
    const int32_t arrow = has(kNoArrow) ? 0 : arrowWidth();
    URect field = getBounds();
    field.right += arrow;
    if (isBordered()) {
        if (isLed()) {
            port.setPen(udraw::makePen(udraw::toPlatform(getDrawFont().getColor())));
            port.frameRect(uoptionmenu_detail::toPort(field));
        } else {
            field.inset(-std::max(0, uoptionmenu_detail::metricNamed(scheme, "datafieldborder")));
            if (has(kTransparentLook))
                getScheme().drawThinFrame(port, uoptionmenu_detail::toPort(field), false);
            else
                getScheme().drawElement(port, uoptionmenu_detail::toPort(field),
                                        enabled ? UScheme::kElementDataField : UScheme::kElementDialogField, nullptr);
        }
    }
    if (!has(kNoArrow) || (isBordered() && has(kTransparentLook))) {
        const URect& content = getBounds();
        drawArrowButton(port, URect(content.right, content.top, content.right + std::max(arrow, kLedArrowWidth),
                                    content.bottom));
    }
    drawLabel(port, field);
}

// --- hover

bool UOptionMenu::onMouseMove(platform::Point point)
{
    (void)point;
    return true;
}

bool UOptionMenu::updateCursor(platform::Point point)
{
    if (!has(kButtonLook)) {
        (void)UTextDisplay::updateCursor(point);
        return false;
    }
    setHighlight(true);
    return true;
}

bool UOptionMenu::onMouseLeave(platform::Point point)
{
    (void)point;
    if (has(kButtonLook))
        setHighlight(false);
    return true;
}
