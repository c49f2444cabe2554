#pragma once

#include <functional>
#include <string>

#include "ui/view/uview.h"

class IController;

// Hosts the view the UI description builds from a named template and builds it anew whenever its
// model announces a change (message 1). Without a controller, or when the template builds nothing,
// the view collapses to zero size at its top-left corner. UI thread.
class UTemplateView : public UView {
public:
    // The UI description's builder of named templates: a new view (the caller's reference) or null.
    // The skins install it at start-up; without one no template builds anything.
    using Builder = std::function<UView*(const char* templateName, IController* controller)>;
    static void setTemplateBuilder(Builder builder);
    static UView* buildFromTemplate(const char* templateName, IController* controller);

    // The model is retained and followed; a null path means none.
    UTemplateView(const URect& frame, CmObject* model, const char* templateName, IController* controller,
                  const char* controllerPath = nullptr);
    UTemplateView(const UTemplateView&) = delete;
    UTemplateView& operator=(const UTemplateView&) = delete;
    ~UTemplateView() override;
    CmObject* clone() const override { return nullptr; }

    void rebuild();
    UView* getContent() const { return m_content; }
    CmObject* getModel() const { return m_model; }
    void update(CmObject* sender, int32_t message) override;

private:
    IController* controllerToUse() const;

    CmObject* m_model = nullptr;         // retained; this view is its dependent
    IController* m_controller = nullptr; // borrowed: the owner of the window outlives its views
    std::string m_controllerPath;
    std::string m_templateName;
    UView* m_content = nullptr;          // a subview (the tree's reference)
};
