#include "ui/colour/ucolorselectordialog.h"

#include <algorithm>

#include "foundation/graphics/upoint.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/ucolorvalue.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/control/uslider.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextedit.h"
#include "ui/control/uvaluebox.h"
#include "ui/view/uframe.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UColorSelectorDialog)

namespace ucolorselector_detail {

constexpr const char* kDefaultsSet = "UColorSelector";
constexpr const char* kLocation = "Window Location";

UPoint storedLocation()
{
    if (auto* point = castTo<UPoint>(FDefaultPool::global().getObject(kDefaultsSet, kLocation, UPoint::kClassName, 0)))
        return *point;
    return UPoint(300, 300);
}

void storeLocation(const UPoint& where)
{
    FDefaultPool::global().setObject(kDefaultsSet, kLocation,
                                     Orvantide::IPtr<CmObject>::adopt(new UPoint(where.x, where.y)), 0);
}

bool initColorSelectorDefaults()
{
    if (!FDefaultPool::global().getObject(kDefaultsSet, kLocation, UPoint::kClassName, 0))
        storeLocation(UPoint(300, 300));
    return true;
}

const FInitializer s_colorSelectorInitializer(&initColorSelectorDefaults, "UColorSelector");

int32_t to8(uint16_t channel) { return std::min((int32_t(channel) + 128) / 256, 255); }
int32_t largest(const UColor& c) { return std::max({c.red, c.green, c.blue}); }
UColor whiteWhenBlack(const UColor& c) { return c.getRGB() == 0 ? UColor::UColorFromTable(1) : c; }

UValue* makeValue(UValue* value, CmObject* target, int32_t tag)
{
    value->setTarget(target, tag, false);
    return value;
}

} // namespace ucolorselector_detail


UColorSelectorDialog::UColorSelectorDialog(const platform::Rect& frame, UColorSelector* selector)
    : UModalDialog(frame, 0xd2, "Color Selector"), m_selector(selector), m_hueBase(UColor::UColorFromTable(1))
{
    const UColor current = selector ? selector->getColor() : UColor::UColorFromTable(0);
    m_brightnessValue = ucolorselector_detail::makeValue(new UIntValue(0, 255), this, kTagValueBox);
    m_redValue = ucolorselector_detail::makeValue(new UIntValue(0, 255), this, kTagChannel);
    m_greenValue = ucolorselector_detail::makeValue(new UIntValue(0, 255), this, kTagChannel);
    m_blueValue = ucolorselector_detail::makeValue(new UIntValue(0, 255), this, kTagChannel);
    m_indexValue = ucolorselector_detail::makeValue(new UIntValue(0, UColorCellArray::kEntries - 1), this, kTagPalette);
    m_textValue = ucolorselector_detail::makeValue(new UColorValue, this, kTagText);
    static_cast<UColorValue*>(m_textValue)->setColor(current);

    const UScheme& scheme = getScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t row = std::max(scheme.getMetric(3), 16);
    const int32_t buttonHeight = std::max(scheme.getMetric(1), 20);
    const int32_t buttonWidth = std::max(scheme.getMetric(2), 60);
    const int32_t width = frame.width;
    const int32_t height = frame.height;
    auto area = Orvantide::IPtr<UFrame>::adopt(
        new UFrame(URect(m, m, width - m, height - buttonHeight - 2 * m), 3));
    const int32_t inner = area->getFrame().getWidth();
    int32_t y = 0;
    auto add = [&area](UView* view) {
        area->addSubview(view);
        view->release();
    };
    add(new ULabel(URect(0, y, inner, y + row), "Standard Colors", 1));
    y += row;
    m_palette = new UColorCellArray(URect(0, y, inner, y + 2 * row), m_indexValue);
    add(m_palette);
    y += 2 * row + m;
    struct Row {
        const char* title;
        UValue* value;
    };
    const Row rows[] = {{"Value", m_brightnessValue}, {"Red", m_redValue}, {"Green", m_greenValue}, {"Blue", m_blueValue}};
    for (const Row& r : rows) {
        add(new ULabel(URect(0, y, 50, y + row), r.title, 1));
        if (r.value == m_brightnessValue) {
            m_valueBox = new UValueBox(URect(55, y, 110, y + row), 0, r.value, nullptr);
            add(m_valueBox);
            m_valueSlider = new USlider(URect(110, y, inner - m, y + row), 0, 0, 0, 255);
            m_valueSlider->setTarget(this, kTagValueSlider);
            add(m_valueSlider);
        } else {
            add(new UValueBox(URect(55, y, 110, y + row), 0, r.value, nullptr));
            add(new USlider(URect(110, y, inner - m, y + row), 0, r.value));
        }
        y += row + m;
    }
    auto previewFrame = Orvantide::IPtr<UFrame>::adopt(new UFrame(URect(inner / 2 - 50, y, inner / 2 + 50, y + 50), 3));
    m_preview = new UColorCell(URect(3, 3, 97, 47), &current, 0, 0);
    previewFrame->addSubview(m_preview);
    m_preview->release();
    area->addSubview(previewFrame.get());
    const int32_t areaHeight = area->getFrame().getHeight();
    add(new UTextEdit(URect(inner - buttonWidth, areaHeight - buttonHeight, inner, areaHeight), 0, m_textValue, nullptr));
    addSubview(area.get());

    const int32_t buttonTop = height - m - buttonHeight;
    int32_t x = width - m - 3 * buttonWidth - 2 * m;
    for (auto [tag, title] : {std::pair{kTagApply, "Apply"}, std::pair{kTagOk, "OK"}, std::pair{kTagCancel, "Cancel"}}) {
        auto value = Orvantide::IPtr<UValue>::adopt(ucolorselector_detail::makeValue(new UIntValue(0, 1), this, tag));
        auto* button = new UTextButton(URect(x, buttonTop, x + buttonWidth, buttonTop + buttonHeight), 0, value.get(), title);
        addSubview(button);
        if (tag == kTagOk)
            setDefaultControl(button);
        button->release();
        x += buttonWidth + m;
    }

    m_brightnessValue->setValue(ucolorselector_detail::to8(uint16_t(ucolorselector_detail::largest(current))));
    m_valueSlider->setValue(m_brightnessValue->getValue());
    m_redValue->setValue(ucolorselector_detail::to8(current.red));
    m_greenValue->setValue(ucolorselector_detail::to8(current.green));
    m_blueValue->setValue(ucolorselector_detail::to8(current.blue));
}

