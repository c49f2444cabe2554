#include "ui/control/udialogcontrol.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UDialogControl, 0)

UDialogControl::UDialogControl(const URect& frame, const char* title, UValue* value) : UControl(frame, title, value) {}

UDialogControl::UDialogControl(const UDialogControl& other) : UControl(other) {}

void UDialogControl::setHostedView(UView* view)
{
    if (view == m_hosted)
        return;
    if (m_hosted) {
        if (m_hostedFocus)
            m_hosted->focusLost();
        m_hostedFocus = false;
        UView* old = m_hosted;
        m_hosted = nullptr;
        (void)removeSubview(old);
    }
    if (!view)
        return;
    if (!addView(view))
        return;
    m_hosted = view;
    m_hosted->setTitle(getTitle().c_str());
    m_hosted->setEnabled(isEnabled());
    placeHostedView();
    updateHostedVisibility();
    if (hasFocus() && isEnabled()) {
        m_hostedFocus = true;
        m_hosted->focusGained();
    }
}

bool UDialogControl::invalidRect(const URect& rect)
{
    if (!m_hosted)
        return UControl::invalidRect(rect);
    return m_hosted->invalidRect(m_hosted->getBounds());
}

void UDialogControl::focusGained()
{
    UControl::focusGained();
    if (m_hosted && isEnabled() && !m_hostedFocus) {
        m_hostedFocus = true;
        m_hosted->focusGained();
    }
}

void UDialogControl::focusLost()
{
    if (m_hosted && m_hostedFocus) {
        m_hostedFocus = false;
        m_hosted->focusLost();
    }
    UControl::focusLost();
}

bool UDialogControl::keyDown(const UKey& key)
{
    if (m_hosted && m_hostedFocus)
        return m_hosted->keyDown(key);
    return UControl::keyDown(key);
}

bool UDialogControl::keyUp(const UKey& key)
{
    if (m_hosted && m_hostedFocus)
        return m_hosted->keyUp(key);
    return UControl::keyUp(key);
}

void UDialogControl::setTitle(const char* title)
{
    UControl::setTitle(title);
    if (m_hosted)
        m_hosted->setTitle(title);
}

void UDialogControl::setEnabled(bool enabled)
{
    UControl::setEnabled(enabled);
    if (!m_hosted)
        return;
    m_hosted->setEnabled(enabled);
    // A disabled control's hosted view takes no keys.
    if (!enabled && m_hostedFocus) {
        m_hostedFocus = false;
        m_hosted->focusLost();
    }
}

void UDialogControl::windowMoved()
{
    UControl::windowMoved();
    if (!m_hosted)
        return;
    placeHostedView();
    updateHostedVisibility();
}

void UDialogControl::resizeSubviews(const URect& oldBounds)
{
    if (!m_hosted) {
        UControl::resizeSubviews(oldBounds);
        return;
    }
    if (!oldBounds.equals(getBounds()))
        placeHostedView();
    updateHostedVisibility();
}

void UDialogControl::removed(UView* from)
{
    if (m_hosted && m_hostedFocus) {
        m_hostedFocus = false;
        m_hosted->focusLost();
    }
    UControl::removed(from);
}

void UDialogControl::subtreeLeaving(UView* subtree)
{
    // The hosted view taken away by someone else is no longer ours to address.
    if (m_hosted && subtree && subtree->contains(m_hosted)) {
        m_hosted = nullptr;
        m_hostedFocus = false;
    }
    UControl::subtreeLeaving(subtree);
}

bool UDialogControl::takeControllerFocus()
{
    for (UView* view = getParent(); view; view = view->getParent())
        if (view->activateController())
            return true;
    return false;
}

void UDialogControl::placeHostedView()
{
    const URect& bounds = getBounds();
    (void)setSubviewFrame(m_hosted, URect(0, 0, bounds.getWidth(), bounds.getHeight()), true);
}

void UDialogControl::updateHostedVisibility()
{
    URect visible;
    const bool show = getVisibleRect(visible);
    if (show != m_hosted->isVisible())
        m_hosted->setVisible(show);
}
