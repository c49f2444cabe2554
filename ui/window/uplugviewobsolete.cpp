#include "ui/window/uplugviewobsolete.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/windowx11.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UPlugViewObsolete, 0)
CM_REGISTER_CLASS(UHostPlugViewObsolete, 0)

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

namespace plugviewobsolete_detail {

// The view's rectangle in its window's client coordinates.
platform::Rect rectInWindow(const UView& view, const UWindow& window)
{
    platform::Rect rect = view.frame();
    for (const UView* up = view.parent(); up && up != &window; up = up->parent()) {
        rect.x += up->frame().x;
        rect.y += up->frame().y;
    }
    return rect;
}

} // namespace plugviewobsolete_detail

// --- UPlugViewObsolete

UPlugViewObsolete::UPlugViewObsolete(const platform::Rect& frame, const char* title,
                                     Orvantide::IPlugViewObsolete* plugView)
    : UView(frame, title), m_plugView(plugView)
{
}

UPlugViewObsolete::UPlugViewObsolete(const UPlugViewObsolete& other) : UView(other), m_plugView(other.m_plugView)
{
    // The copy releases what it holds: it takes a reference of its own.
    if (m_plugView)
        m_plugView->addRef();
}

UPlugViewObsolete::~UPlugViewObsolete()
{
    if (m_attached)
        removed();
    if (m_plugView)
        m_plugView->release();
}

Orvantide::tresult UPlugViewObsolete::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::IPlugFrameObsolete::iid)) {
        m_framePart.addRef();
        *obj = &m_framePart;
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

Orvantide::tresult UPlugViewObsolete::FramePart::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (Orvantide::sameIid(iid, Orvantide::IPlugFrameObsolete::iid) || Orvantide::sameIid(iid, Orvantide::FUnknown::iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    return m_owner.queryInterface(iid, obj);
}

Orvantide::IPlugViewObsoleteExt* UPlugViewObsolete::extended() const
{
    if (!m_plugView)
        return nullptr;
    void* ext = nullptr;
    if (m_plugView->queryInterface(Orvantide::IPlugViewObsoleteExt::iid, &ext) != kResultOk || !ext)
        return nullptr;
    auto* result = static_cast<Orvantide::IPlugViewObsoleteExt*>(ext);
    // Borrowed: the plug-in view itself is held for as long as the answer is used.
    result->release();
    return result;
}

UWindow* UPlugViewObsolete::window() const
{
    UView* root = const_cast<UPlugViewObsolete*>(this);
    while (root->parent())
        root = root->parent();
    return castTo<UWindow>(root);
}

unsigned long UPlugViewObsolete::childWindowHandle() const
{
    return m_child ? m_child->handle() : 0;
}

void UPlugViewObsolete::attached(UWindow& window)
{
    if (!m_plugView || m_attached)
        return;
    if (Orvantide::IPlugViewObsoleteExt* ext = extended())
        ext->setFrame(&m_framePart);
    if (!window.getFocusView())
        window.setFocusView(this);
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window.nativeWindow()));
    UController* controller = UController::instance();
    if (controller && window.nativeWindow()) {
        std::string error;
        m_child = platform::ChildWindow::create(controller->display(), window.nativeWindow(),
                                                plugviewobsolete_detail::rectInWindow(*this, window), error);
        if (m_child)
            parent = reinterpret_cast<void*>(static_cast<uintptr_t>(m_child->handle()));
    }
    m_plugView->attached(parent);
    if (controller)
        controller->addIdleHandler(this);
    m_attached = true;
}

void UPlugViewObsolete::removed()
{
    if (!m_attached)
        return;
    if (UController* controller = UController::instance())
        controller->removeIdleHandler(this);
    m_plugView->removed();
    if (Orvantide::IPlugViewObsoleteExt* ext = extended())
        ext->setFrame(nullptr);
    m_child.reset();
    m_attached = false;
}

int32_t UPlugViewObsolete::notify(FMessage& message)
{
    if (!m_plugView)
        return 0;
    if (message.hasName("Idle")) {
        m_plugView->idle();
        return 1;
    }
    if (message.hasName("Wheel"))
        return m_plugView->onWheel(static_cast<float>(message.getInt64Arg("Distance"))) == kResultOk ? 1 : 0;
    return 0;
}

bool UPlugViewObsolete::keyDown(const UKey& key)
{
    return m_plugView && m_plugView->onKeyDown(static_cast<char>(key.character), key.keyIndex, key.modifiers) == kResultOk;
}

