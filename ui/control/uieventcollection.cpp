#include "ui/control/uieventcollection.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/control/uanimation.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowmessages.h"

CM_REGISTER_CLASS(UIEventHandler, 0)
CM_REGISTER_ABSTRACT_CLASS(UIEventCollection, 0)
CM_REGISTER_ABSTRACT_CLASS(UAnimationExecutor, 0)
CM_REGISTER_CLASS(UIScript, 0)
CM_REGISTER_ABSTRACT_CLASS(UIScriptExecutor, 0)

namespace uieventcollection_detail {

UIEventCollection* s_installed = nullptr;
// What a view tells its dependents as it goes.
constexpr int32_t kViewGoing = 2;

void mouseReport(UWindow& window, int32_t kind, platform::Point point)
{
    if (!s_installed || !s_installed->isEnabled())
        return;
    if (kind == 0)
        s_installed->mouseMoved(window, point);
    else if (kind == 1)
        s_installed->mouseDown(window, point);
    else
        s_installed->mouseUp(window, point);
}

} // namespace uieventcollection_detail

UAnimationExecutor::UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap)
    : m_animation(animation), m_bitmap(bitmap)
{
    if (m_animation) {
        m_animation->addReference();
        m_animation->addDependent(this);
    }
    if (m_bitmap)
        m_bitmap->addReference();
}

UAnimationExecutor::~UAnimationExecutor()
{
    if (m_animation) {
        m_animation->removeDependent(this);
        m_animation->stopNow();
        if (m_bitmap && m_bitmap->getFrameDrawer() == m_animation)
            m_bitmap->setFrameDrawer(nullptr);
        m_animation->releaseReference();
    }
    if (m_bitmap)
        m_bitmap->releaseReference();
}

void UAnimationExecutor::start()
{
    if (!m_animation)
        return;
    m_animation->start();
    if (m_bitmap)
        m_bitmap->setFrameDrawer(m_animation);
}

void UAnimationExecutor::stop(bool now)
{
    if (!m_animation)
        return;
    if (now)
        m_animation->stopNow();
    else
        m_animation->stop();
}

void UAnimationExecutor::update(CmObject* sender, int32_t message)
{
    if (!m_animation || sender != m_animation) {
        UIEventHandler::update(sender, message);
        return;
    }
    if (m_bitmap && m_bitmap->getFrameDrawer() == m_animation)
        m_bitmap->setFrameDrawer(nullptr);
    m_animation->redrawView(false);
    finished();
}

void UIScript::runWithContext(UView* view)
{
    if (s_runner)
        s_runner(*this, view);
}

UIScriptExecutor::UIScriptExecutor(UIScript* script, UView* view) : m_script(script), m_view(view)
{
    if (m_script)
        m_script->addReference();
}

UIScriptExecutor::~UIScriptExecutor()
{
    if (m_script)
        m_script->releaseReference();
}

void UIScriptExecutor::start()
{
    if (m_script)
        m_script->runWithContext(m_view);
}

void UIEventHandler::finished()
{
    if (m_entry && m_entry->running() == this)
        m_entry->clearRunning();
}

UIEventEntry::~UIEventEntry()
{
    for (UIEventHandler*& handler : m_handlers)
        if (handler) {
            handler->setEntry(nullptr);
            handler->releaseReference();
            handler = nullptr;
        }
}

UIEventHandler* UIEventEntry::getHandler(int32_t event) const
{
    return event >= 0 && event < kEventCount ? m_handlers[static_cast<size_t>(event)] : nullptr;
}

void UIEventEntry::setHandler(int32_t event, UIEventHandler* handler)
{
    if (event < 0 || event >= kEventCount)
        return;
    UIEventHandler*& slot = m_handlers[static_cast<size_t>(event)];
    if (handler) {
        handler->addReference();
        handler->setEntry(this);
    }
    if (slot) {
        if (m_running == slot && slot != handler)
            m_running = nullptr;
        slot->releaseReference();
    }
    slot = handler;
}

bool UIEventEntry::trigger(int32_t event)
{
    if (UIEventHandler* handler = getHandler(event)) {
        if (m_running && m_running != handler)
            m_running->stop(true);
        m_running = handler;
        handler->start();
    } else if (m_running) {
        m_running->stop(false);
    }
    return true;
}

UIEventCollection::~UIEventCollection()
{
    if (uieventcollection_detail::s_installed == this) {
        uieventcollection_detail::s_installed = nullptr;
        UWindowMessages::setMouseReportHook(nullptr);
    }
    for (auto& [view, entry] : m_entries) {
        // The keys are the views that setHandler was given.
        const_cast<UView*>(view)->removeDependent(this);
        entry->releaseReference();
    }
}

