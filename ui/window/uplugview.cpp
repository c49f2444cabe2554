#include "ui/window/uplugview.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/windowx11.h"
#include "ui/window/ucontroller.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UPlugView, 0)
CM_REGISTER_CLASS(UHostPlugView, 0)

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

namespace {

void* parentHandle(platform::WindowId native)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(native));
}

std::unordered_set<UPlugView*>& viewsWithChildWindows()
{
    static std::unordered_set<UPlugView*> s_views;
    return s_views;
}

// The native window that holds the view and the view's rectangle in that window's client
// coordinates; for a document window inside the frame also the visible part of the view (frame
// client coordinates), cut by the window's client area and the windows in front.
struct PlugPlacement {
    platform::WindowId native = 0;
    platform::Rect rect;
    bool clipped = false;
    std::vector<platform::Rect> visible;
};

bool plugPlacement(const UView& view, UWindow& window, PlugPlacement& placement)
{
    UController* controller = UController::instance();
    if (!controller)
        return false;
    platform::Rect rect = view.frame();
    for (const UView* up = view.parent(); up && up != &window; up = up->parent()) {
        rect.x += up->frame().x;
        rect.y += up->frame().y;
    }
    if (window.nativeWindow()) {
        placement.native = window.nativeWindow();
        placement.rect = rect;
        return true;
    }
    UMdiClient* mdi = controller->desktop().existingMdiClient();
    if (!mdi || !window.mdiWindow() || !mdi->layer().isWindow(window.mdiWindow()))
        return false;
    const platform::Rect area = mdi->area();
    const platform::Rect client = mdi->layer().clientRect(window.mdiWindow());
    const platform::Rect inArea{client.x + rect.x, client.y + rect.y, rect.width, rect.height};
    placement.native = mdi->frameWindow();
    placement.rect = {inArea.x + area.x, inArea.y + area.y, rect.width, rect.height};
    placement.clipped = true;
    for (const platform::Rect& part : mdi->visiblePart(window.mdiWindow(), inArea))
        placement.visible.push_back({part.x - inArea.x, part.y - inArea.y, part.width, part.height});
    return true;
}

} // namespace

// --- UPlugView

UPlugView::UPlugView(const platform::Rect& frame, const char* title, Orvantide::IPlugView* plugView)
    : UView(frame, title), m_plugView(plugView)
{
}

UPlugView::~UPlugView()
{
    if (m_parent)
        removed();
    if (m_plugView)
        m_plugView->release();
}

