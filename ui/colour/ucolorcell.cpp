#include "ui/colour/ucolorcell.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ucolorvalue.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/uframe.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UColorCell)
CM_CLASS_WITHOUT_RECORD(UColorCellArray)
CM_REGISTER_CLASS(UColorSelector, 0)

namespace ucolorcell_detail {

platform::Rect asPlatform(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

bool colorCellInitialise()
{
    (void)registerColorCellClass();
    if (UIWizard* wizard = UIWizard::instance()) {
        if (USkinDescription* skin = wizard->getDescription())
            dialogBackColor() = skin->getColor("dialogback", dialogBackColor());
        else if (UIDescription* document = wizard->findDocument())
            (void)document->getColor("dialogback", dialogBackColor());
    }
    return true;
}

const FInitializer s_colorCellInitializer(&colorCellInitialise, "UColorCell");

// A word counts when no letter touches it on either side.
bool hasWord(const char* text, const char* word)
{
    const size_t length = std::strlen(word);
    for (const char* at = text; (at = std::strstr(at, word)) != nullptr; ++at) {
        const bool before = at > text && std::isalpha(static_cast<unsigned char>(at[-1]));
        const bool after = std::isalpha(static_cast<unsigned char>(at[length]));
        if (!before && !after)
            return true;
    }
    return false;
}

UView* makeColorCellFromDescription(const URect& frame, const UIDescriptionNode& node, IController* controller)
{
    // An absurd radius from a hand-edited file is kept to what a cell can show.
    const long radius = std::clamp(std::strtol(node.getAttribute("radius").c_str(), nullptr, 10), 0L, 1L << 16);
    return createColorCellControl(frame, node.getAttribute("name").c_str(), node.getAttribute("style").c_str(),
                                  int32_t(radius), controller);
}

} // namespace ucolorcell_detail

bool registerColorCellClass()
{
    registerDescriptionView("colorcell", &ucolorcell_detail::makeColorCellFromDescription);
    return true;
}


UColor& dialogBackColor()
{
    static UColor s_color = UColor::UColorWithRGB(0xd4d0c8);
    return s_color;
}

// ---- UColorCell

UColorCell::UColorCell(const URect& frame, UValue* value, uint32_t style, int32_t radius)
    : UControl(frame, nullptr, value), m_style(style), m_radius(radius)
{
}

UColorCell::UColorCell(const URect& frame, const UColor* color, uint32_t style, int32_t radius)
    : UControl(frame, nullptr, Orvantide::IPtr<UValue>::adopt(new UColorValue).get()), m_style(style), m_radius(radius)
{
    if (color)
        setColor(*color);
}

UColorCell* UColorCell::UColorCellWithValue(const URect& frame, UValue* value, uint32_t style, int32_t radius)
{
    return new UColorCell(frame, value, style, radius);
}

UColorCell::UColorCell(const UColorCell& other)
    : UControl(other), m_selected(other.m_selected), m_style(other.m_style), m_radius(other.m_radius)
{
}

void UColorCell::setColor(const UColor& color)
{
    if (auto* value = castTo<UColorValue>(getValueObject()))
        value->setColor(color);
}

const UColor& UColorCell::getColor() const
{
    static UColor s_color;
    if (auto* value = castTo<UColorValue>(getValueObject()))
        value->getColor(s_color);
    else
        s_color = UColor::UColorFromTable(0);
    return s_color;
}

void UColorCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    invalidate();
}

void UColorCell::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    auto table = [](int32_t entry) { return udraw::toPlatform(UColor::UColorFromTable(entry)); };
    URect r = getSizeRect();
    if (m_style & kSelection) {
        port.fillRect(ucolorcell_detail::asPlatform(r), udraw::toPlatform(dialogBackColor()));
        if (m_selected)
            port.frameRect(ucolorcell_detail::asPlatform(r), table(0));
        r.inset(1);
    }
    if (m_style & kBorder) {
        port.fillRect(platform::Rect{r.left, r.top, r.getWidth(), 1}, table(9));
        port.fillRect(platform::Rect{r.left, r.top, 1, r.getHeight()}, table(9));
        port.fillRect(platform::Rect{r.left, r.bottom - 1, r.getWidth(), 1}, table(1));
        port.fillRect(platform::Rect{r.right - 1, r.top, 1, r.getHeight()}, table(1));
        r.inset(1);
        port.fillRect(platform::Rect{r.left, r.top, r.getWidth(), 1}, table(11));
        port.fillRect(platform::Rect{r.left, r.top, 1, r.getHeight()}, table(11));
        port.fillRect(platform::Rect{r.left, r.bottom - 1, r.getWidth(), 1}, table(5));
        port.fillRect(platform::Rect{r.right - 1, r.top, 1, r.getHeight()}, table(5));
        r.inset(1);
    } else if (m_radius == 0) {
        port.fillRect(ucolorcell_detail::asPlatform(r), table(6));
    }
    if (m_style & kOutline) {
        port.frameRect(ucolorcell_detail::asPlatform(r), table(0));
        r.inset(1);
    }
    if ((m_style & kSelection) && !(m_style & kBorder))
        r.inset(1);
    if (r.isEmpty())
        return;
    const UColor color = getColor();
    if (m_radius != 0) {
        port.setFill(UBrush(color));
        port.setPen(UPen(color));
        port.frameRoundRect(ucolorcell_detail::asPlatform(r), m_radius);
        port.fillEllipse(ucolorcell_detail::asPlatform(r));
    } else {
        port.fillRect(ucolorcell_detail::asPlatform(r), udraw::toPlatform(color));
    }
}

