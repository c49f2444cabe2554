#include "ui/composite/ucustomview.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/message/fmessage.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/menu/umenu.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomView, 0)

UCustomView::UCustomView(UCustomViewSettings* settings, IController* controller, const URect& frame)
    : UView(frame, nullptr), m_layouter(0), m_settings(settings)
{
    if (!m_settings)
        return;
    m_layouter.setOptions((m_settings->getFlags() & UCustomViewSettings::kColumnLayout) ? 0x102 : 0x101);
    m_settings->attachView(this, controller, &m_layouter);
    setCompositeFlag((m_settings->getFlags() & UCustomViewSettings::kNoViewFlag) == 0);
    m_state |= kAttached;
}

UCustomView::~UCustomView()
{
    if (!m_settings)
        return;
    m_settings->saveSetup();
    m_settings->attachView(nullptr, m_settings->getDelegate(), nullptr);
    (void)m_settings->releaseReference();
}

void UCustomView::replaceSettings(UCustomViewSettings* settings)
{
    if (m_settings == settings)
        return;
    UCustomViewSettings* old = m_settings;
    m_settings = settings;
    if (old)
        (void)old->releaseReference();
    if (m_settings)
        m_layouter.setOptions((m_settings->getFlags() & UCustomViewSettings::kColumnLayout) ? 0x102 : 0x101);
}

int32_t UCustomView::notify(FMessage& message)
{
    if (message.hasName("UExpandViewAware"))
        return 1;
    if (message.hasName("ContextMenu")) {
        auto* contextMenu = castTo<UContextMenu>(message.getObjectArg("ContextMenu"));
        const uint16_t flags = m_settings ? m_settings->getFlags() : 0;
        if (!contextMenu || !contextMenu->getMenu() || !(flags & UCustomViewSettings::kNoViewFlag) ||
            (flags & UCustomViewSettings::kNoMenu))
            return 0;
        UMenu* menu = m_settings->buildContextMenu();
        if (!contextMenu->getMenu()->addItem(menu))
            (void)menu->releaseReference();
        return 2;
    }
    return UView::notify(message);
}

bool UCustomView::onMouseDown(platform::Point point)
{
    UViewHost* host = UView::host();
    const bool secondary = host && (host->lastButtons() & 4) != 0;
    const bool altCtrl = host && (host->modifiers() & 6) == 6;
    if (!m_settings || (m_settings->getFlags() & UCustomViewSettings::kNoViewFlag) || !secondary || altCtrl)
        return UView::onMouseDown(point);
    for (UView* subview : subviews()) {
        const URect frame = subview->getFrame();
        if ((subview->getFlags() & kCompositeFlag) && frame.pointInside(Orvantide::Point{point.x, point.y}) &&
            subview->onMouseDown(platform::Point{point.x - frame.left, point.y - frame.top}))
            return true;
    }
    Orvantide::Point screen{point.x, point.y};
    localToScreen(screen);
    UCustomView* target = this;
    std::vector<UView*> nested;
    collectViews(kClassName, nested, true);
    for (UView* view : nested) {
        Orvantide::Point origin{0, 0};
        view->localToScreen(origin);
        if (view != this && view->containsPoint(Orvantide::Point{screen.x - origin.x, screen.y - origin.y})) {
            target = static_cast<UCustomView*>(view);
            break;
        }
    }
    if (UCustomViewSettings* settings = target->getSettings())
        settings->popupContextMenu(screen.x, screen.y);
    return true;
}

bool UCustomView::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    const bool done = UView::setSubviewFrame(subview, frame, redraw);
    m_layouter.layout(*this);
    return done;
}

void UCustomView::attached(UView* to)
{
    UView::attached(to);
    if ((m_state & kAttached) && m_settings && getWindow()) {
        m_state &= static_cast<uint16_t>(~kAttached);
        m_settings->loadSetup();
        m_settings->rebuildView();
    }
    if (auto* root = castTo<UCustomGroupView>(getFirstSubview()))
        root->updateSizeLimits();
}
