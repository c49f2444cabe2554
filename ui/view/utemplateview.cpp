#include "ui/view/utemplateview.h"

#include "foundation/value/fcontroller.h"

namespace utemplateview_detail {

UTemplateView::Builder& builder()
{
    static UTemplateView::Builder s_builder;
    return s_builder;
}

} // namespace utemplateview_detail

void UTemplateView::setTemplateBuilder(Builder builder)
{
    utemplateview_detail::builder() = std::move(builder);
}

UView* UTemplateView::buildFromTemplate(const char* templateName, IController* controller)
{
    const Builder& build = utemplateview_detail::builder();
    if (!build || !templateName || !controller)
        return nullptr;
    return build(templateName, controller);
}

UTemplateView::UTemplateView(const URect& frame, CmObject* model, const char* templateName, IController* controller,
                             const char* controllerPath)
    : UView(frame, nullptr), m_model(model), m_controller(controller),
      m_controllerPath(controllerPath ? controllerPath : ""), m_templateName(templateName ? templateName : "")
{
    if (m_model) {
        m_model->addReference();
        m_model->addDependent(this);
    }
    rebuild();
}

UTemplateView::~UTemplateView()
{
    if (m_model) {
        m_model->removeDependent(this);
        m_model->releaseReference();
    }
}

IController* UTemplateView::controllerToUse() const
{
    if (!m_controller || m_controllerPath.empty())
        return m_controller;
    CmObject* found = m_controller->findObject(m_controllerPath.c_str());
    if (!found)
        return nullptr;
    // Controllers that are objects stand on FController, which carries the controller part.
    return found->isA(FController::kClassName) ? static_cast<FController*>(found) : nullptr;
}

void UTemplateView::rebuild()
{
    if (m_content) {
        UView* old = m_content;
        m_content = nullptr;
        if (removeView(old))
            old->releaseReference();
    }
    if (IController* controller = controllerToUse())
        m_content = buildFromTemplate(m_templateName.c_str(), controller);
    if (m_content) {
        const URect& f = m_content->getFrame();
        (void)m_content->setFrame(URect(f.getWidth(), f.getHeight()), true);
        if (!addView(m_content)) {
            m_content->releaseReference();
            m_content = nullptr;
        } else {
            sizeToFit(0, 0);
            return;
        }
    }
    URect collapsed = getFrame();
    collapsed.right = collapsed.left;
    collapsed.bottom = collapsed.top;
    if (!collapsed.differs(getFrame()))
        return;
    if (UView* parent = getParent())
        (void)parent->setSubviewFrame(this, collapsed, isShown());
    else
        (void)setFrame(collapsed, false);
}

void UTemplateView::update(CmObject* sender, int32_t message)
{
    if (sender == m_model && message == 1)
        rebuild();
}