bool UColorCell::onMouseDown(platform::Point point)
{
    (void)point;
    if (m_style & kClickThrough)
        return false;
    CmObject* target = getValueObject()->getTarget();
    if (!target)
        return true;
    FMessage message("ColorCell Selected");
    message.setObjectArg("ColorCell", this);
    Orvantide::Point where{0, getBounds().getHeight()};
    localToScreen(where);
    auto position = Orvantide::IPtr<CmObject>::adopt(new UPoint(where.x, where.y));
    message.setObjectArg("where", position.get());
    if (m_style & kDoubleClick)
        message.setInt64Arg("Dbl Click", UView::host() && UView::host()->isDoubleClick() ? 1 : 0);
    target->notify(message);
    return true;
}

int32_t UColorCell::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return -1;
    return UControl::notify(message);
}

uint32_t UColorCell::parseStyle(const char* style)
{
    static const struct {
        const char* word;
        uint32_t bit;
    } kWords[] = {{"offscreen", kOffscreen},     {"border", kBorder},          {"outline", kOutline},
                  {"selection", kSelection},     {"click", kClick},            {"dblclick", kDoubleClick},
                  {"clickthrough", kClickThrough}};
    uint32_t bits = 0;
    if (!style)
        return bits;
    for (const auto& w : kWords) {
        if (ucolorcell_detail::hasWord(style, w.word))
            bits |= w.bit;
    }
    return bits;
}

UColorCell* createColorCellControl(const URect& frame, const char* name, const char* style, int32_t radius,
                                   IController* controller)
{
    Orvantide::IPtr<UValue> value;
    if (style && std::strstr(style, "schemelookup")) {
        UColor color;
        if (!name || !UScheme::currentScheme().findSkinColor(name, color))
            return nullptr;
        auto made = Orvantide::IPtr<UValue>::adopt(new UColorValue);
        static_cast<UColorValue*>(made.get())->setColor(color);
        value = made;
    } else {
        UValue* found = controller && name ? controller->findValue(name) : nullptr;
        if (!found || !found->isA(UColorValue::kClassName))
            return nullptr;
        value = Orvantide::IPtr<UValue>::share(found);
    }
    return UColorCell::UColorCellWithValue(frame, value.get(), UColorCell::parseStyle(style), radius);
}

// ---- UColorCellArray

UColorCellArray::UColorCellArray(const URect& frame, UValue* indexValue) : UControl(frame, nullptr, indexValue)
{
    m_cellWidth = frame.getWidth() * 2 / kEntries;
    const int32_t half = frame.getHeight() / 2;
    URect slot(0, 0, m_cellWidth, half);
    for (int32_t i = 0; i < kEntries; ++i) {
        auto holder = Orvantide::IPtr<UFrame>::adopt(new UFrame(slot, 3));
        const UColor color = UColor::UColorFromTable(i);
        auto cell = Orvantide::IPtr<UColorCell>::adopt(
            new UColorCell(URect(0, 0, m_cellWidth - 5, half - 5), &color, 0, 0));
        holder->addSubview(cell.get());
        addSubview(holder.get());
        slot.offset(m_cellWidth, 0);
        if (i == kUpperRow - 1)
            slot = URect(0, half, m_cellWidth, half + half);
    }
}

int32_t UColorCellArray::entryAt(platform::Point point) const
{
    if (m_cellWidth <= 0)
        return 0;
    const bool lower = point.y > getFrame().getHeight() / 2;
    const int32_t column = std::max(point.x, 0) / m_cellWidth;
    return lower ? kUpperRow + std::min(column, kEntries - kUpperRow - 1) : std::min(column, kUpperRow - 1);
}

bool UColorCellArray::onMouseDown(platform::Point point)
{
    UValue* value = getValueObject();
    value->setValue(entryAt(point));
    value->sendChange();
    return true;
}

// ---- UColorSelector

UColorSelector::UColorSelector(int32_t useSystemDialog) : m_color(UColor::UColorFromTable(0)), m_useSystemDialog(useSystemDialog) {}

UColorSelector::UColorSelector(const UColorSelector& other)
    : CmObject(other), m_color(other.m_color), m_useSystemDialog(other.m_useSystemDialog)
{
}

UColorSelector* UColorSelector::UColorSelectorWithColor(const UColor* color, int32_t useSystemDialog)
{
    auto* selector = new UColorSelector(useSystemDialog);
    selector->setColor(color);
    return selector;
}

void UColorSelector::setColor(const UColor* color)
{
    if (color)
        m_color = *color;
    changed(1);
}