Orvantide::tresult UPlugView::HostFrame::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (Orvantide::sameIid(iid, Orvantide::IPlugFrame::iid) || Orvantide::sameIid(iid, Orvantide::FUnknown::iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

UWindow* UPlugView::window() const
{
    UView* root = const_cast<UPlugView*>(this);
    while (root->parent())
        root = root->parent();
    return castTo<UWindow>(root);
}

void UPlugView::attached(UWindow& window)
{
    if (!m_plugView || m_parent)
        return;
    m_plugView->setHostFrame(&m_hostFrame);
    if (!window.getFocusView())
        window.setFocusView(this);
    void* parent = parentHandle(window.nativeWindow());
    PlugPlacement placement;
    if (UController* controller = UController::instance(); controller && plugPlacement(*this, window, placement)) {
        std::string error;
        m_child = platform::ChildWindow::create(controller->display(), placement.native, placement.rect, error);
        if (m_child) {
            parent = reinterpret_cast<void*>(static_cast<uintptr_t>(m_child->handle()));
            viewsWithChildWindows().insert(this);
            updateChildWindow();
        }
    }
    if (m_plugView->attachToParent(parent, Orvantide::kPlatformTypeXWindow) == kResultOk) {
        m_parent = parent;
    } else {
        m_plugView->setHostFrame(nullptr);
        viewsWithChildWindows().erase(this);
        m_child.reset();
    }
}

unsigned long UPlugView::childWindowHandle() const
{
    return m_child ? m_child->handle() : 0;
}

void UPlugView::updateChildWindow()
{
    UWindow* owner = window();
    PlugPlacement placement;
    if (!m_child || !owner || !plugPlacement(*this, *owner, placement))
        return;
    (void)m_child->setRect(placement.rect);
    if (!placement.clipped)
        return;
    // Nothing visible is one empty rectangle: an empty list would show the whole window.
    if (placement.visible.empty())
        placement.visible.push_back({});
    (void)m_child->setVisibleRects(placement.visible);
}

void UPlugView::updateChildWindows()
{
    for (UPlugView* view : viewsWithChildWindows())
        view->updateChildWindow();
}

void UPlugView::removed()
{
    if (!m_plugView || !m_parent)
        return;
    m_plugView->detachFromParent();
    m_plugView->setHostFrame(nullptr);
    m_parent = nullptr;
    viewsWithChildWindows().erase(this);
    m_child.reset();
}

void UPlugView::setFrame(const platform::Rect& frame)
{
    if (m_resizing)
        return;
    UView::setFrame(frame);
    updateChildWindow();
}

int32_t UPlugView::notify(FMessage& message)
{
    if (m_plugView && message.hasName("Wheel"))
        return m_plugView->wheelTurned(static_cast<float>(message.getInt64Arg("Distance"))) == kResultOk ? 1 : 0;
    return 0;
}

bool UPlugView::keyDown(const UKey& key)
{
    return m_plugView && m_plugView->keyPressed(static_cast<char16_t>(key.character), static_cast<int16_t>(key.keyIndex),
                                                static_cast<int16_t>(key.modifiers)) == kResultOk;
}

bool UPlugView::keyUp(const UKey& key)
{
    return m_plugView && m_plugView->keyReleased(static_cast<char16_t>(key.character), static_cast<int16_t>(key.keyIndex),
                                                 static_cast<int16_t>(key.modifiers)) == kResultOk;
}

void UPlugView::focusChanged(bool gained)
{
    if (m_plugView)
        m_plugView->focusChanged(gained);
}

void UPlugView::clicked()
{
    if (UWindow* owner = window())
        owner->setFocusView(this);
    if (UController* controller = UController::instance())
        controller->setFocusView(this);
}

Orvantide::tresult UPlugView::requestViewResize(Orvantide::IPlugView* view, Orvantide::ViewRect* size)
{
    if (!view || view != m_plugView || !size || m_resizing)
        return kResultFalse;
    const int64_t wanted[2] = {int64_t(size->right) - size->left, int64_t(size->bottom) - size->top};
    if (wanted[0] < 1 || wanted[1] < 1)
        return kInvalidArgument;
    int64_t width = std::min<int64_t>(wanted[0], platform::Surface::kMaxSurfaceSide);
    int64_t height = std::min<int64_t>(wanted[1], platform::Surface::kMaxSurfaceSide);
    UWindow* owner = window();
    if (owner) {
        // The window changes by the view's change, within its size limits and the desktop.
        const platform::Rect limits = owner->getSizeLimits();
        const platform::Size current = owner->getNormalSize();
        int64_t maxWidth = limits.width > 0 ? limits.width : platform::Surface::kMaxSurfaceSide;
        int64_t maxHeight = limits.height > 0 ? limits.height : platform::Surface::kMaxSurfaceSide;
        if (owner->nativeWindow()) {
            const platform::Rect desktop = owner->desktopRect();
            maxWidth = std::min<int64_t>(maxWidth, desktop.width);
            maxHeight = std::min<int64_t>(maxHeight, desktop.height);
        }
        const int64_t windowWidth = std::clamp<int64_t>(current.width + width - frame().width, limits.x,
                                                        std::max<int64_t>(limits.x, maxWidth));
        const int64_t windowHeight = std::clamp<int64_t>(current.height + height - frame().height, limits.y,
                                                         std::max<int64_t>(limits.y, maxHeight));
        width = std::max<int64_t>(1, frame().width + windowWidth - current.width);
        height = std::max<int64_t>(1, frame().height + windowHeight - current.height);
    }
    platform::Rect newFrame = frame();
    newFrame.width = static_cast<int32_t>(width);
    newFrame.height = static_cast<int32_t>(height);
    if (newFrame != frame()) {
        const int32_t dw = newFrame.width - frame().width;
        const int32_t dh = newFrame.height - frame().height;
        UView::setFrame(newFrame);
        m_resizing = true;
        if (owner) {
            const platform::Size current = owner->getNormalSize();
            owner->setSize({current.width + dw, current.height + dh});
        }
        m_resizing = false;
    }
    // A plug-in that got less than it asked for learns the size it has.
    if (width != wanted[0] || height != wanted[1]) {
        Orvantide::ViewRect actual{0, 0, newFrame.width, newFrame.height};
        m_plugView->viewSizeChanged(&actual);
    }
    return kResultOk;
}

// --- UHostPlugView

UHostPlugView::UHostPlugView(UView* view) : m_view(view)
{
    if (m_view)
        m_view->addReference();
}

UHostPlugView::~UHostPlugView()
{
    if (m_window)
        (void)m_part.detachFromParent();
    if (m_view)
        m_view->releaseReference();
}

UHostPlugView* UHostPlugView::fromPlugView(Orvantide::IPlugView* view)
{
    auto* part = dynamic_cast<Part*>(view);
    if (!part)
        return nullptr;
    void* object = nullptr;
    // The object identifier comes without a reference.
    if (part->queryInterface(CmObject::cmObjectIid, &object) != kResultOk || !object)
        return nullptr;
    return castTo<UHostPlugView>(static_cast<CmObject*>(object));
}

UView* UHostPlugView::takeView()
{
    if (m_window)
        (void)m_part.detachFromParent();
    UView* view = m_view;
    m_view = nullptr;
    return view;
}

Orvantide::tresult UHostPlugView::Part::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (Orvantide::sameIid(iid, Orvantide::IPlugView::iid) || Orvantide::sameIid(iid, Orvantide::FUnknown::iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    return m_owner.queryInterface(iid, obj);
}

Orvantide::tresult UHostPlugView::Part::checkPlatformType(const char* type)
{
    (void)type;
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::attachToParent(void* parent, const char* type)
{
    (void)type;
    if (m_owner.m_window || !m_owner.m_view || !parent)
        return kResultFailed;
    const platform::Rect frame = m_owner.m_view->frame();
    m_owner.m_window = std::make_unique<UWindow>(platform::Rect{0, 0, frame.width, frame.height}, 0u);
    m_owner.m_window->addSubview(m_owner.m_view);
    m_owner.m_window->setVisible(true);
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::detachFromParent()
{
    if (!m_owner.m_window)
        return kResultFailed;
    m_owner.m_window->removeSubview(m_owner.m_view);
    m_owner.m_window->performClose();
    m_owner.m_window.reset();
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::wheelTurned(float distance)
{
    (void)distance;
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::keyPressed(char16_t character, int16_t keyCode, int16_t modifiers)
{
    if (!m_owner.m_window)
        return kResultFalse;
    const UKey key{static_cast<uint8_t>(character & 0xff), static_cast<uint8_t>(keyCode), static_cast<uint8_t>(modifiers)};
    return m_owner.m_view->keyDown(key) ? kResultOk : kResultFalse;
}

Orvantide::tresult UHostPlugView::Part::keyReleased(char16_t character, int16_t keyCode, int16_t modifiers)
{
    if (!m_owner.m_window)
        return kResultFalse;
    const UKey key{static_cast<uint8_t>(character & 0xff), static_cast<uint8_t>(keyCode), static_cast<uint8_t>(modifiers)};
    return m_owner.m_view->keyUp(key) ? kResultOk : kResultFalse;
}

Orvantide::tresult UHostPlugView::Part::getViewSize(Orvantide::ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    const UView* source = m_owner.m_window ? static_cast<UView*>(m_owner.m_window.get()) : m_owner.m_view;
    if (!source)
        return kResultFailed;
    *size = {0, 0, source->frame().width, source->frame().height};
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::viewSizeChanged(Orvantide::ViewRect* newSize)
{
    if (!m_owner.m_window)
        return kResultFailed;
    if (!newSize || newSize->getWidth() < 1 || newSize->getHeight() < 1)
        return kInvalidArgument;
    const platform::Rect frame{0, 0, std::min(newSize->getWidth(), platform::Surface::kMaxSurfaceSide),
                               std::min(newSize->getHeight(), platform::Surface::kMaxSurfaceSide)};
    m_owner.m_window->setFrame(frame);
    m_owner.m_view->setFrame(frame);
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::focusChanged(bool state)
{
    if (!m_owner.m_window)
        return kResultFailed;
    m_owner.m_window->setActive(state);
    return kResultOk;
}

Orvantide::tresult UHostPlugView::Part::setHostFrame(Orvantide::IPlugFrame* frame)
{
    m_owner.m_hostFrame = Orvantide::IPtr<Orvantide::IPlugFrame>::share(frame);
    return kResultOk;
}

// --- wrapping

UView* wrapPlugView(Orvantide::IPlugView* view)
{
    if (!view)
        return nullptr;
    if (UHostPlugView* host = UHostPlugView::fromPlugView(view)) {
        UView* own = host->takeView();
        view->release();
        return own;
    }
    if (view->checkPlatformType(Orvantide::kPlatformTypeXWindow) != kResultOk) {
        view->release();
        return nullptr;
    }
    Orvantide::ViewRect size;
    if (view->getViewSize(&size) != kResultOk || size.getWidth() < 1 || size.getHeight() < 1) {
        view->release();
        return nullptr;
    }
    return new UPlugView({0, 0, size.getWidth(), size.getHeight()}, "", view);
}
