#include "ui/composite/ualternateview.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/view/urowcolumn.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UAlternateView, 0)

namespace alternateview_detail {

bool isDialogControl(UView* view, void* argument)
{
    (void)argument;
    return view->isA("UDialogControl");
}

void resizeDialogControls(UView& parent)
{
    for (UView* view : parent.subviews()) {
        if (isDialogControl(view, nullptr))
            view->resizeSubviews(view->getBounds());
        resizeDialogControls(*view);
    }
}

} // namespace alternateview_detail

UAlternateView::UAlternateView(const URect& frame, UValue* value, uint32_t flags)
    : UControl(frame, nullptr, value), m_flags(flags)
{
    if (m_flags & kKeepEnabled)
        UView::setEnabled(true);
}

UView* UAlternateView::getShownView() const
{
    for (UView* view : subviews())
        if (view->isVisible())
            return view;
    return nullptr;
}

void UAlternateView::update(CmObject* sender, int32_t message)
{
    if (sender == getValueObject() && message == UValue::kMessageChanged) {
        select();
        return;
    }
    UControl::update(sender, message);
}

int32_t UAlternateView::notify(FMessage& message)
{
    if (message.hasName("Wheel"))
        return 0;
    const int32_t position = getValueObject()->getValue();
    if (position >= 0 && position < countSubviews())
        return subviews()[static_cast<size_t>(position)]->notify(message);
    return UControl::notify(message);
}

bool UAlternateView::addView(UView* view)
{
    if (!UControl::addView(view))
        return false;
    select();
    return true;
}

void UAlternateView::attached(UView* to)
{
    UControl::attached(to);
    select();
}

void UAlternateView::takeFocusFrom(UView& subtree)
{
    UViewHost* host = UView::host();
    UView* focus = host ? host->focusView() : nullptr;
    bool inside = false;
    for (UView* view = focus; view && !inside; view = view->getParent())
        inside = view == &subtree;
    if (!inside)
        return;
    if (UView* window = focus->getWindow(); window && window->isA("UWindow"))
        static_cast<UWindow*>(window)->setFocusView(nullptr);
    // The window system tells the former focus view that it lost the focus.
    host->setFocusView(nullptr);
}

void UAlternateView::select()
{
    UValue* value = getValueObject();
    if (!(m_flags & kKeepEnabled))
        UView::setEnabled(value->isEnabled());
    const std::vector<UView*> views = subviews();
    UView* shown = nullptr;
    int64_t counter = value->getMin();
    for (UView* view : views) {
        if (counter++ == value->getValue()) {
            shown = view;
            continue;
        }
        takeFocusFrom(*view);
        (void)view->hide();
        view->setEnabled(false);
    }
    if (!shown && (m_flags & kLastWhenNone) && !views.empty())
        shown = views.back();
    if (shown) {
        (void)shown->show();
        shown->setEnabled(true);
    }
    if (m_flags & kResizeToChild)
        resizeToShown(shown);
    if (UView* window = getWindow(); window && UView::host())
        (void)UView::host()->paintWindow(window);
}

void UAlternateView::resizeToShown(UView* shown)
{
    URect frame = getFrame();
    frame.right = frame.left + (shown ? shown->getFrame().right : 0);
    frame.bottom = frame.top + (shown ? shown->getFrame().bottom : 0);
    (void)setFrame(frame, true);
    if (!(m_flags & kResizeToParents))
        return;
    UView* top = this;
    for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (ancestor->isA("URowColumn")) {
            static_cast<URowColumn*>(ancestor)->layout();
        } else {
            ancestor->UView::sizeToFit(0, 0);
            ancestor->invalidate();
        }
        top = ancestor;
    }
    // Controls standing for native windows take their new places.
    alternateview_detail::resizeDialogControls(*top);
}
