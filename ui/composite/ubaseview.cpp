#include "ui/composite/ubaseview.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/icontroller.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/udialog.h"
#include "ui/draw/udrawdevice.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"
#include "ui/window/upanel.h"
#include "ui/window/upopupwindow.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UBaseView)

namespace ubaseview_detail {

platform::Rect toPlatform(const URect& r)
{
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

} // namespace ubaseview_detail

UBaseView::UBaseView(const URect& frame, uint32_t style, const char* title)
    : UView(frame, title), m_style(style), m_sizeLimits(80, 20, 10000, 10000)
{
}

UBaseView::UBaseView(const UBaseView& other)
    : UView(other), m_style(other.m_style), m_windowMode(other.m_windowMode), m_modeFlags(other.m_modeFlags),
      m_name(other.m_name), m_helpTopic(other.m_helpTopic), m_controller(other.m_controller),
      m_templateName(other.m_templateName), m_maximizedFrame(other.m_maximizedFrame),
      m_sizeLimits(other.m_sizeLimits), m_background(other.m_background), m_baseFlags(other.m_baseFlags),
      m_scheme(other.m_scheme)
{
    if (m_controller)
        m_controller->retain();
    if (m_scheme)
        m_scheme->addReference();
}

UBaseView::~UBaseView()
{
    removeAllViews();
    if (m_controller)
        m_controller->releaseController();
    if (m_scheme)
        m_scheme->releaseReference();
}

// --- controller and scheme

void UBaseView::setController(IController* controller)
{
    if (controller == m_controller)
        return;
    if (controller)
        controller->retain();
    if (m_controller)
        m_controller->releaseController();
    m_controller = controller;
    if (m_controller && m_name.empty() && isClass(kClassName))
        if (CmObject* owner = m_controller->getOwner())
            m_name = owner->getClassName();
}

void UBaseView::setScheme(UScheme* scheme)
{
    if (scheme == m_scheme)
        return;
    if (scheme)
        scheme->addReference();
    if (m_scheme)
        m_scheme->releaseReference();
    m_scheme = scheme;
}

UScheme& UBaseView::getScheme() const
{
    return m_scheme ? *m_scheme : UView::getScheme();
}

bool UBaseView::controllerIsOwn() const
{
    if (!m_controller)
        return false;
    if (m_controller->getOwner() == this)
        return true;
    const UWindow* window = getContainingWindow();
    return window && window->getController() == m_controller;
}

int32_t UBaseView::passToController(FMessage& message)
{
    if (CmObject* owner = m_controller->getOwner())
        return owner->notify(message);
    return m_controller->handleMessage(message);
}

// --- windows

UWindow* UBaseView::getContainingWindow() const
{
    UView* root = getWindow();
    return root && root->isA(UWindow::kClassName) ? static_cast<UWindow*>(root) : nullptr;
}

UWindow* UBaseView::getOwnWindow() const
{
    UView* parent = getParent();
    if (!parent || !parent->isA(UWindow::kClassName) || parent->getFirstSubview() != this)
        return nullptr;
    return static_cast<UWindow*>(parent);
}

void UBaseView::activateOwnWindow()
{
    if (UWindow* window = getOwnWindow())
        window->activate();
}

bool UBaseView::closeWindow()
{
    UWindow* window = getContainingWindow();
    return window && window->close();
}

void UBaseView::setHelpTopic(const char* topic)
{
    m_helpTopic = topic ? topic : "";
    if (UWindow* window = getOwnWindow())
        window->setHelpTopic(m_helpTopic.c_str());
}

bool UBaseView::activateController()
{
    if (!m_controller || !(m_baseFlags & kFocusControllerOnClick))
        return false;
    if (UWindow* window = getContainingWindow())
        window->setFocusController(m_controller);
    return true;
}

bool UBaseView::onMouseDown(platform::Point point)
{
    (void)activateController();
    return UView::onMouseDown(point);
}

void UBaseView::attached(UView* to)
{
    if (UWindow* window = getContainingWindow()) {
        if (!m_helpTopic.empty())
            window->setHelpTopic(m_helpTopic.c_str());
        if (!m_templateName.empty())
            if (IDialogTemplates* templates = dialogTemplates())
                if (CmObject* object = templates->findWindowObject(m_templateName.c_str()))
                    window->setComObject(object);
    }
    UView::attached(to);
}

void UBaseView::removed(UView* from)
{
    if (m_controller && (m_baseFlags & kFocusControllerOnClick))
        if (UWindow* window = getContainingWindow())
            if (window->getFocusController() == m_controller)
                window->setFocusController(nullptr);
    UView::removed(from);
}

void UBaseView::setTitle(const char* title)
{
    UView::setTitle(title);
    if (UWindow* window = getOwnWindow()) {
        window->setTitle(title);
        UController* controller = UController::instance();
        if (controller && window->nativeWindow())
            (void)controller->display().setTitle(window->nativeWindow(), title ? title : "");
    }
}

bool UBaseView::show()
{
    (void)UView::show();
    if (UWindow* window = getOwnWindow())
        window->show();
    return true;
}

bool UBaseView::hide()
{
    (void)UView::hide();
    if (UWindow* window = getOwnWindow())
        window->hide();
    return true;
}

void UBaseView::setWindowPosition(platform::Point position)
{
    m_baseFlags |= kPositionSet;
    if (UWindow* window = getOwnWindow()) {
        if (window->isA(UPanel::kClassName)) {
            const platform::Point origin = UPanel::documentAreaOrigin();
            position.x += origin.x;
            position.y += origin.y;
        }
        window->moveTo(position);
        return;
    }
    URect r = getFrame();
    r.moveTo({position.x, position.y});
    (void)setFrame(r, false);
}

platform::Point UBaseView::getWindowPosition() const
{
    if (UWindow* window = getOwnWindow()) {
        platform::Point position = window->getPosition();
        if (window->isA(UPanel::kClassName)) {
            const platform::Point origin = UPanel::documentAreaOrigin();
            position.x -= origin.x;
            position.y -= origin.y;
        }
        return position;
    }
    return {getFrame().left, getFrame().top};
}

void UBaseView::setWindowSize(platform::Point size)
{
    if (UWindow* window = getOwnWindow()) {
        window->setSize({size.x, size.y});
        return;
    }
    URect r = getFrame();
    r.right = r.left + size.x;
    r.bottom = r.top + size.y;
    (void)setFrame(r, false);
}

platform::Point UBaseView::getWindowSize() const
{
    if (UWindow* window = getOwnWindow()) {
        const platform::Size size = window->getNormalSize();
        return {size.width, size.height};
    }
    return {getFrame().getWidth(), getFrame().getHeight()};
}

void UBaseView::setSizeLimits(const URect& limits)
{
    m_sizeLimits = limits;
    if (UWindow* window = getOwnWindow())
        window->setSizeLimits({limits.left, limits.top, limits.right, limits.bottom});
}

void UBaseView::setMaximizedFrame(const URect& frame)
{
    m_maximizedFrame = frame;
    if (UWindow* window = getOwnWindow())
        window->setMaximizedFrame(ubaseview_detail::toPlatform(frame));
}

void UBaseView::setBackgroundBrush(const UBrush& brush)
{
    m_background = brush;
    m_baseFlags |= kBackgroundSet;
}

// --- window modes

void UBaseView::takeClassNameAsName()
{
    if (m_name.empty() && !isClass(kClassName))
        m_name = getClassName();
}

bool UBaseView::setStoredWindowMode(int32_t mode, bool overwrite)
{
    FDefaults* set = FDefaultPool::global().getDefaults(m_name.c_str(), 0, true);
    if (!set || (set->contains("State") && !overwrite))
        return false;
    return set->setInt("State", mode);
}

int32_t UBaseView::getStoredWindowMode(int32_t fallback) const
{
    FDefaults* set = FDefaultPool::global().getDefaults(m_name.c_str(), 0, true);
    if (!set || !set->contains("State"))
        return fallback;
    return set->getInt("State");
}

UWindow* UBaseView::createWindow(int32_t mode, const URect& rect)
{
    const platform::Rect r = ubaseview_detail::toPlatform(rect);
    const char* title = getTitle().c_str();
    switch (mode) {
    case kDocumentWindow: return new UDocWindow(r, m_style, title);
    case kPanel: {
        auto* panel = new UPanel(r, m_style, title);
        UController* controller = UController::instance();
        // Outside the frame a panel would fall behind the document windows it serves.
        if (controller && controller->startMode() != UController::kMdi)
            panel->setTopmost(true);
        return panel;
    }
    case kPopupWindow: return new UPopupWindow(r, m_style, title);
    case kDialog: return new UDialog(r, m_style, title);
    default: return nullptr;
    }
}

void UBaseView::comeBack()
{
    UWindow* window = getOwnWindow();
    if (!window)
        return;
    const platform::Point position = getWindowPosition();
    URect r = getFrame();
    r.moveTo({position.x, position.y});
    if (window->removeView(this))
        releaseReference();   // the window's reference; the owner keeps its own
    (void)window->close();
    if (window->isOpen())
        window->performClose();
    // The window may be the one whose event brought the view back: it goes at the next idle step.
    if (UController* controller = UController::instance())
        controller->deferRelease(window);
    else
        window->releaseReference();
    (void)setFrame(r, true);
}

UWindow* UBaseView::setWindowMode(int32_t mode, bool centre, bool show)
{
    takeClassNameAsName();
    if (mode == kStoredMode) {
        m_modeFlags |= 1;
        mode = getStoredWindowMode(kDocumentWindow);
        if (!(m_baseFlags & kPositionSet))
            centre = true;
    }
    // Modes nobody defined keep the view where it is, in its parent or its window.
    if (mode < kInParent || mode > kDialog || mode == kStoredMode)
        return nullptr;
    if (mode == kInParent) {
        if (getParent() && getParent()->isA(UWindow::kClassName))
            comeBack();
        m_windowMode = kInParent;
        return nullptr;
    }
    UWindow* ownerWindow = nullptr;
    if (UWindow* current = getContainingWindow())
        ownerWindow = current->owner();
    (void)setWindowMode(kInParent, true, true);
    // A view still placed in a plain parent belongs there: a window would stay empty.
    if (getParent())
        return nullptr;
    const URect rect = getFrame();
    const platform::Point position{rect.left, rect.top};
    UWindow* window = createWindow(mode, rect);
    if (!window)
        return nullptr;
    if (!window->nativeWindow() && !window->mdiWindow()) {
        window->releaseReference();
        return nullptr;
    }
    (void)setStoredWindowMode(mode, true);
    window->setTitle(getTitle().c_str());
    window->setController(m_controller);
    window->setName(m_name.c_str());
    if (m_sizeLimits.right > 0)
        window->setSizeLimits({m_sizeLimits.left, m_sizeLimits.top, m_sizeLimits.right, m_sizeLimits.bottom});
    window->setMaximizedFrame(ubaseview_detail::toPlatform(m_maximizedFrame));
    if (m_baseFlags & kBackgroundSet)
        window->setBackground(udraw::toPlatform(m_background.color));
    window->toolTips().activateToolTips(true);
    if (!m_helpTopic.empty())
        window->setHelpTopic(m_helpTopic.c_str());
    (void)setFrame(URect(window->getFrame().getWidth(), window->getFrame().getHeight()), false);
    setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
    addReference();   // the window's reference
    if (!window->addView(this))
        releaseReference();
    if (centre)
        window->centerOnScreen();
    else
        setWindowPosition(position);
    if (ownerWindow)
        ownerWindow->addSubWindow(window);
    m_windowMode = mode;
    if (show)
        (void)window->open();
    if (m_controller) {
        FMessage windowized("Windowized");
        windowized.setObjectArg("Window", window);
        (void)m_controller->handleMessage(windowized);
    }
    return window;
}

// --- layout, state and messages

bool UBaseView::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    UView* parent = getParent();
    if (!parent || countSubviews() != 1) {
        (void)UView::setSubviewFrame(subview, frame, redraw);
        return true;
    }
    if (subview)
        (void)subview->setFrame(frame, redraw);
    const bool wasFixed = (getFlags() & kFixedSubviews) != 0;
    setFixedSubviews(true);
    UView::sizeToFit(0, 0);
    setFixedSubviews(wasFixed);
    return parent->setSubviewFrame(this, getFrame(), redraw);
}

