#include "ui/draw/uoverlaydrawing.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"

CM_CLASS_WITHOUT_RECORD(UOverlayDrawing)

namespace {

constexpr int32_t kOverlayDestroyedMessage = 2;

} // namespace

Orvantide::IPtr<UDrawPort> UOverlayDrawing::newDrawPort(UOverlayView* view)
{
    return view ? view->newDrawPort() : nullptr;
}

UOverlayDrawing::~UOverlayDrawing()
{
    setTarget(nullptr);
}

void UOverlayDrawing::setTarget(UOverlayTarget* target)
{
    if (target == m_target)
        return;
    if (m_target) {
        m_target->removeDependent(this);
        m_target->releaseReference();
    }
    m_target = target;
    if (m_target) {
        m_target->addReference();
        m_target->addDependent(this);
    }
}

void UOverlayDrawing::update(CmObject* sender, int32_t message)
{
    // The target is going: forget it without touching it again.
    if (message == kOverlayDestroyedMessage && sender && sender == m_target)
        m_target = nullptr;
}

void UOverlayDrawing::drawFrame(UDrawPort& port, const platform::Rect& rect)
{
    if (m_kind == 0)
        port.frameRect(rect);
    else
        port.invertRect(rect);
    addArea(port, rect);
}

void UOverlayDrawing::drawShadedRect(UDrawPort& port, const platform::Rect& rect)
{
    if (m_kind != 0) {
        port.invertRect(rect);
        addArea(port, rect);
        return;
    }
    const platform::Rect wider{rect.x - 1, rect.y, rect.width + 2, rect.height};
    port.setFillColorIndex(1);
    UBrush brush = port.getFill();
    brush.alpha = 0.8f;
    port.setFill(brush);
    port.fillRect(wider);
    port.setFillColorIndex(0);
    brush = port.getFill();
    brush.alpha = 0.7f;
    port.setFill(brush);
    port.fillRect(rect);
    addArea(port, wider);
}

void UOverlayDrawing::drawLabel(UDrawPort& port, std::string_view text, platform::Point point)
{
    port.setFont(m_labelFont);
    platform::Rect bounds;
    port.getStringBounds(text, bounds);
    const platform::Rect box{point.x + 15, point.y + bounds.height + 2, bounds.width + 10, bounds.height};
    port.setFillColorIndex(1);
    port.fillRect(box);
    port.setPenColorIndex(0);
    port.frameRect(box);
    port.drawStringInRect(text, box, 0, 0);
    addArea(port, box);
}

void UOverlayDrawing::addArea(UDrawPort& port, const platform::Rect& rect)
{
    const platform::Rect added = m_kind == 0 ? port.getTransform().map(rect) : rect;
    m_area = m_area.isEmpty() ? added : m_area.united(added);
}

void UOverlayDrawing::erase(UOverlayView* view, bool immediate)
{
    if (m_area.isEmpty())
        return;
    const platform::Rect area = m_area;
    m_area = {};
    if (!view)
        return;
    switch (m_kind) {
    case 0: {
        if (!m_target)
            return;
        const Orvantide::IPtr<UDrawPort> port = view->newDrawPort();
        if (port)
            m_target->redrawOverlayArea(*port, port->getTransform().inverse(area));
        return;
    }
    case 1:
        view->invalidRect(area);
        if (immediate)
            view->paintWindowNow();
        return;
    case 2:
        if (immediate)
            view->redrawNow(area);
        else
            view->invalidRect(area);
        return;
    case 3: {
        if (const Orvantide::IPtr<UDrawPort> port = view->newDrawPort())
            port->invertRect(area);
        return;
    }
    default:
        return;
    }
}