UColorSelectorDialog::~UColorSelectorDialog()
{
    for (UValue* value : {m_brightnessValue, m_redValue, m_greenValue, m_blueValue, m_indexValue, m_textValue})
        value->release();
}

UColor UColorSelectorDialog::channelsColor() const
{
    return UColor::UColorWithChannels(uint16_t(m_redValue->getValue() << 8), uint16_t(m_greenValue->getValue() << 8),
                                      uint16_t(m_blueValue->getValue() << 8));
}

void UColorSelectorDialog::showColor(const UColor& color, bool updateText)
{
    m_preview->setColor(color);
    if (updateText)
        static_cast<UColorValue*>(m_textValue)->setColor(color);
}

void UColorSelectorDialog::storeIntoSelector()
{
    if (m_selector) {
        const UColor color = channelsColor();
        m_selector->setColor(&color);
    }
}

void UColorSelectorDialog::pressButton(int32_t tag)
{
    switch (tag) {
    case kTagOk:
        storeIntoSelector();
        performClose();
        break;
    case kTagApply:
        storeIntoSelector();
        break;
    case kTagCancel:
        performClose();
        break;
    default:
        break;
    }
}

void UColorSelectorDialog::performClose()
{
    m_closed = true;
    const URect& frame = getFrame();
    ucolorselector_detail::storeLocation(UPoint(frame.left, frame.top));
    UModalDialog::performClose();
}

void UColorSelectorDialog::update(CmObject* sender, int32_t message)
{
    auto* value = sender && sender->isA("UValue") ? static_cast<UValue*>(sender) : nullptr;
    if (!value) {
        UModalDialog::update(sender, message);
        return;
    }
    const int32_t tag = value->getTag();
    switch (tag) {
    case kTagOk:
    case kTagApply:
    case kTagCancel:
        // A button's value goes back to 0 when released: act on the press alone.
        if (value->getValue() > 0)
            pressButton(tag);
        break;
    case kTagPalette: {
        const UColor color = UColor::UColorFromTable(m_indexValue->getValue());
        m_brightnessValue->setValue(ucolorselector_detail::largest(color) / 256);
        m_valueSlider->setValue(m_brightnessValue->getValue());
        m_redValue->setValue(ucolorselector_detail::to8(color.red));
        m_greenValue->setValue(ucolorselector_detail::to8(color.green));
        m_blueValue->setValue(ucolorselector_detail::to8(color.blue));
        showColor(color, true);
        m_hueBase = ucolorselector_detail::whiteWhenBlack(color);
        break;
    }
    case kTagValueSlider:
    case kTagValueBox: {
        if (tag == kTagValueBox)
            m_valueSlider->setValue(m_brightnessValue->getValue());
        else
            m_brightnessValue->setValue(m_valueSlider->getValue());
        const int32_t v = m_brightnessValue->getValue();
        const int32_t top = ucolorselector_detail::largest(m_hueBase);
        auto scaled = [v, top](uint16_t channel) { return top == 0 ? 0 : (int32_t(channel) * v + top / 2) / top; };
        m_guard = true;
        m_redValue->setValue(scaled(m_hueBase.red));
        m_greenValue->setValue(scaled(m_hueBase.green));
        m_blueValue->setValue(scaled(m_hueBase.blue));
        showColor(channelsColor(), true);
        m_guard = false;
        break;
    }
    case kTagChannel: {
        const UColor color = channelsColor();
        showColor(color, true);
        if (!m_guard) {
            m_hueBase = ucolorselector_detail::whiteWhenBlack(color);
            m_brightnessValue->setValue(ucolorselector_detail::to8(uint16_t(ucolorselector_detail::largest(color))));
            m_valueSlider->setValue(m_brightnessValue->getValue());
        }
        break;
    }
    case kTagText: {
        UColor color;
        static_cast<UColorValue*>(m_textValue)->getColor(color);
        m_brightnessValue->setValue(ucolorselector_detail::largest(color) / 256);
        m_valueSlider->setValue(m_brightnessValue->getValue());
        m_redValue->setValue(ucolorselector_detail::to8(color.red));
        m_greenValue->setValue(ucolorselector_detail::to8(color.green));
        m_blueValue->setValue(ucolorselector_detail::to8(color.blue));
        showColor(color, false);
        m_hueBase = ucolorselector_detail::whiteWhenBlack(color);
        break;
    }
    default:
        break;
    }
}

bool UColorSelector::select()
{
    // No system colour dialog exists here: the flag is kept but the own dialog serves.
    return runDialog();
}

bool UColorSelector::runDialog()
{
    const UPoint where = ucolorselector_detail::storedLocation();
    auto dialog = Orvantide::IPtr<UColorSelectorDialog>::adopt(
        new UColorSelectorDialog(platform::Rect{where.x, where.y, 400, 310}, this));
    dialog->moveTo(platform::Point{where.x, where.y});
    dialog->runModal();
    return true;
}
