#include "ui/view/uexpandview.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "platform/keys.h"
#include "ui/view/ulabel.h"
#include "ui/view/utemplateview.h"

CM_CLASS_WITHOUT_RECORD(UExpandView)

UExpandView::UExpandView(const URect& frame, uint32_t options, const char* title, UValue* value)
    : UView(frame, title), m_options(options), m_headerHeight(frame.getHeight()), m_name(title ? title : ""),
      m_value(value)
{
    if (options & kTitleLabel)
        (void)addView(new ULabel(URect(5, 0, 40, 20), title, UDrawDevice::kAlignLeft, ULabel::kFitWidth));
    if (m_value) {
        m_value->addReference();
        m_value->addDependent(this);
    }
}

UExpandView::UExpandView(const UExpandView& other)
    : UView(other), m_options(other.m_options), m_expanded(other.m_expanded), m_headerHeight(other.m_headerHeight),
      m_content(other.m_content), m_controller(other.m_controller), m_templateName(other.m_templateName),
      m_name(other.m_name), m_value(other.m_value)
{
    if (m_content)
        m_content->addReference();
    if (m_controller)
        m_controller->retain();
    if (m_value) {
        m_value->addReference();
        m_value->addDependent(this);
    }
}

UExpandView::~UExpandView()
{
    if (m_value) {
        m_value->removeDependent(this);
        m_value->releaseReference();
    }
    if (m_content && indexOfSubview(m_content) >= 0) {
        (void)UView::removeView(m_content);
        m_content->releaseReference();
    }
    if (m_content)
        m_content->releaseReference();
    if (m_controller)
        m_controller->releaseController();
}

void UExpandView::setContentView(UView* view)
{
    if (m_content || !view)
        return;
    view->addReference();
    m_content = view;
    if (m_options & kExpandedAtStart)
        (void)setExpanded(true);
}

void UExpandView::setTemplate(const char* templateName, IController* controller)
{
    if (!m_templateName.empty() || m_controller)
        return;
    m_templateName = templateName ? templateName : "";
    m_controller = controller;
    if (m_controller)
        m_controller->retain();
    if (m_options & kExpandedAtStart)
        (void)setExpanded(true);
}

void UExpandView::resizeTo(const URect& frame)
{
    if (!frame.differs(getFrame()))
        return;
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, frame, true);
    else
        (void)setFrame(frame, true);
}

bool UExpandView::setExpanded(bool expand)
{
    if (expand == m_expanded)
        return m_content != nullptr;
    if (expand) {
        if (!m_content && m_controller) {
            UView* built = UTemplateView::buildFromTemplate(m_templateName.c_str(), m_controller);
            m_content = built;
        }
        if (!m_content)
            return false;
        URect r = m_content->getFrame();
        r.moveTo({0, m_headerHeight});
        r.right = r.left + getFrame().getWidth();
        (void)m_content->setFrame(r, true);
        m_content->addReference();
        m_expanded = true;   // before adding: the content's own fitting reaches setSubviewFrame
        if (!UView::addView(m_content)) {
            m_content->releaseReference();
            m_expanded = false;
            return false;
        }
        const bool wasFixed = (getFlags() & kFixedSubviews) != 0;
        setFixedSubviews(true);
        sizeToFit(0, 0);
        setFixedSubviews(wasFixed);
    } else {
        if (!m_content)
            return false;
        if (UView::removeView(m_content))
            m_content->releaseReference();
        m_expanded = false;
        if (!(m_options & kKeepContent) && m_controller) {
            FMessage reset("Reset State");
            reset.setObjectArg("Parent", this);
            (void)m_controller->handleMessage(reset);
            m_content->releaseReference();
            m_content = nullptr;
        }
        URect r = getFrame();
        r.bottom = r.top + m_headerHeight;
        resizeTo(r);
    }
    invalidate();
    if (m_value && (m_value->getValue() != 0) != m_expanded)
        m_value->setValue(m_expanded ? 1 : 0);
    tellParent();
    return true;
}

void UExpandView::tellParent()
{
    UView* parent = getParent();
    if (!parent)
        return;
    FMessage aware("UExpandViewAware");
    if (parent->notify(aware) != 1)
        return;
    FMessage changed("expandStateChanged");
    changed.setObjectArg("ExpandView", this);
    (void)parent->notify(changed);
}

UView* UExpandView::findExpandAwareParent() const
{
    for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        FMessage aware("UExpandViewAware");
        if (ancestor->notify(aware) == 1)
            return ancestor;
    }
    return nullptr;
}

bool UExpandView::hasSiblingExpandViews(std::vector<UExpandView*>& list) const
{
    UView* parent = findExpandAwareParent();
    if (!parent)
        return false;
    std::vector<UView*> found;
    parent->collectViews(kClassName, found, true);
    for (UView* view : found)
        list.push_back(static_cast<UExpandView*>(view));
    return list.size() > 1;
}

void UExpandView::setExpandedForAll(bool expand)
{
    std::vector<UExpandView*> list;
    if (!hasSiblingExpandViews(list)) {
        (void)setExpanded(expand);
        return;
    }
    for (UExpandView* view : list)
        (void)view->setExpanded(expand);
}

void UExpandView::expandExclusively()
{
    std::vector<UExpandView*> list;
    if (hasSiblingExpandViews(list))
        for (UExpandView* view : list)
            if (view != this)
                (void)view->setExpanded(false);
    (void)setExpanded(true);
}

void UExpandView::toggle(bool expand)
{
    const uint32_t modifiers = host() ? host()->modifiers() : 0;
    if (modifiers & UKeyCode::kCtrl)
        (void)setExpanded(expand);
    else if (modifiers & UKeyCode::kAlt)
        setExpandedForAll(expand);
    else if (expand)
        expandExclusively();
    else
        (void)setExpanded(false);
}

bool UExpandView::onMouseDown(platform::Point point)
{
    if ((m_options & kHeaderToggles) && point.y < m_headerHeight) {
        toggle(!m_expanded);
        return true;
    }
    return UView::onMouseDown(point);
}

bool UExpandView::containsView(const UView* view) const
{
    if (UView::containsView(view))
        return true;
    // A kept content view lives detached while collapsed.
    return m_content && !m_content->getParent() && view && m_content->contains(view);
}

bool UExpandView::setSubviewFrame(UView* subview, const URect& frame, bool redraw)
{
    (void)UView::setSubviewFrame(subview, frame, redraw);
    if (subview && subview == m_content && m_expanded) {
        URect r = getFrame();
        r.bottom = r.top + m_headerHeight + subview->getFrame().getHeight();
        resizeTo(r);
    }
    return true;
}

void UExpandView::update(CmObject* sender, int32_t message)
{
    if (!m_value || sender != m_value)
        return;
    if (message == 1) {
        const bool expand = m_value->getValue() != 0;
        if (expand != m_expanded)
            (void)setExpanded(expand);
    } else if (message == 2) {
        UValue* value = m_value;
        m_value = nullptr;
        value->removeDependent(this);
        if (value->getRefCount() > 1)
            value->releaseReference();
    }
}
