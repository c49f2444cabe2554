#include "ui/control/uscrolldisplay.h"

#include <algorithm>
#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "ui/control/ubitmaptextdisplay.h"
#include "ui/control/ucontrolsupport.h"
#include "ui/control/uscrollview.h"
#include "ui/control/utextdisplay.h"
#include "ui/draw/ubitmapfont.h"
#include "ui/draw/udrawdevice.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UScrollDisplayDef, 0)
CM_REGISTER_CLASS(UBitmapScrollDisplayDef, 0)
CM_REGISTER_CLASS(UScrollDisplay, 0)

namespace uscrolldisplay_detail {

// The plain running text: transparent, untitled, never shortened.
class UScrollTextDisplay : public UTextDisplay {
public:
    UScrollTextDisplay(const URect& frame, UValue* value) : UTextDisplay(frame, kTransparentLook, value, nullptr) {}

    void drawText(UDrawDevice& port, const URect& rect) override
    {
        std::string text;
        getText(text);
        if ((getValueObject()->isEnabled() || !(getDisplayFlags() & kNoTextWhenDisabled)) && !getSuffix().empty())
            text += " " + getSuffix();
        port.setFill(getBackgroundBrush());
        UFont font = getDrawFont();
        font.setTextMode(0);
        port.setFont(font);
        const int32_t margin = (getAlignment() & 1) ? 3 : 1;
        port.drawStringInRect(text, {rect.left, rect.top, rect.getWidth(), rect.getHeight()}, getAlignment(), margin);
    }
};

} // namespace uscrolldisplay_detail

// ---------------------------------------------------------------------------------------------

UView* UScrollDisplayDef::createDisplay(const URect& frame, UValue* value)
{
    return new uscrolldisplay_detail::UScrollTextDisplay(frame, value);
}

int32_t UScrollDisplayDef::measureDisplay(UView* view)
{
    if (!view || !view->isA("UTextDisplay"))
        return 0;
    auto* display = static_cast<UTextDisplay*>(view);
    std::string text;
    display->getText(text);
    return measureControlText(display->getDrawFont(), text);
}

UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(UBitmapFont* font) : m_font(font)
{
    if (m_font)
        m_font->addReference();
}

UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other)
    : UScrollDisplayDef(other), m_font(other.m_font)
{
    if (m_font)
        m_font->addReference();
}

UBitmapScrollDisplayDef::~UBitmapScrollDisplayDef()
{
    if (m_font)
        m_font->releaseReference();
}

UView* UBitmapScrollDisplayDef::createDisplay(const URect& frame, UValue* value)
{
    return new UBitmapTextDisplay(frame, 0, value, m_font, nullptr, -1);
}

int32_t UBitmapScrollDisplayDef::measureDisplay(UView* view)
{
    if (!view || !view->isA("UBitmapTextDisplay"))
        return 0;
    auto* display = static_cast<UBitmapTextDisplay*>(view);
    std::string text;
    display->getText(text);
    return display->getBitmapFont() ? display->getBitmapFont()->getTextWidth(text) : 0;
}

// ---------------------------------------------------------------------------------------------

UScrollDisplay::UScrollDisplay() = default;

UScrollDisplay::UScrollDisplay(const URect& frame, UValue* value, uint64_t scrollOptions,
                               UScrollDisplayDef* definition, UValue* speedValue, const char* title)
    : UControl(frame, title, value ? value : Orvantide::IPtr<UValue>::adopt(new UStringValue).get()),
      m_definition(definition ? definition : new UScrollDisplayDef)
{
    if (speedValue) {
        m_speedValue = speedValue;
        m_speedValue->addReference();
    } else {
        m_speedValue = new UIntValue(0, 1);
    }
    m_speedValue->addDependent(this);
    build(scrollOptions);
    layout();
    setRunning(true);
    if (fastMode())
        enterFast();
}

UScrollDisplay::UScrollDisplay(const UScrollDisplay& other)
    : UControl(other), m_gap(other.m_gap), m_step(other.m_step), m_interval(other.m_interval),
      m_definition(other.m_definition ? static_cast<UScrollDisplayDef*>(other.m_definition->clone())
                                      : new UScrollDisplayDef)
{
    m_speedValue = other.m_speedValue ? other.m_speedValue : new UIntValue(0, 1);
    if (other.m_speedValue)
        m_speedValue->addReference();
    m_speedValue->addDependent(this);
    // The copy's views are its own; the subviews the view copy took are replaced.
    removeAllViews();
    build(other.m_scrollView ? other.m_scrollView->getOptions() & ~uint64_t(0x880) : 0);
    layout();
    setPosition(other.getPosition());
    setRunning(other.m_running);
}

UScrollDisplay::~UScrollDisplay()
{
    m_running = false;
    killTimer();
    if (m_speedValue) {
        m_speedValue->removeDependent(this);
        m_speedValue->releaseReference();
    }
    if (m_positionValue)
        m_positionValue->releaseReference();
    if (m_definition)
        m_definition->releaseReference();
}

void UScrollDisplay::build(uint64_t scrollOptions)
{
    const URect content(0, 0, getFrame().getWidth(), getFrame().getHeight());
    m_first = m_definition->createDisplay(content, getValueObject());
    m_second = m_definition->createDisplay(content, getValueObject());
    m_container = new UView(content, "");
    (void)m_container->addView(m_first);
    (void)m_container->addView(m_second);
    m_positionValue = new UIntValue(0, 0x7fffffff);
    m_scrollView = new UScrollView(content, scrollOptions | 0x880, m_container, 16);
    m_scrollView->setHorizontalValue(m_positionValue);
    (void)addView(m_scrollView);
}

