#include "ui/skin/ftagnode.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <limits>

#include "foundation/object/cmcontainer.h"
#include "foundation/xml/fxmlattribute.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uiskinelementio.h"

using Orvantide::IPtr;

namespace ftagnode_detail {

int32_t tagSaturate32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Leading blanks, a sign and decimal digits; the rest of the text is ignored. Saturates.
int32_t tagReadDecimal(const char* text, bool* found = nullptr)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t value = 0;
    bool any = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        any = true;
        if (value <= int64_t(INT32_MAX) + 1)
            value = value * 10 + (*text - '0');
    }
    if (found)
        *found = any;
    return tagSaturate32(negative ? -value : value);
}

bool tagContainsIgnoringCase(std::string_view text, std::string_view word)
{
    const auto match = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return match != text.end();
}

void tagAddAttribute(CmContainer& attributes, const char* name, const std::string& value)
{
    skinelementio::add(attributes, name, value);
}

} // namespace ftagnode_detail

using namespace ftagnode_detail;

// ---------------------------------------------------------------------------------------------
// FTagNode

FTagNode::FTagNode(int32_t kind, const char* name) : UIElement(kind), m_nodeName(name ? name : "") {}

FTagNode::~FTagNode()
{
    // Children that outlive the tree must not point back at it.
    for (const auto& child : childList())
        if (auto* node = static_cast<FTagNode*>(child.get()); node->m_parent == this)
            node->m_parent = nullptr;
}

void FTagNode::readAttributes(CmContainer& attributes)
{
    UIElement::readAttributes(attributes);
    m_nodeName = getAttribute("name");
    m_nodeText = getAttribute("data");
}

void FTagNode::writeAttributes(CmContainer& attributes) const
{
    tagAddAttribute(attributes, "name", m_nodeName);
    tagAddAttribute(attributes, "data", m_nodeText);
}

void FTagNode::resolve()
{
    for (const auto& child : childList())
        static_cast<FTagNode*>(child.get())->resolve();
}

void FTagNode::setContentText(const char* text)
{
    (void)text;
}

UIDescription* FTagNode::getDescription() const
{
    const FTagNode* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root != this ? root->getDescription() : nullptr;
}

FTagNode* FTagNode::getChildNode(int32_t index) const
{
    return static_cast<FTagNode*>(getChild(index));
}

void FTagNode::addChild(UIDescriptionNode* child)
{
    // A tree holds nodes only, so its children can be walked as nodes.
    FTagNode* const node = cast(child);
    if (!node)
        return;
    UIDescriptionNode::addChild(node);
    node->m_parent = this;
}

void FTagNode::addChildSorted(FTagNode* child)
{
    if (!child)
        return;
    if (!(UIDescription::getOptions() & UIDescription::kOptionSorted)) {
        addChild(child);
        return;
    }
    auto& children = childList();
    const auto at = std::upper_bound(children.begin(), children.end(), child->m_nodeName,
                                     [](const std::string& name, const IPtr<UIDescriptionNode>& entry) {
                                         return name < static_cast<FTagNode*>(entry.get())->m_nodeName;
                                     });
    children.insert(at, IPtr<UIDescriptionNode>::share(child));
    child->m_parent = this;
}

void FTagNode::insertChild(FTagNode* child, int32_t index)
{
    if (!child)
        return;
    auto& children = childList();
    const auto at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(children.size()));
    children.insert(children.begin() + at, IPtr<UIDescriptionNode>::share(child));
    child->m_parent = this;
}

IPtr<FTagNode> FTagNode::removeChild(FTagNode* child)
{
    auto& children = childList();
    const auto at = std::find_if(children.begin(), children.end(),
                                 [child](const IPtr<UIDescriptionNode>& entry) { return entry.get() == child; });
    if (at == children.end())
        return nullptr;
    auto taken = IPtr<FTagNode>::share(child);
    children.erase(at);
    return taken;
}

int32_t FTagNode::removeChildrenOfKind(int32_t kind)
{
    auto& children = childList();
    const auto removed = std::erase_if(children, [kind](const IPtr<UIDescriptionNode>& entry) {
        return static_cast<FTagNode*>(entry.get())->getKind() == kind;
    });
    return static_cast<int32_t>(removed);
}

