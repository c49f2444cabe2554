#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "foundation/object/funknown.h"
#include "ui/description/uielement.h"

class CmContainer;
class UFont;
class UIDescription;

// One node of a UI description tree: an element of the description with its parent, its children in
// document order, a name (the "name" attribute, or a comment's text) and a text (the "data"
// attribute). Its kind is the row of its element in the element table; every node class answers
// exactly that kind, so making a node by kind, by element name and writing the name back agree.
// A node holds one reference on each child; the tree's root is held by its document. UI thread.
class FTagNode : public UIElement {
public:
    // Deeper trees are refused by the reader and the writer: every walk over a tree recurses.
    static constexpr int32_t kMaxDepth = 256;

    explicit FTagNode(const char* name = nullptr) : FTagNode(kUnknown, name) {}
    FTagNode(const FTagNode&) = delete;
    FTagNode& operator=(const FTagNode&) = delete;
    ~FTagNode() override;

    // A new empty node of the kind's class; null for a kind outside 0..92 or without a class
    // ("fontresource", "brush", "pen").
    static Orvantide::IPtr<FTagNode> createNode(int32_t kind);
    // The node of an element (name compared byte for byte), filled from its FXmlAttribute list; null
    // for a name outside the table or a kind without a class.
    static Orvantide::IPtr<FTagNode> createNode(std::string_view elementName, CmContainer& attributes);
    // The element name of the node's kind.
    const char* getElementName() const { return kindName(getKind()); }

    // Sets the name from "name" and the text from "data"; every attribute is also kept as read.
    void readAttributes(CmContainer& attributes) override;
    // Adds FXmlAttribute objects: "name" and "data" with the current values, then the other kept
    // attributes in the order read.
    virtual void writeAttributes(CmContainer& attributes) const;
    // Prepares the subtree once the document is complete.
    virtual void resolve();
    virtual void setContentText(const char* text);
    // Null: no character content.
    virtual const char* getContentText() const { return nullptr; }
    // The document the tree belongs to; null outside a "skin" root.
    virtual UIDescription* getDescription() const;
    // A new empty node of the same class.
    virtual Orvantide::IPtr<FTagNode> newInstance() const { return Orvantide::IPtr<FTagNode>::adopt(new FTagNode); }
    // True for 0 (any kind), for the node's own kind and for the kind of each base class.
    virtual bool isKind(int32_t kind) const { return kind == kUnknown || kind == getKind(); }

    const std::string& getNodeName() const { return m_nodeName; }
    void setNodeName(std::string_view name) { m_nodeName = name; }
    void appendName(std::string_view text) { m_nodeName.append(text); }
    const std::string& getNodeText() const { return m_nodeText; }
    void setNodeText(std::string_view text) { m_nodeText = text; }

    // Tree structure. A node added takes this node as parent; the tree holds a reference of its own.
    FTagNode* getParent() const { return m_parent; }
    FTagNode* getChildNode(int32_t index) const;
    void addChild(UIDescriptionNode* child) override;
    bool isTreeNode() const override { return true; }
    // The node, when it is one of a tree.
    static FTagNode* cast(UIDescriptionNode* node) { return node && node->isTreeNode() ? static_cast<FTagNode*>(node) : nullptr; }
    // In name order after equal names while sorted lookup is on (UIDescription::kOptionSorted);
    // else at the end.
    void addChildSorted(FTagNode* child);
    // The index is clamped to 0..countChildren().
    void insertChild(FTagNode* child, int32_t index);
    // Hands the tree's reference to the caller (null when the node is not a child). The node keeps
    // its parent field.
    Orvantide::IPtr<FTagNode> removeChild(FTagNode* child);
    // Removes every child of exactly that kind; answers how many.
    int32_t removeChildrenOfKind(int32_t kind);
    FTagNode* getRoot();
    // True when this node is on the node's parent chain.
    bool isAncestorOf(const FTagNode* node) const;
    // The nearest ancestor (not this node) of exactly that kind, or null.
    FTagNode* findAncestorOfKind(int32_t kind) const;

    // Lookups; absence is null. Kind 0 matches every node.
    FTagNode* findChild(std::string_view name, int32_t kind, bool recursive = false) const;
    // For children kept in name order.
    FTagNode* findChildIndexed(std::string_view name, int32_t kind) const;
    // Children answering the kind whose name starts with the prefix; kind 0 takes every child.
    void collectChildren(std::vector<FTagNode*>& list, std::string_view prefix, int32_t kind) const;
    // The first view node of that name in the subtree (depth first); a "variant" whose condition
    // fails for the current view builder is not searched.
    FTagNode* findViewByName(std::string_view name) const;
    // Every view node of the subtree that is not inside another one.
    void collectViewNodes(std::vector<FTagNode*>& list) const;

    // The font of the nearest enclosing "font" element (this node's parent chain); false when there
    // is none or it makes no font, leaving the font as it was.
    bool findFont(UFont& font) const;

    // "property" children: a name and a value each, in document order.
    int32_t countProperties() const;
    const char* getPropertyName(int32_t index) const;
    const char* getPropertyValue(int32_t index) const;
    // The value of the first property of that name, or null.
    const char* getProperty(std::string_view name) const;
    // True when the value holds "1", "yes" or "true" (the last two in any case).
    bool getBoolProperty(std::string_view name, bool fallback) const;
    int32_t getIntProperty(std::string_view name, int32_t fallback) const;