bool UBaseView::storeAttributes(FAttributes& attributes)
{
    UWindow* window = getOwnWindow();
    if (window && window->getController() && window->getController()->getOwner() != this)
        (void)window->storeAttributes(attributes);
    return true;
}

bool UBaseView::restoreAttributes(FAttributes& attributes)
{
    UWindow* window = getOwnWindow();
    if (window && window->getController() && window->getController()->getOwner() != this)
        (void)window->restoreAttributes(attributes);
    return true;
}

int32_t UBaseView::notify(FMessage& message)
{
    if (message.hasName("ContextMenu")) {
        int32_t result = 0;
        if ((m_modeFlags & 1) && getParent() && getParent()->isA(UWindow::kClassName)) {
            if (auto* menu = castTo<UContextMenu>(message.getObjectArg("ContextMenu"))) {
                // The item carries its own state: the view does not answer "MenuCanSelect".
                uint32_t flags = UMenuItem::kEnabled | UMenuItem::kFixedState;
                if (m_windowMode == kPanel)
                    flags |= UMenuItem::kChecked;
                (void)menu->addNewItem(translateText("Always on Top"), kAlwaysOnTopTag, this, nullptr, flags);
                result = 2;
            }
        }
        if (!m_controller || controllerIsOwn())
            return result;
        if (CmObject* owner = m_controller->getOwner())
            if (owner->isA("GEditUnitController"))
                return result;
        const int32_t answer = passToController(message);
        return answer != 0 ? answer : result;
    }
    if (message.hasName("MenuSelect")) {
        if (m_controller && !controllerIsOwn()) {
            const int32_t answer = m_controller->handleMessage(message);
            if (answer != 0)
                return answer;
        }
        if (message.getInt64Arg("Tag") != kAlwaysOnTopTag)
            return 0;
        if (m_windowMode == kDocumentWindow)
            (void)setWindowMode(kPanel, false, true);
        else if (m_windowMode == kPanel)
            (void)setWindowMode(kDocumentWindow, false, true);
        return 1;
    }
    if (message.hasName("SetActivePane")) {
        if (!m_helpTopic.empty())
            if (UWindow* window = getContainingWindow())
                window->setHelpTopic(m_helpTopic.c_str());
        if (m_controller && !controllerIsOwn()) {
            const int32_t answer = m_controller->handleMessage(message);
            if (answer != 0)
                return answer;
        }
        return 1;
    }
    if (!getOwnWindow() && m_controller && getContainingWindow() && m_controller->getOwner() != this)
        return m_controller->handleMessage(message);
    return 0;
}
