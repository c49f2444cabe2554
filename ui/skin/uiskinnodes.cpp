#include "ui/skin/uiskinnodes.h"

#include <algorithm>

#include "foundation/object/cmcontainer.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/skin/uiskinelementio.h"
#include "ui/skin/uiskinfactory.h"

using Orvantide::IPtr;

namespace uiskinnodes_detail {

void addNodeAttribute(CmContainer& attributes, const char* name, const std::string& value)
{
    skinelementio::add(attributes, name, value);
}

// Paths are kept in the stored form, with "\" between folders.
std::string nodeStoredPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

template <class Node>
FTagNode* makeNode()
{
    return new Node;
}

UIElement* createElementOfKind(int32_t kind)
{
    const auto factory = kElementTable[static_cast<size_t>(kind)].create;
    return factory ? factory() : nullptr;
}

} // namespace uiskinnodes_detail

using namespace uiskinnodes_detail;

// clang-format off
const std::array<FElementRow, UIElement::kKindCount> kElementTable = {{
    {"unknown", &makeNode<FTagNode>}, {"comment", &makeNode<FCommentNode>}, {"skin", &makeNode<FSkinNode>},
    {"header", &makeNode<FHeaderNode>}, {"info", &makeNode<FInfoNode>}, {"include", &makeNode<FIncludeNode>},
    {"resources", &makeNode<FResourcesNode>}, {"res", &makeNode<FResNode>}, {"bitmap", &makeNode<FBitmapNode>},
    {"filmstrip", &makeNode<FFilmStripNode>}, {"dbitmap", &makeNode<FDBitmapNode>},
    {"themebitmap", &makeNode<FThemeBitmapNode>}, {"collection", &makeNode<FCollectionNode>},
    {"section", &makeNode<FSectionNode>}, {"cursor", &makeNode<FCursorNode>},
    {"animation", &makeNode<FAnimationNode>}, {"fontresource", nullptr},
    {"bitmapfont", &makeNode<FBitmapFontNode>}, {"shape", &makeNode<FShapeNode>}, {"area", &makeNode<FAreaNode>},
    {"preset", &makeNode<FPresetNode>}, {"scheme", &makeNode<FSchemeNode>}, {"color", &makeNode<FColorNode>},
    {"size", &makeNode<FSizeNode>}, {"brush", nullptr}, {"pen", nullptr},
    {"translations", &makeNode<FTranslationsNode>}, {"scripts", &makeNode<FScriptsNode>},
    {"script", &makeNode<FScriptNode>}, {"definitions", &makeNode<FDefinitionsNode>},
    {"define", &makeNode<FDefineNode>}, {"customsettings", &makeNode<FCustomSettingsNode>},
    {"customitem", &makeNode<FCustomItemNode>}, {"customgroup", &makeNode<FCustomGroupNode>},
    {"templates", &makeNode<FTemplatesNode>}, {"frame", &makeNode<FFrameNode>}, {"row", &makeNode<FRowNode>},
    {"col", &makeNode<FColNode>}, {"font", &makeNode<FFontNode>}, {"variant", &makeNode<FVariantNode>},
    {"controller", &makeNode<FControllerNode>}, {"separated", &makeNode<FSeparatedNode>},
    {"property", &makeNode<FPropertyNode>}, {"for", &makeNode<FForNode>}, {"set", &makeNode<FSetNode>},
    {"mutable", &makeNode<FMutableNode>}, {"view", &makeNode<FViewNode>}, {"template", &makeNode<FTemplateNode>},
    {"control", &makeNode<FControlNode>}, {"align", &makeNode<FAlignNode>},
    {"alternative", &makeNode<FAlternativeNode>}, {"button", &makeNode<FButtonNode>},
    {"helpbutton", &makeNode<FHelpButtonNode>}, {"switch", &makeNode<FSwitchNode>},
    {"checkbox", &makeNode<FCheckBoxNode>}, {"radiobutton", &makeNode<FRadioButtonNode>},
    {"radiogroup", &makeNode<FRadioGroupNode>}, {"scrollbar", &makeNode<FScrollBarNode>},
    {"slider", &makeNode<FSliderNode>}, {"knob", &makeNode<FKnobNode>}, {"text", &makeNode<FTextNode>},
    {"edit", &makeNode<FEditNode>}, {"valuebox", &makeNode<FValueBoxNode>},
    {"rationalbox", &makeNode<FRationalBoxNode>}, {"updownbox", &makeNode<FUpDownBoxNode>},
    {"optmenu", &makeNode<FOptMenuNode>}, {"opttoggle", &makeNode<FOptToggleNode>},
    {"bitmaptext", &makeNode<FBitmapTextNode>}, {"image", &makeNode<FImageNode>}, {"label", &makeNode<FLabelNode>},
    {"textview", &makeNode<FTextViewNode>}, {"expandable", &makeNode<FExpandableNode>},
    {"rowcol", &makeNode<FRowColNode>}, {"rack", &makeNode<FRackNode>},
    {"bitmapscale", &makeNode<FBitmapScaleNode>}, {"bitmapdisplay", &makeNode<FBitmapDisplayNode>},
    {"decor", &makeNode<FDecorNode>}, {"multipane", &makeNode<FMultiPaneNode>}, {"listbox", &makeNode<FListBoxNode>},
    {"progressbar", &makeNode<FProgressBarNode>}, {"bitmapradiobutton", &makeNode<FBitmapRadioButtonNode>},
    {"graphics", &makeNode<FGraphicsNode>}, {"a", &makeNode<FLinkNode>}, {"customview", &makeNode<FCustomViewNode>},
    {"scrolldisplay", &makeNode<FScrollDisplayNode>}, {"texteditor", &makeNode<FTextEditorNode>},
    {"pathselector", &makeNode<FPathSelectorNode>}, {"matrix", &makeNode<FMatrixNode>},
    {"columns", &makeNode<FColumnsNode>}, {"column", &makeNode<FColumnNode>},
    {"extensible", &makeNode<FExtensibleNode>}, {"sizehandle", &makeNode<FSizeHandleNode>},
    {"hoverpad", &makeNode<FHoverPadNode>},
}};
// clang-format on