    // Whether a "variant" condition holds for the current view builder; the view builder installs
    // it. Without one every condition holds.
    using ConditionCheck = bool (*)(const char* condition);
    static void setConditionCheck(ConditionCheck check) { s_conditionCheck = check; }
    static bool conditionHolds(const char* condition) { return !s_conditionCheck || s_conditionCheck(condition); }

protected:
    FTagNode(int32_t kind, const char* name);

private:
    FTagNode* m_parent = nullptr;
    std::string m_nodeName;
    std::string m_nodeText;
    static inline ConditionCheck s_conditionCheck = nullptr;
};

// The base of every view and control node: a frame relative to the parent view, a size expression
// still to be evaluated, attachments, title, tip, cursor and focus.
class FViewNode : public FTagNode {
public:
    static constexpr int32_t kMaxResolveDepth = 10;

    FViewNode() : FViewNode(kView, nullptr) {}
    Orvantide::IPtr<FTagNode> newInstance() const override { return Orvantide::IPtr<FTagNode>::adopt(new FViewNode); }
    bool isKind(int32_t kind) const override { return kind == kView || FTagNode::isKind(kind); }

    // Reads "size" (four plain numbers, or an expression kept pending), "attach", "title", "tip",
    // "cursor" and "focus".
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // resolveFrame(0), then the children.
    void resolve() override;

    // The nearest "template" on the parent chain (a template answers itself).
    virtual FTagNode* getTemplate() const;
    // Evaluates a pending size expression and clears it. False above kMaxResolveDepth (a cycle) or
    // when the evaluation fails (the expression stays pending).
    virtual bool resolveFrame(int32_t depth);

    // The attribute values' code installs how size expressions are evaluated; false leaves the
    // frame as it was. Without one an expression stays pending.
    using FrameEvaluator = bool (*)(FViewNode& node, int32_t depth);
    static void setFrameEvaluator(FrameEvaluator evaluator) { s_frameEvaluator = evaluator; }

    // Right and bottom saturate at the 32-bit range.
    URect getFrame() const;
    // The frame; when it is empty, the union of the bounds of the nearest view nodes inside.
    URect getContentBounds() const;
    void setFrame(const URect& frame);
    const Orvantide::Point& getPosition() const { return m_position; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    const std::string& getSizeExpression() const { return m_sizeExpression; }
    void setSizeExpression(std::string_view expression) { m_sizeExpression = expression; }
    uint32_t getAttach() const { return m_attach; }
    void setAttach(uint32_t attach) { m_attach = attach; }
    const std::string& getTitle() const { return m_title; }
    void setTitle(std::string_view title) { m_title = title; }
    const std::string& getTip() const { return m_tip; }
    void setTip(std::string_view tip) { m_tip = tip; }
    const std::string& getCursorName() const { return m_cursor; }
    void setCursorName(std::string_view cursor) { m_cursor = cursor; }
    bool hasNoFocus() const { return m_noFocus != 0; }
    void setNoFocus(bool noFocus) { m_noFocus = noFocus ? 1 : 0; }

protected:
    FViewNode(int32_t kind, const char* name) : FTagNode(kind, name) {}

private:
    Orvantide::Point m_position;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_sizeExpression;
    uint32_t m_attach = 0;
    std::string m_title;
    std::string m_tip;
    std::string m_cursor;
    int32_t m_noFocus = 0;
    static inline FrameEvaluator s_frameEvaluator = nullptr;
};

// The root of a document tree ("skin"): answers its document and its six sections, each made and
// appended on first use, so each stands at most once under the root.
class FSkinNode : public FTagNode {
public:
    explicit FSkinNode(UIDescription* description = nullptr) : FTagNode(kSkin, nullptr), m_description(description) {}
    Orvantide::IPtr<FTagNode> newInstance() const override { return Orvantide::IPtr<FTagNode>::adopt(new FSkinNode); }
    bool isKind(int32_t kind) const override { return kind == kSkin || FTagNode::isKind(kind); }
    UIDescription* getDescription() const override { return m_description; }
    void setDescription(UIDescription* description) { m_description = description; }

    FTagNode* getHeader() { return section(m_header, kHeader); }
    FTagNode* getResources() { return section(m_resources, kResources); }
    FTagNode* getScheme() { return section(m_scheme, kScheme); }
    FTagNode* getTemplates() { return section(m_templates, kTemplates); }
    FTagNode* getScripts() { return section(m_scripts, kScripts); }
    FTagNode* getDefinitions() { return section(m_definitions, kDefinitions); }
    // The section of a section kind (header, resources, scheme, templates, scripts, definitions);
    // null for any other kind.
    FTagNode* getSection(int32_t kind);

private:
    FTagNode* section(FTagNode*& cached, int32_t kind);

    UIDescription* m_description; // not counted: the document owns the root
    FTagNode* m_header = nullptr;
    FTagNode* m_resources = nullptr;
    FTagNode* m_scheme = nullptr;
    FTagNode* m_templates = nullptr;
    FTagNode* m_scripts = nullptr;
    FTagNode* m_definitions = nullptr;
};