bool UPlugViewObsolete::keyUp(const UKey& key)
{
    Orvantide::IPlugViewObsoleteExt* ext = extended();
    return ext && ext->onKeyUp(static_cast<char>(key.character), key.keyIndex, key.modifiers) == kResultOk;
}

void UPlugViewObsolete::focusGained()
{
    if (Orvantide::IPlugViewObsoleteExt* ext = extended())
        ext->onFocus(true);
}

void UPlugViewObsolete::focusLost()
{
    if (Orvantide::IPlugViewObsoleteExt* ext = extended())
        ext->onFocus(false);
}

bool UPlugViewObsolete::setFrame(const URect& frame, bool redraw)
{
    if (m_resizing)
        return false;
    return UView::setFrame(frame, redraw);
}

void UPlugViewObsolete::placeChildWindow()
{
    UWindow* owner = window();
    if (m_child && owner)
        (void)m_child->setRect(plugviewobsolete_detail::rectInWindow(*this, *owner));
}

void UPlugViewObsolete::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    placeChildWindow();
    if (m_plugView && m_attached) {
        const platform::Rect b = bounds();
        Orvantide::ViewRect rect{b.x, b.y, b.x + b.width, b.y + b.height};
        m_plugView->onSize(&rect);
    }
}

Orvantide::tresult UPlugViewObsolete::resizeView(Orvantide::IPlugViewObsolete* view, Orvantide::ViewRect* size)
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
        // The window changes by the view's change, within its size limits and the screen.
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
    const bool changes = newFrame != frame();
    if (changes) {
        const int32_t dw = newFrame.width - frame().width;
        const int32_t dh = newFrame.height - frame().height;
        // Raised before the view changes: the plug-in hears of its new size from inside this call
        // and may ask again.
        m_resizing = true;
        (void)UView::setFrame(URect(newFrame.x, newFrame.y, newFrame.x + newFrame.width, newFrame.y + newFrame.height),
                              true);
        if (owner) {
            const platform::Size current = owner->getNormalSize();
            owner->setSize({current.width + dw, current.height + dh});
        }
        m_resizing = false;
    }
    // A plug-in that got less than it asked for and whose view stayed learns the size it has;
    // a changed view told it already.
    if (!changes && (width != wanted[0] || height != wanted[1])) {
        Orvantide::ViewRect actual{0, 0, newFrame.width, newFrame.height};
        m_plugView->onSize(&actual);
    }
    return kResultOk;
}

void UPlugViewObsolete::childWindowSized(int32_t width, int32_t height)
{
    Orvantide::ViewRect rect{0, 0, width, height};
    (void)resizeView(m_plugView, &rect);
}

void UPlugViewObsolete::childWindowClicked()
{
    if (UWindow* owner = window())
        owner->setFocusView(this);
    if (UController* controller = UController::instance())
        controller->setFocusView(this);
}

// --- UHostPlugViewObsolete

UHostPlugViewObsolete::UHostPlugViewObsolete(UView* view) : m_view(view)
{
    if (m_view)
        m_view->addReference();
}

UHostPlugViewObsolete::UHostPlugViewObsolete(const UHostPlugViewObsolete& other)
    : CmObject(other), m_view(other.m_view), m_frame(other.m_frame)
{
    // Each copy holds its own references, so that both may release theirs; the window stays with
    // the source.
    if (m_view)
        m_view->addReference();
    if (m_frame)
        m_frame->addRef();
}

UHostPlugViewObsolete::~UHostPlugViewObsolete()
{
    if (m_window)
        (void)m_part.removed();
    if (m_view)
        m_view->releaseReference();
    if (m_frame)
        m_frame->release();
}