IPtr<FTagNode> FTagNode::createNode(int32_t kind)
{
    if (kind < 0 || kind >= kKindCount)
        return nullptr;
    const auto factory = kElementTable[static_cast<size_t>(kind)].create;
    return factory ? IPtr<FTagNode>::adopt(factory()) : nullptr;
}

IPtr<FTagNode> FTagNode::createNode(std::string_view elementName, CmContainer& attributes)
{
    auto node = createNode(findKind(elementName));
    if (node)
        node->readAttributes(attributes);
    return node;
}

SkinNodeFactories::SkinNodeFactories()
{
    for (int32_t kind = 0; kind < UIElement::kKindCount; ++kind)
        m_previous[static_cast<size_t>(kind)] = UIElementFactory::setCreator(
            kind, kElementTable[static_cast<size_t>(kind)].create ? &createElementOfKind : nullptr);
}

SkinNodeFactories::~SkinNodeFactories()
{
    for (int32_t kind = 0; kind < UIElement::kKindCount; ++kind)
        (void)UIElementFactory::setCreator(kind, m_previous[static_cast<size_t>(kind)]);
}

// ---------------------------------------------------------------------------------------------

void FCommentNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    setNodeName(getAttribute("comment"));
}

void FCommentNode::writeAttributes(CmContainer& attributes) const
{
    addNodeAttribute(attributes, "comment", getNodeName());
}

void FInfoNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    m_value = getAttribute("value");
}

void FInfoNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addNodeAttribute(attributes, "value", m_value);
}

void FResNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    m_path = nodeStoredPath(getAttribute("path"));
}

void FResNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    addNodeAttribute(attributes, "path", m_path);
}

void FScriptNode::setContentText(const char* text)
{
    this->text() = text ? text : "";
    m_compiled = nullptr;
}

void FScriptNode::appendText(std::string_view text)
{
    UIElement::appendText(text);
    m_compiled = nullptr;
}

void FPropertyNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    setNodeName(getAttribute("name"));
    setNodeText(getAttribute("value"));
}

void FPropertyNode::writeAttributes(CmContainer& attributes) const
{
    addNodeAttribute(attributes, "name", getNodeName());
    addNodeAttribute(attributes, "value", getNodeText());
}