UIEventCollection& UIEventCollection::instance()
{
    static UIEventCollection collection;
    if (!uieventcollection_detail::s_installed) {
        uieventcollection_detail::s_installed = &collection;
        UWindowMessages::setMouseReportHook(uieventcollection_detail::mouseReport);
    }
    return collection;
}

bool UIEventCollection::setHandler(UView* view, int32_t event, UIEventHandler* handler)
{
    if (!view || event < 0 || event >= UIEventEntry::kEventCount)
        return false;
    UIEventEntry*& entry = m_entries[view];
    if (!entry) {
        entry = new UIEventEntry;
        // The entry goes with the view.
        view->addDependent(this);
    }
    entry->setHandler(event, handler);
    return true;
}

void UIEventCollection::removeView(UView* view)
{
    if (forget(view))
        view->removeDependent(this);
}

bool UIEventCollection::forget(const UView* view)
{
    if (view == m_hovered)
        m_hovered = nullptr;
    const auto found = m_entries.find(view);
    if (found == m_entries.end())
        return false;
    UIEventEntry* entry = found->second;
    if (entry == m_hoveredEntry)
        m_hoveredEntry = nullptr;
    m_entries.erase(found);
    entry->releaseReference();
    return true;
}

void UIEventCollection::update(CmObject* sender, int32_t message)
{
    // A going view lets go of its dependents itself.
    if (message == uieventcollection_detail::kViewGoing)
        (void)forget(static_cast<const UView*>(sender));
}

bool UIEventCollection::triggerEvent(const UView* view, int32_t event)
{
    if (!m_enabled)
        return false;
    const auto found = m_entries.find(view);
    return found != m_entries.end() && found->second->trigger(event);
}

bool UIEventCollection::hasHandlers(const UView* view) const
{
    return m_entries.count(view) != 0;
}

UIEventHandler* UIEventCollection::getHandler(const UView* view, int32_t event) const
{
    const auto found = m_entries.find(view);
    return found != m_entries.end() ? found->second->getHandler(event) : nullptr;
}

UIEventEntry* UIEventCollection::findEntry(const UView* view) const
{
    const auto found = m_entries.find(view);
    return found != m_entries.end() ? found->second : nullptr;
}

bool UIEventCollection::modalElsewhere(const UWindow& window)
{
    UController* controller = UController::instance();
    if (!controller)
        return false;
    const UWindow* modal = controller->desktop().front(UDesktop::kModal);
    return modal && modal != &window;
}

void UIEventCollection::mouseMoved(UWindow& window, platform::Point point)
{
    if (!m_enabled || modalElsewhere(window))
        return;
    UView* view = deepestUnder(window, point);
    if (view == m_hovered)
        return;
    if (UIEventEntry* left = m_hoveredEntry) {
        m_hoveredEntry = nullptr;
        (void)left->trigger(kMouseLeave);
    }
    if (UIEventEntry* entered = findEntry(view)) {
        (void)entered->trigger(kMouseEnter);
        m_hoveredEntry = entered;
    }
    m_hovered = view;
}

UView* UIEventCollection::deepestUnder(UView& parent, platform::Point point)
{
    const std::vector<UView*>& views = parent.subviews();
    // The last subview lies on top. The window itself may be shown or not: it has the mouse.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UView* view = *it;
        if (!view->isVisible())
            continue;
        Orvantide::Point local{point.x, point.y};
        view->parentToLocal(local);
        if (view->containsPoint(local))
            return deepestUnder(*view, {local.x, local.y});
    }
    return &parent;
}

UIEventEntry* UIEventCollection::entryUnder(UView& parent, platform::Point point) const
{
    const std::vector<UView*>& views = parent.subviews();
    // Front to back: the last subview lies on top.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        UView* view = *it;
        if (!view->isVisible())
            continue;
        Orvantide::Point local{point.x, point.y};
        view->parentToLocal(local);
        if (!view->containsPoint(local))
            continue;
        const platform::Point inside{local.x, local.y};
        if (UIEventEntry* deeper = entryUnder(*view, inside))
            return deeper;
        if (UIEventEntry* own = findEntry(view))
            return own;
    }
    return nullptr;
}

void UIEventCollection::pressOrRelease(UWindow& window, platform::Point point, int32_t event)
{
    if (!m_enabled || modalElsewhere(window) || m_entries.empty())
        return;
    if (UIEventEntry* entry = entryUnder(window, point))
        (void)entry->trigger(event);
}

void UIEventCollection::mouseDown(UWindow& window, platform::Point point)
{
    pressOrRelease(window, point, kMouseDown);
}

void UIEventCollection::mouseUp(UWindow& window, platform::Point point)
{
    pressOrRelease(window, point, kMouseUp);
}