void UScrollDisplay::layout()
{
    if (!m_first || !m_second)
        return;
    const int32_t height = getHeight();
    const int32_t textWidth = m_definition->measureDisplay(m_first);
    (void)m_first->setFrame(URect(0, 0, textWidth, height), true);
    const int32_t x2 = std::max(textWidth + m_gap, getWidth());
    (void)m_second->setFrame(URect(x2, 0, x2 + textWidth, height), true);
    (void)m_container->setFrame(URect(0, 0, x2 + textWidth, height), true);
    m_positionValue->setMax(x2 + textWidth);
}

int32_t UScrollDisplay::wrapPosition(int32_t position, int32_t pressX, int32_t mouseX, int32_t period)
{
    if (period <= 0)
        return 0;
    const int64_t moved = int64_t(position) + pressX - mouseX;
    const int64_t wrapped = ((moved % period) + period) % period;
    return static_cast<int32_t>(wrapped);
}

int32_t UScrollDisplay::getPosition() const
{
    return m_positionValue ? m_positionValue->getValue() : 0;
}

void UScrollDisplay::setPosition(int32_t position)
{
    if (m_positionValue)
        m_positionValue->setValue(position);
}

bool UScrollDisplay::fastMode() const
{
    return m_speedValue && m_speedValue->getValue() == 1;
}

void UScrollDisplay::killTimer()
{
    if (!m_timer)
        return;
    UTimer* timer = m_timer;
    m_timer = nullptr;
    if (UController* controller = UController::instance())
        controller->removeTimer(timer);
}

void UScrollDisplay::startTimer()
{
    if (UController* controller = UController::instance())
        m_timer = controller->addTimer(this, 0, std::max(fastMode() ? m_interval / 10 : m_interval, 1));
}

void UScrollDisplay::setRunning(bool running)
{
    m_running = running;
    killTimer();
    if (running)
        startTimer();
}

void UScrollDisplay::setSpeed(int32_t speed)
{
    if (!m_speedValue || m_speedValue->getValue() == speed)
        return;
    m_speedValue->setValue(speed);
    if (m_timer) {
        killTimer();
        startTimer();
    }
}

void UScrollDisplay::setStep(int32_t step)
{
    m_step = std::max(step, 1);
}

void UScrollDisplay::setGap(int32_t gap)
{
    m_gap = std::max(gap, 0);
    layout();
}

void UScrollDisplay::setInterval(int32_t interval)
{
    m_interval = std::max(interval, 1);
    if (m_timer) {
        killTimer();
        startTimer();
    }
}

void UScrollDisplay::setFont(const UFont& font)
{
    for (UView* view : {m_first, m_second})
        if (view && view->isA("UTextDisplay"))
            static_cast<UTextDisplay*>(view)->setFont(font);
    layout();
}

void UScrollDisplay::setBackground(const UBrush& brush)
{
    if (m_scrollView && m_scrollView->getClipView())
        m_scrollView->getClipView()->setBackground(brush);
    for (UView* view : {m_first, m_second})
        if (view && view->isA("UTextDisplay"))
            static_cast<UTextDisplay*>(view)->setBrush(brush);
}

void UScrollDisplay::enterFast()
{
    // The copy enters at the right edge.
    setPosition(std::max(0, m_gap + (m_first ? m_first->getFrame().getWidth() : 0) - getWidth()));
    setRunning(true);
}

void UScrollDisplay::update(CmObject* sender, int32_t message)
{
    if (message == 1 && sender && sender == getValueObject()) {
        layout();
        setPosition(0);
        setRunning(true);
    } else if (message == 1 && sender && sender == m_speedValue) {
        if (fastMode())
            enterFast();
        else
            setRunning(true);
    }
    UControl::update(sender, message);
}

int32_t UScrollDisplay::notify(FMessage& message)
{
    if (!message.hasName("Timer"))
        return 0;
    const int32_t step = m_step + (fastMode() ? 2 * m_step : 0);
    const int32_t next = getPosition() + step;
    if (m_second && next < m_second->getFrame().left) {
        setPosition(next);
    } else {
        setPosition(0);
        if (fastMode()) {
            m_running = false;
            killTimer();
        }
    }
    return 1;
}

bool UScrollDisplay::onMouseDown(platform::Point point)
{
    UController* controller = UController::instance();
    if (controller && controller->isDragStart()) {
        dragLoop(point);
        return true;
    }
    setRunning(!m_running);
    return true;
}

void UScrollDisplay::dragLoop(platform::Point press)
{
    if (!m_positionValue)
        return;
    const bool wasRunning = m_running;
    m_running = false;
    killTimer();
    const int32_t start = getPosition();
    const int32_t period = m_second ? m_second->getFrame().left : 0;
    m_positionValue->beginEdit();
    while (getMouseButtons() != 0) {
        Orvantide::Point mouse;
        getMousePosition(mouse);
        const int32_t position = wrapPosition(start, press.x, mouse.x, period);
        if (position != getPosition())
            setPosition(position);
        if (!trackingStep())
            break;
    }
    m_positionValue->endEdit();
    setRunning(wasRunning);
}