FTagNode* FTagNode::getRoot()
{
    FTagNode* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

bool FTagNode::isAncestorOf(const FTagNode* node) const
{
    for (const FTagNode* at = node ? node->m_parent : nullptr; at; at = at->m_parent)
        if (at == this)
            return true;
    return false;
}

FTagNode* FTagNode::findAncestorOfKind(int32_t kind) const
{
    for (FTagNode* at = m_parent; at; at = at->m_parent)
        if (at->getKind() == kind)
            return at;
    return nullptr;
}

FTagNode* FTagNode::findChild(std::string_view name, int32_t kind, bool recursive) const
{
    for (const auto& entry : childList()) {
        auto* child = static_cast<FTagNode*>(entry.get());
        if (child->isKind(kind) && child->m_nodeName == name)
            return child;
        if (recursive && child->countChildren() > 0)
            if (FTagNode* found = child->findChild(name, kind, true))
                return found;
    }
    return nullptr;
}

FTagNode* FTagNode::findChildIndexed(std::string_view name, int32_t kind) const
{
    const auto& children = childList();
    if (children.size() <= 2)
        return findChild(name, kind, false);
    const auto nameOf = [&children](size_t i) -> const std::string& {
        return static_cast<FTagNode*>(children[i].get())->m_nodeName;
    };
    size_t low = 0;
    size_t high = children.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = nameOf(middle).compare(name);
        if (order == 0) {
            // The nearest node answering the kind in the run of equal names, looking back first.
            for (size_t i = middle + 1; i-- > 0 && nameOf(i) == name;)
                if (static_cast<FTagNode*>(children[i].get())->isKind(kind))
                    return static_cast<FTagNode*>(children[i].get());
            for (size_t i = middle + 1; i < children.size() && nameOf(i) == name; ++i)
                if (static_cast<FTagNode*>(children[i].get())->isKind(kind))
                    return static_cast<FTagNode*>(children[i].get());
            return nullptr;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

void FTagNode::collectChildren(std::vector<FTagNode*>& list, std::string_view prefix, int32_t kind) const
{
    for (const auto& entry : childList()) {
        auto* child = static_cast<FTagNode*>(entry.get());
        if (kind == kUnknown || (child->isKind(kind) && std::string_view(child->m_nodeName).starts_with(prefix)))
            list.push_back(child);
    }
}

FTagNode* FTagNode::findViewByName(std::string_view name) const
{
    for (const auto& entry : childList()) {
        auto* child = static_cast<FTagNode*>(entry.get());
        if (child->isKind(kView) && child->m_nodeName == name)
            return child;
        if (child->countChildren() == 0)
            continue;
        if (child->getKind() == kVariant && !conditionHolds(child->m_nodeName.c_str()))
            continue;
        if (FTagNode* found = child->findViewByName(name))
            return found;
    }
    return nullptr;
}

void FTagNode::collectViewNodes(std::vector<FTagNode*>& list) const
{
    for (const auto& entry : childList()) {
        auto* child = static_cast<FTagNode*>(entry.get());
        if (child->isKind(kView))
            list.push_back(child);
        else
            child->collectViewNodes(list);
    }
}

int32_t FTagNode::countProperties() const
{
    return static_cast<int32_t>(std::count_if(childList().begin(), childList().end(), [](const auto& entry) {
        return static_cast<FTagNode*>(entry.get())->getKind() == kProperty;
    }));
}

namespace ftagnode_detail {

const FTagNode* tagPropertyAt(const FTagNode& node, int32_t index)
{
    for (int32_t i = 0, count = node.countChildren(); i < count && index >= 0; ++i) {
        const FTagNode* child = node.getChildNode(i);
        if (child->getKind() == FTagNode::kProperty && index-- == 0)
            return child;
    }
    return nullptr;
}

} // namespace ftagnode_detail

const char* FTagNode::getPropertyName(int32_t index) const
{
    const FTagNode* property = tagPropertyAt(*this, index);
    return property ? property->m_nodeName.c_str() : nullptr;
}

const char* FTagNode::getPropertyValue(int32_t index) const
{
    const FTagNode* property = tagPropertyAt(*this, index);
    return property ? property->m_nodeText.c_str() : nullptr;
}

const char* FTagNode::getProperty(std::string_view name) const
{
    for (const auto& entry : childList()) {
        auto* child = static_cast<FTagNode*>(entry.get());
        if (child->getKind() == kProperty && child->m_nodeName == name)
            return child->m_nodeText.c_str();
    }
    return nullptr;
}

bool FTagNode::getBoolProperty(std::string_view name, bool fallback) const
{
    const char* value = getProperty(name);
    if (!value)
        return fallback;
    const std::string_view text(value);
    return text.find('1') != std::string_view::npos || tagContainsIgnoringCase(text, "yes") ||
           tagContainsIgnoringCase(text, "true");
}

int32_t FTagNode::getIntProperty(std::string_view name, int32_t fallback) const
{
    const char* value = getProperty(name);
    return value ? tagReadDecimal(value) : fallback;
}

// ---------------------------------------------------------------------------------------------
// FViewNode

void FViewNode::readAttributes(CmContainer& attributes)
{
    FTagNode::readAttributes(attributes);
    const UIAttributeList list(attributes);
    const char* size = list.getAttribute("size");
    URect rect;
    UPoint position;
    m_sizeExpression.clear();
    if (skinelementio::readFrame(size, position, m_width, m_height)) {
        m_position = {position.x, position.y};
    } else if (list.getRectAttribute("rect", rect)) {
        m_position = {rect.left, rect.top};
        m_width = uivalue::saturatedDifference(rect.right, rect.left);
        m_height = uivalue::saturatedDifference(rect.bottom, rect.top);
    } else if (size && *size) {
        m_sizeExpression = size;
    }
    m_attach = static_cast<uint32_t>(uiParseAttach(list.getAttribute("attach")));
    m_title = skinelementio::translated(list, "title");
    m_tip = skinelementio::translated(list, "tip");
    m_cursor = skinelementio::attributeText(list, "cursor");
    m_noFocus = skinelementio::attributeText(list, "focus").find("no") != std::string::npos ? 1 : 0;
}

void FViewNode::writeAttributes(CmContainer& attributes) const
{
    FTagNode::writeAttributes(attributes);
    std::string size;
    if (m_position.x || m_position.y || m_width || m_height)
        size = std::to_string(m_position.x) + "," + std::to_string(m_position.y) + "," + std::to_string(m_width) +
               "," + std::to_string(m_height);
    tagAddAttribute(attributes, "size", size);
    tagAddAttribute(attributes, "attach", uiFormatAttach(static_cast<int32_t>(m_attach)));
    tagAddAttribute(attributes, "title", skinelementio::untranslated(m_title));
    tagAddAttribute(attributes, "tip", skinelementio::untranslated(m_tip));
    tagAddAttribute(attributes, "cursor", m_cursor);
    tagAddAttribute(attributes, "focus", m_noFocus ? std::string("no") : std::string());
}

void FViewNode::resolve()
{
    (void)resolveFrame(0);
    FTagNode::resolve();
}

FTagNode* FViewNode::getTemplate() const
{
    if (getKind() == kTemplate)
        return const_cast<FViewNode*>(this);
    return findAncestorOfKind(kTemplate);
}

bool FViewNode::resolveFrame(int32_t depth)
{
    if (depth > kMaxResolveDepth)
        return false;
    if (m_sizeExpression.empty() || !s_frameEvaluator)
        return true;
    if (s_frameEvaluator(*this, depth))
        m_sizeExpression.clear();
    return true;
}

URect FViewNode::getFrame() const
{
    return URect(m_position.x, m_position.y, tagSaturate32(int64_t(m_position.x) + m_width),
                 tagSaturate32(int64_t(m_position.y) + m_height));
}

void FViewNode::setFrame(const URect& frame)
{
    m_position = {frame.left, frame.top};
    m_width = tagSaturate32(int64_t(frame.right) - frame.left);
    m_height = tagSaturate32(int64_t(frame.bottom) - frame.top);
}

// ---------------------------------------------------------------------------------------------
// FSkinNode

FTagNode* FSkinNode::getSection(int32_t kind)
{
    switch (kind) {
    case kHeader: return getHeader();
    case kResources: return getResources();
    case kScheme: return getScheme();
    case kTemplates: return getTemplates();
    case kScripts: return getScripts();
    case kDefinitions: return getDefinitions();
    default: return nullptr;
    }
}

FTagNode* FSkinNode::section(FTagNode*& cached, int32_t kind)
{
    if (cached && cached->getParent() == this)
        return cached;
    cached = nullptr;
    for (int32_t i = 0, count = countChildren(); i < count && !cached; ++i)
        if (getChildNode(i)->getKind() == kind)
            cached = getChildNode(i);
    if (!cached) {
        auto made = createNode(kind);
        addChild(made.get());
        cached = made.get();
    }
    return cached;
}