Orvantide::tresult UHostPlugViewObsolete::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && (Orvantide::sameIid(iid, Orvantide::IPlugViewObsolete::iid) ||
                Orvantide::sameIid(iid, Orvantide::IPlugViewObsoleteExt::iid))) {
        m_part.addRef();
        *obj = static_cast<Orvantide::IPlugViewObsoleteExt*>(&m_part);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UHostPlugViewObsolete* UHostPlugViewObsolete::fromPlugView(Orvantide::FUnknown* view)
{
    if (!view)
        return nullptr;
    void* object = nullptr;
    // The object identifier comes without a reference.
    if (view->queryInterface(CmObject::cmObjectIid, &object) != kResultOk || !object)
        return nullptr;
    return castTo<UHostPlugViewObsolete>(static_cast<CmObject*>(object));
}

UView* UHostPlugViewObsolete::takeView()
{
    if (m_window)
        (void)m_part.removed();
    UView* view = m_view;
    m_view = nullptr;
    return view;
}

Orvantide::tresult UHostPlugViewObsolete::Part::attached(void* parent)
{
    (void)parent;
    if (m_owner.m_window || !m_owner.m_view)
        return kResultFailed;
    UView* view = m_owner.m_view;
    view->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
    const platform::Rect frame = view->frame();
    m_owner.m_window = std::make_unique<UWindow>(platform::Rect{0, 0, frame.width, frame.height}, 0u);
    m_owner.m_window->addSubview(view);
    m_owner.m_window->setVisible(true);
    return kResultOk;
}

Orvantide::tresult UHostPlugViewObsolete::Part::removed()
{
    if (!m_owner.m_window)
        return kResultFailed;
    m_owner.m_window->removeSubview(m_owner.m_view);
    m_owner.m_window->performClose();
    m_owner.m_window.reset();
    return kResultOk;
}

Orvantide::tresult UHostPlugViewObsolete::Part::onKeyDown(char character, int32_t keyIndex, int32_t modifiers)
{
    if (!m_owner.m_window)
        return kResultFalse;
    const UKey key{static_cast<uint8_t>(character), static_cast<uint8_t>(keyIndex), static_cast<uint8_t>(modifiers)};
    return m_owner.m_window->keyDown(key) ? kResultOk : kResultFalse;
}

Orvantide::tresult UHostPlugViewObsolete::Part::onKeyUp(char character, int32_t keyIndex, int32_t modifiers)
{
    if (!m_owner.m_window)
        return kResultFalse;
    const UKey key{static_cast<uint8_t>(character), static_cast<uint8_t>(keyIndex), static_cast<uint8_t>(modifiers)};
    return m_owner.m_window->keyUp(key) ? kResultOk : kResultFalse;
}

Orvantide::tresult UHostPlugViewObsolete::Part::onSize(Orvantide::ViewRect* newSize)
{
    if (!m_owner.m_window)
        return kResultFailed;
    if (!newSize)
        return kInvalidArgument;
    const int64_t width = int64_t(newSize->right) - newSize->left;
    const int64_t height = int64_t(newSize->bottom) - newSize->top;
    if (width < 1 || height < 1)
        return kInvalidArgument;
    const platform::Rect frame{newSize->left, newSize->top,
                               static_cast<int32_t>(std::min<int64_t>(width, platform::Surface::kMaxSurfaceSide)),
                               static_cast<int32_t>(std::min<int64_t>(height, platform::Surface::kMaxSurfaceSide))};
    m_owner.m_window->setFrame(frame);
    return kResultOk;
}

Orvantide::tresult UHostPlugViewObsolete::Part::onFocus(bool state)
{
    if (!m_owner.m_window)
        return kResultFailed;
    if (state)
        m_owner.m_window->focusGained();
    else
        m_owner.m_window->focusLost();
    return kResultOk;
}

Orvantide::tresult UHostPlugViewObsolete::Part::getSize(Orvantide::ViewRect* size)
{
    if (!size)
        return kInvalidArgument;
    const UView* source = m_owner.m_window ? static_cast<UView*>(m_owner.m_window.get()) : m_owner.m_view;
    if (!source)
        return kResultFailed;
    *size = {0, 0, source->frame().width, source->frame().height};
    return kResultOk;
}

Orvantide::tresult UHostPlugViewObsolete::Part::setFrame(Orvantide::IPlugFrameObsolete* frame)
{
    if (frame)
        frame->addRef();
    if (m_owner.m_frame)
        m_owner.m_frame->release();
    m_owner.m_frame = frame;
    return kResultOk;
}

// --- wrapping

UView* wrapPlugView(Orvantide::IPlugViewObsolete* view)
{
    if (!view)
        return nullptr;
    if (UHostPlugViewObsolete* host = UHostPlugViewObsolete::fromPlugView(view)) {
        UView* own = host->takeView();
        view->release();
        return own;
    }
    Orvantide::ViewRect size;
    void* ext = nullptr;
    if (view->queryInterface(Orvantide::IPlugViewObsoleteExt::iid, &ext) == kResultOk && ext) {
        auto* extended = static_cast<Orvantide::IPlugViewObsoleteExt*>(ext);
        if (extended->getSize(&size) != kResultOk)
            size = {};
        extended->release();
    }
    // A plug-in that reports no usable size gets an empty view, which it may grow through the frame.
    const auto side = [](int32_t from, int32_t to) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(to) - from, 0, platform::Surface::kMaxSurfaceSide));
    };
    return new UPlugViewObsolete({0, 0, side(size.left, size.right), side(size.top, size.bottom)}, "", view);
}
