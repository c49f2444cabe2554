#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "ui/window/iwindowshape.h"

class FTagNode;
class FViewNode;
class IController;
class UBaseView;
class UIDescription;
class UView;
class UWindow;

// A template's window shape, kept on its template node (which holds objects, not shapes) and
// offered to the windows that show the template.
class UTemplateShape : public CmObject {
public:
    explicit UTemplateShape(IWindowShape* shape) : m_shape(Orvantide::IPtr<IWindowShape>::share(shape)) {}
    IWindowShape* getShape() const { return m_shape.get(); }

private:
    Orvantide::IPtr<IWindowShape> m_shape;
};

// Turns the templates of the current skin document into live view trees: a window, dialog or panel
// names a template and hands the controller that answers its values, conditions, sub-controllers
// and special views. Building is one recursive walk over the template's nodes: layout groups,
// variants, sub-controllers, separated parts, loops, symbols set for a subtree, mutable variables,
// radio groups, and one view or control per view element. Variables and symbols set while a
// subtree is built are gone when it is done. UI thread.
class UIViewBuilder {
public:
    // A loop runs at most this many passes, however wide its range.
    static constexpr int64_t kMaxLoopPasses = 10000;
    // Templates built inside templates nest at most this deep; a deeper one builds nothing.
    static constexpr int32_t kMaxTemplateNesting = 32;

    // The document templates and resources come from: the one set here (not counted; null: none),
    // else the current builder's.
    static void setDocument(UIDescription* document);
    static UIDescription* getDocument();
    // The template node of that name in the document; null without a document or template.
    static FTagNode* findTemplate(std::string_view name);

    // Builds the template with the controller into `base` (its subviews replaced) or into a new
    // UBaseView (the caller's reference). Null without a document or such a template, or without
    // a controller.
    static UView* createViewFromTemplate(const char* name, IController* controller, UView* base = nullptr);
    static UView* createViewFromNode(FTagNode& templateNode, IController* controller, UView* base);
    // Builds every child of the node into the view.
    static void buildChildren(UView& view, FTagNode& node, IController* controller);
    // Makes the view of one view or control element (the caller's reference; added to `parent`
    // when one is given, which then holds it and the answer is only borrowed). Null for an element
    // it cannot make.
    static UView* createView(FViewNode& node, IController* controller, UView* parent);

    // Builds the template into a modal dialog and runs it; false when the template is missing or
    // builds nothing. The views built take the dialog scheme; the scheme in force before is back
    // on every return.
    static bool runTemplateModal(const char* name, IController* controller, uint32_t style, const char* title,
                                 int32_t border);
    // Puts a built view into a window (which takes over the caller's reference) and sizes the window
    // around it (a negative border: the window scheme's margin); the window's size limits become its
    // current size up to unlimited.
    static void placeInWindow(UView& view, UWindow& window, int32_t border);

    // What runTemplateModal does with the dialog it made (tests replace it; the default runs it
    // modally). Answers the dialog's result.
    using ModalRunner = bool (*)(UBaseView& content, UWindow& dialog);
    static ModalRunner setModalRunner(ModalRunner runner);

    // Makes the skin manager's template builds and the dialogs' template lookups (IDialogTemplates)
    // go through this builder; start-up runs it.
    static void install();
};
