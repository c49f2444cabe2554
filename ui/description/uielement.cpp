#include "ui/description/uielement.h"

#include <array>
#include <unordered_map>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/xml/fxmlattribute.h"

CM_REGISTER_CLASS(UIElement, 0)
CM_REGISTER_CLASS(UIVariantElement, 0)

namespace uielement_detail {

constexpr std::array<const char*, UIElement::kKindCount> kElementNames = {
    "unknown", "comment", "skin", "header", "info", "include", "resources", "res", "bitmap", "filmstrip",
    "dbitmap", "themebitmap", "collection", "section", "cursor", "animation", "fontresource", "bitmapfont",
    "shape", "area", "preset", "scheme", "color", "size", "brush", "pen", "translations", "scripts",
    "script", "definitions", "define", "customsettings", "customitem", "customgroup", "templates", "frame",
    "row", "col", "font", "variant", "controller", "separated", "property", "for", "set", "mutable", "view",
    "template", "control", "align", "alternative", "button", "helpbutton", "switch", "checkbox",
    "radiobutton", "radiogroup", "scrollbar", "slider", "knob", "text", "edit", "valuebox", "rationalbox",
    "updownbox", "optmenu", "opttoggle", "bitmaptext", "image", "label", "textview", "expandable", "rowcol",
    "rack", "bitmapscale", "bitmapdisplay", "decor", "multipane", "listbox", "progressbar",
    "bitmapradiobutton", "graphics", "a", "customview", "scrolldisplay", "texteditor", "pathselector",
    "matrix", "columns", "column", "extensible", "sizehandle", "hoverpad",
};

UIElement* createPlainElement(int32_t kind)
{
    if (kind == UIElement::kVariant)
        return new UIVariantElement;
    return new UIElement(kind);
}

std::array<UIElementFactory::Creator, UIElement::kKindCount> makeCreators()
{
    std::array<UIElementFactory::Creator, UIElement::kKindCount> creators{};
    creators.fill(&createPlainElement);
    creators[UIElement::kFontResource] = nullptr;
    creators[UIElement::kBrush] = nullptr;
    creators[UIElement::kPen] = nullptr;
    return creators;
}

std::array<UIElementFactory::Creator, UIElement::kKindCount>& creators()
{
    static std::array<UIElementFactory::Creator, UIElement::kKindCount> table = makeCreators();
    return table;
}

// Templates keep the type the compiled skin gives them.
int32_t nodeTypeOf(int32_t kind)
{
    return kind == UIElement::kTemplate ? UIDescriptionNode::kTemplate : UIDescriptionNode::kElement;
}

} // namespace uielement_detail

UIElement::UIElement(int32_t kind)
    : UIDescriptionNode(uielement_detail::nodeTypeOf(kind), kindName(kind) ? kindName(kind) : ""), m_kind(kind)
{
}

const char* UIElement::kindName(int32_t kind)
{
    return kind >= 0 && kind < kKindCount ? uielement_detail::kElementNames[static_cast<size_t>(kind)] : nullptr;
}

int32_t UIElement::findKind(std::string_view tag)
{
    // Every tag of a document is looked up: a hash of the table, made once.
    static const std::unordered_map<std::string_view, int32_t> kinds = [] {
        std::unordered_map<std::string_view, int32_t> map;
        for (size_t i = 0; i < uielement_detail::kElementNames.size(); ++i)
            map.emplace(uielement_detail::kElementNames[i], static_cast<int32_t>(i)); // the first row wins
        return map;
    }();
    const auto found = kinds.find(tag);
    return found != kinds.end() ? found->second : -1;
}

void UIElement::readAttributes(CmContainer& attributes)
{
    const int32_t count = attributes.count();
    reserveAttributes(count);
    for (int32_t i = 0; i < count; ++i) {
        const auto* attribute = static_cast<const FXmlAttribute*>(attributes.at(i));
        setAttribute(attribute->getName(), attribute->getValue());
    }
}

UIElement* UIElementFactory::create(int32_t kind)
{
    if (kind < 0 || kind >= UIElement::kKindCount)
        return nullptr;
    const Creator creator = uielement_detail::creators()[static_cast<size_t>(kind)];
    return creator ? creator(kind) : nullptr;
}

UIElementFactory::Creator UIElementFactory::setCreator(int32_t kind, Creator creator)
{
    if (kind < 0 || kind >= UIElement::kKindCount)
        return nullptr;
    Creator& slot = uielement_detail::creators()[static_cast<size_t>(kind)];
    const Creator previous = slot;
    slot = creator;
    return previous;
}
