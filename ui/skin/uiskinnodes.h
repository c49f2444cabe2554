#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/image/ucolor.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmobject.h"
#include "platform/keys.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiattributevalue.h"

// The node classes of the element table, one per element. Each reads its element's attributes into
// typed fields (unreadable values keep the default, numbers saturate), writes every attribute it
// describes back, and says whether it stays in the tree; each answers its own kind and the kinds of
// its bases.
#define WS_SKIN_NODE_BODY(Class, Base, KindValue)                                                        \
public:                                                                                               \
    static constexpr int32_t kKind = KindValue;                                                       \
    Orvantide::IPtr<FTagNode> newInstance() const override { return Orvantide::IPtr<FTagNode>::adopt(new Class); } \
    bool isKind(int32_t kind) const override { return kind == kKind || Base::isKind(kind); }           \
                                                                                                      \
protected:                                                                                            \
    Class(int32_t kind, const char* name) : Base(kind, name) {}                                       \
                                                                                                      \
public:

// A plain node class of the table: only its kind and its bases.
#define WS_SKIN_NODE(Class, Base, KindValue)                                                             \
    class Class : public Base {                                                                       \
        WS_SKIN_NODE_BODY(Class, Base, KindValue)                                                     \
        Class() : Base(kKind, nullptr) {}                                                             \
    };

// An XML comment; its text is the node's name.
class FCommentNode : public FTagNode {
    WS_SKIN_NODE_BODY(FCommentNode, FTagNode, kComment)
    explicit FCommentNode(const char* text = nullptr) : FTagNode(kKind, text) {}
    // The reader delivers a long comment in pieces.
    void appendText(std::string_view text) override
    {
        appendName(text);
        UIElement::appendText(text);
    }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
};

WS_SKIN_NODE(FHeaderNode, FTagNode, kHeader)

class FInfoNode : public FTagNode {
    WS_SKIN_NODE_BODY(FInfoNode, FTagNode, kInfo)
    explicit FInfoNode(const char* name = nullptr, const char* value = nullptr)
        : FTagNode(kKind, name), m_value(value ? value : "")
    {
    }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getValue() const { return m_value; }

private:
    std::string m_value;
};

// A further description file: "file" is kept in the name, with "/" stored as "\".
class FIncludeNode : public FTagNode {
    WS_SKIN_NODE_BODY(FIncludeNode, FTagNode, kInclude)
    FIncludeNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // Empty: always included.
    const std::string& getCondition() const { return m_condition; }

private:
    std::string m_condition;
};

WS_SKIN_NODE(FResourcesNode, FTagNode, kResources)

// A resource read from a file; "path" is stored with "/" as "\" and written as stored.
class FResNode : public FTagNode {
    WS_SKIN_NODE_BODY(FResNode, FTagNode, kRes)
    FResNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getPath() const { return m_path; }
    void setPath(std::string_view path) { m_path = path; }

protected:
    FResNode(int32_t kind, const char* name, const char* path) : FTagNode(kind, name), m_path(path ? path : "") {}

private:
    std::string m_path;
};

class FBitmapNode : public FResNode {
    WS_SKIN_NODE_BODY(FBitmapNode, FResNode, kBitmap)
    explicit FBitmapNode(const char* name = nullptr, const char* path = nullptr) : FResNode(kKind, name, path) {}
    // Reading again drops the picture made before and the mask.
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !getPath().empty(); }
    // "temporary" in the text: the document lets the picture go once the resources are prepared.
    bool isTemporary() const;
    void clearMask() { m_hasMask = false, m_mask = UColor(); }
    using UIDescriptionNode::setPicture;
    // Releases the picture made before and keeps a reference on this one (null clears).
    void setPicture(CmObject* picture) { m_picture = Orvantide::IPtr<CmObject>::share(picture); }
    CmObject* getPictureObject() const { return m_picture.get(); }
    bool hasMask() const { return m_hasMask; }
    const UColor& getMask() const { return m_mask; }
    void setMask(const UColor& mask) { m_mask = mask, m_hasMask = true; }
    int16_t getAlpha() const { return m_alpha; }
    void setAlpha(int16_t alpha) { m_alpha = alpha; }

private:
    bool m_hasMask = false;
    UColor m_mask;
    int16_t m_alpha = -1;
    Orvantide::IPtr<CmObject> m_picture;
};

// Equal frames in a row or column of one picture.
class FFilmStripNode : public FBitmapNode {
    WS_SKIN_NODE_BODY(FFilmStripNode, FBitmapNode, kFilmstrip)
    FFilmStripNode() : FBitmapNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return FBitmapNode::isValid() && m_frameCount > 0; }
    int32_t getFrameCount() const { return m_frameCount; }
    int32_t getDefaultFrame() const { return m_defaultFrame; }
    // 0 vertical, 1 horizontal.
    int32_t getFrameAlign() const { return m_frameAlign; }
    int32_t getInterval() const { return m_interval; }

private:
    int32_t m_frameCount = 0;
    int32_t m_defaultFrame = 0;
    int32_t m_frameAlign = 0;
    int32_t m_interval = 100;
};

// A picture stretched to any size around its inner part.
class FDBitmapNode : public FBitmapNode {
    WS_SKIN_NODE_BODY(FDBitmapNode, FBitmapNode, kDBitmap)
    FDBitmapNode() : FBitmapNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // 1 repeat horizontally, 2 vertically.
    int32_t getStyle() const { return m_style; }
    const URect& getCenter() const { return m_center; }

private:
    int32_t m_style = 0;
    URect m_center;
};

class FThemeBitmapNode : public FBitmapNode {
    WS_SKIN_NODE_BODY(FThemeBitmapNode, FBitmapNode, kThemeBitmap)
    FThemeBitmapNode() : FBitmapNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getGroup() const { return m_group; }

private:
    std::string m_group;
};

// Bitmaps shown as one set; the document builds the collection on first request and keeps it here.
class FCollectionNode : public FTagNode {
    WS_SKIN_NODE_BODY(FCollectionNode, FTagNode, kCollection)
    FCollectionNode() : FTagNode(kKind, nullptr) {}
    void setCollection(CmObject* collection) { m_collection = Orvantide::IPtr<CmObject>::share(collection); }
    CmObject* getCollection() const { return m_collection.get(); }

private:
    Orvantide::IPtr<CmObject> m_collection;
};

// A part of a picture file.
class FSectionNode : public FBitmapNode {
    WS_SKIN_NODE_BODY(FSectionNode, FBitmapNode, kSectionKind)
    FSectionNode() : FBitmapNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override;
    const URect& getRect() const { return m_rect; }

private:
    URect m_rect;
};

class FCursorNode : public FResNode {
    WS_SKIN_NODE_BODY(FCursorNode, FResNode, kCursor)
    explicit FCursorNode(const char* name = nullptr, const char* path = nullptr) : FResNode(kKind, name, path) {}
    // A path other than the one read before lets the loaded cursor go.
    void readAttributes(CmContainer& attributes) override;
    bool isValid() const override { return !getPath().empty(); }
    void setCursor(CmObject* cursor) { m_cursor = Orvantide::IPtr<CmObject>::share(cursor); }
    CmObject* getCursor() const { return m_cursor.get(); }

private:
    Orvantide::IPtr<CmObject> m_cursor;
};

// Keeps a copy of every attribute for the document to read when it makes the animation.
class FAnimationNode : public FTagNode {
    WS_SKIN_NODE_BODY(FAnimationNode, FTagNode, kAnimation)
    FAnimationNode();
    ~FAnimationNode() override;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // The "bitmap" of the copied attributes; false when it is empty.
    bool getBitmapName(std::string& name) const;
    int16_t getMode() const { return m_mode; }
    // Null before reading.
    const CmArray* getCopiedAttributes() const { return m_attributes.get(); }

private:
    int16_t m_mode = 0;
    Orvantide::IPtr<CmArray> m_attributes;
};

// Glyphs in a picture, with a font to fall back on for the characters it lacks.
class FBitmapFontNode : public FTagNode {
    WS_SKIN_NODE_BODY(FBitmapFontNode, FTagNode, kBitmapFont)
    FBitmapFontNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getBitmapName() const { return m_bitmap; }
    const std::string& getChars() const { return m_chars; }
    const std::string& getCharWidth() const { return m_charWidth; }
    int16_t getColumns() const { return m_columns; }
    int16_t getGivenWidth() const { return m_givenWidth; }
    const std::string& getFallback() const { return m_fallback; }
    void setBitmapFont(CmObject* font) { m_font = Orvantide::IPtr<CmObject>::share(font); }
    CmObject* getBitmapFont() const { return m_font.get(); }
    // Made from the "fallback" text (nothing when it is empty), replacing the one made before.
    void makeFallbackFont();
    CmObject* getFallbackFont() const { return m_fallbackFont.get(); }

private:
    std::string m_bitmap;
    std::string m_chars;
    std::string m_charWidth;
    int16_t m_columns = 1;
    int16_t m_givenWidth = 0;
    std::string m_fallback;
    Orvantide::IPtr<CmObject> m_font;
    Orvantide::IPtr<CmObject> m_fallbackFont;
};

// A window outline from the pictures of its "area" children; the document builds it on first
// request and keeps it here.
class FShapeNode : public FTagNode {
    WS_SKIN_NODE_BODY(FShapeNode, FTagNode, kShape)
    FShapeNode() : FTagNode(kKind, nullptr) {}
    void setShape(Orvantide::FUnknown* shape) { m_shape = Orvantide::IPtr<Orvantide::FUnknown>::share(shape); }
    Orvantide::FUnknown* getShape() const { return m_shape.get(); }

private:
    Orvantide::IPtr<Orvantide::FUnknown> m_shape;
};

// One part of a shape: a picture without its mask colour.
class FAreaNode : public FTagNode {
    WS_SKIN_NODE_BODY(FAreaNode, FTagNode, kArea)
    FAreaNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_bitmap.empty(); }
    const std::string& getBitmapName() const { return m_bitmap; }
    const UPoint& getOffset() const { return m_offset; }
    int32_t getAttach() const { return m_attach; }

private:
    std::string m_bitmap;
    UPoint m_offset;
    int32_t m_attach = 0;
};

class FPresetNode : public FResNode {
    WS_SKIN_NODE_BODY(FPresetNode, FResNode, kPreset)
    FPresetNode() : FResNode(kKind, nullptr, nullptr) {}
    static constexpr int32_t kTemporary = 1;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !getPath().empty(); }
    int32_t getFlags() const { return m_flags; }

private:
    int32_t m_flags = 0;
};

WS_SKIN_NODE(FSchemeNode, FTagNode, kScheme)

class FColorNode : public FTagNode {
    WS_SKIN_NODE_BODY(FColorNode, FTagNode, kColor)
    explicit FColorNode(const char* name = nullptr) : FTagNode(kKind, name) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const UColor& getColor() const { return m_color; }
    void setColor(const UColor& color) { m_color = color; }

private:
    UColor m_color;
};

// A named size; without "value" a metric name takes the look's metric as it is when read.
class FSizeNode : public FTagNode {
    WS_SKIN_NODE_BODY(FSizeNode, FTagNode, kSize)
    explicit FSizeNode(const char* name = nullptr) : FTagNode(kKind, name) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getValue() const { return m_value; }

private:
    int32_t m_value = 0;
};

WS_SKIN_NODE(FTranslationsNode, FIncludeNode, kTranslations)
WS_SKIN_NODE(FScriptsNode, FTagNode, kScripts)

// A script; its character content is the source. New source drops what was compiled from the old.
class FScriptNode : public FTagNode {
    WS_SKIN_NODE_BODY(FScriptNode, FTagNode, kScript)
    FScriptNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override
    {
        FTagNode::readAttributes(attributes);
        m_compiled = nullptr;
    }
    void setContentText(const char* text) override;
    const char* getContentText() const override { return getText().c_str(); }
    void appendText(std::string_view text) override;
    void setCompiled(CmObject* compiled) { m_compiled = Orvantide::IPtr<CmObject>::share(compiled); }
    CmObject* getCompiled() const { return m_compiled.get(); }

private:
    Orvantide::IPtr<CmObject> m_compiled;
};

WS_SKIN_NODE(FDefinitionsNode, FTagNode, kDefinitions)

// A named integer.
class FDefineNode : public FTagNode {
    WS_SKIN_NODE_BODY(FDefineNode, FTagNode, kDefine)
    FDefineNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getValue() const { return m_value; }

private:
    int32_t m_value = 0;
};

// A user-configurable arrangement of items.
class FCustomSettingsNode : public FTagNode {
    WS_SKIN_NODE_BODY(FCustomSettingsNode, FTagNode, kCustomSettings)
    explicit FCustomSettingsNode(const char* name = nullptr) : FTagNode(kKind, name) {}
    static constexpr int32_t kExtended = 0x8;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getTitle() const { return m_title; }
    const std::string& getCategory() const { return m_category; }

private:
    int32_t m_style = 0;
    std::string m_title;
    std::string m_category;
};

class FCustomItemNode : public FTagNode {
    WS_SKIN_NODE_BODY(FCustomItemNode, FTagNode, kCustomItem)
    explicit FCustomItemNode(const char* name = nullptr) : FTagNode(kKind, name) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getTitle() const { return m_title; }
    const std::string& getAlternative() const { return m_alternative; }
    const std::string& getGroup() const { return m_group; }
    int32_t getStyle() const { return m_style; }
    const std::string& getCondition() const { return m_condition; }
    const std::string& getCommand() const { return m_command; }
    const UKeyCode& getShortcut() const { return m_shortcut; }

private:
    std::string m_title;
    std::string m_alternative;
    std::string m_group;
    int32_t m_style = 0;
    std::string m_condition;
    std::string m_command;
    UKeyCode m_shortcut{};
};

class FCustomGroupNode : public FTagNode {
    WS_SKIN_NODE_BODY(FCustomGroupNode, FTagNode, kCustomGroup)
    FCustomGroupNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getParentGroup() const { return m_parentGroup; }
    int32_t getStyle() const { return m_style; }
    int32_t getAttach() const { return m_attach; }

private:
    std::string m_parentGroup;
    int32_t m_style = 0;
    int32_t m_attach = 0;
};

WS_SKIN_NODE(FTemplatesNode, FTagNode, kTemplates)

// A layout box; "row" and "col" lay their content out along one direction.
class FFrameNode : public FTagNode {
    WS_SKIN_NODE_BODY(FFrameNode, FTagNode, kFrame)
    FFrameNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t getMargin() const { return m_margin; }
    int32_t getSpacing() const { return m_spacing; }
    int32_t getAttach() const { return m_attach; }
    int32_t getStyle() const { return m_style; }
    const std::string& getTitle() const { return m_title; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_margin = 0;
    int32_t m_spacing = 0;
    int32_t m_attach = 0;
    int32_t m_style = 0;
    std::string m_title;
};

WS_SKIN_NODE(FRowNode, FFrameNode, kRow)
WS_SKIN_NODE(FColNode, FFrameNode, kCol)

class FFontNode : public FTagNode {
    WS_SKIN_NODE_BODY(FFontNode, FTagNode, kFont)
    explicit FFontNode(const char* name = nullptr);
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_face.empty() || !getNodeName().empty(); }
    const std::string& getFace() const { return m_face; }
    int32_t getFontSize() const { return m_size; }
    int32_t getFontStyle() const { return m_style; }
    // 1: "opaque".
    int32_t getFontMode() const { return m_mode; }
    const UColor& getFontColor() const { return m_color; }

private:
    std::string m_face;
    int32_t m_size = 12;
    int16_t m_style = 0;
    int16_t m_mode = 0;
    UColor m_color;
};

// Its name is a condition; the reader decides on it, so a variant kept in a tree stands in a template.
class FVariantNode : public FTagNode {
    WS_SKIN_NODE_BODY(FVariantNode, FTagNode, kVariant)
    FVariantNode() : FTagNode(kKind, nullptr) {}
    // "condition" into the name.
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
};

WS_SKIN_NODE(FControllerNode, FTagNode, kController)

// Two parts with a movable divider.
class FSeparatedNode : public FViewNode {
    WS_SKIN_NODE_BODY(FSeparatedNode, FViewNode, kSeparated)
    FSeparatedNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    int32_t getMinTopLeft() const { return m_minTopLeft; }
    int32_t getMinBottomRight() const { return m_minBottomRight; }
    const std::string& getBitmapName() const { return m_bitmap; }

private:
    int32_t m_style = 0;
    int32_t m_minTopLeft = 35;
    int32_t m_minBottomRight = 35;
    std::string m_bitmap;
};

// A named value of the enclosing element: "name" and "value" (kept as the node's text).
class FPropertyNode : public FTagNode {
    WS_SKIN_NODE_BODY(FPropertyNode, FTagNode, kProperty)
    FPropertyNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
};

// Repeats its content; the variable is the node's name.
class FForNode : public FTagNode {
    WS_SKIN_NODE_BODY(FForNode, FTagNode, kFor)
    FForNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getRangeFirst() const { return m_rangeFirst; }
    int32_t getRangeSecond() const { return m_rangeSecond; }
    const UPoint& getOffset() const { return m_offset; }
    const std::string& getCondition() const { return m_condition; }
    int32_t getStep() const { return m_step; }
    // 1 "failskip", 2 "failspace".
    int32_t getStyle() const { return m_style; }

private:
    int32_t m_rangeFirst = 0;
    int32_t m_rangeSecond = 0;
    UPoint m_offset;
    std::string m_condition;
    int32_t m_step = 1;
    int32_t m_style = 0;
};

// Its name is a condition.
class FSetNode : public FTagNode {
    WS_SKIN_NODE_BODY(FSetNode, FTagNode, kSet)
    FSetNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
};

class FMutableNode : public FTagNode {
    WS_SKIN_NODE_BODY(FMutableNode, FTagNode, kMutable)
    FMutableNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getVariable() const { return m_variable; }
    const std::string& getSetting() const { return m_setting; }
    const std::string& getCondition() const { return m_condition; }

private:
    std::string m_variable;
    std::string m_setting;
    std::string m_condition;
};

class FTemplateNode : public FViewNode {
    WS_SKIN_NODE_BODY(FTemplateNode, FViewNode, kTemplate)
    FTemplateNode() : FViewNode(kKind, nullptr) {}
    FTagNode* getTemplate() const override { return const_cast<FTemplateNode*>(this); }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getBackground() const { return m_background; }
    const std::string& getShapeName() const { return m_shapeName; }
    const std::string& getSchemeName() const { return m_scheme; }
    // 1 "ok", 2 "cancel".
    int32_t getButtons() const { return m_buttons; }
    // The window kind and flags together.
    int32_t getStyle() const { return m_style; }
    int32_t getWindowKind() const { return m_windowKind; }
    int32_t getBackgroundStyle() const { return m_backgroundStyle; }
    const std::string& getHelp() const { return m_help; }
    const URect& getSizeLimit() const { return m_sizeLimit; }
    // Releases the shape made before and keeps a reference on this one (null clears).
    void setShape(CmObject* shape) { m_shape = Orvantide::IPtr<CmObject>::share(shape); }
    CmObject* getShape() const { return m_shape.get(); }

private:
    Orvantide::IPtr<CmObject> m_shape;
    std::string m_background;
    std::string m_shapeName;
    std::string m_scheme;
    int8_t m_buttons = 0;
    int32_t m_style = 0;
    int32_t m_windowKind = 0;
    int32_t m_backgroundStyle = 0;
    std::string m_help;
    URect m_sizeLimit;
};

// A view of a registered control class, which reads whatever attributes it defines.
class FControlNode : public FViewNode {
    WS_SKIN_NODE_BODY(FControlNode, FViewNode, kControl)
    FControlNode();
    ~FControlNode() override;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override;
    // The "class" of the copied attributes; false when it is empty.
    bool getClassName(std::string& name) const;
    const CmArray* getCopiedAttributes() const { return m_attributes.get(); }

private:
    Orvantide::IPtr<CmArray> m_attributes;
};

// A view whose plain "style" word set is its only own attribute.
#define WS_SKIN_STYLE_NODE(Class, Base, KindValue)                                                       \
    class Class : public Base {                                                                       \
        WS_SKIN_NODE_BODY(Class, Base, KindValue)                                                     \
        Class() : Base(kKind, nullptr) {}                                                             \
        void readAttributes(CmContainer& attributes) override;                                       \
        void writeAttributes(CmContainer& attributes) const override;                                \
        int32_t getStyle() const { return m_style; }                                                  \
                                                                                                      \
    private:                                                                                          \
        int32_t m_style = 0;                                                                          \
    };

// No known word centres both ways.
WS_SKIN_STYLE_NODE(FAlignNode, FViewNode, kAlign)
WS_SKIN_STYLE_NODE(FAlternativeNode, FViewNode, kAlternative)
WS_SKIN_NODE(FButtonNode, FViewNode, kButton)

class FHelpButtonNode : public FViewNode {
    WS_SKIN_NODE_BODY(FHelpButtonNode, FViewNode, kHelpButton)
    FHelpButtonNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getLocator() const { return m_locator; }

private:
    std::string m_locator;
};

class FSwitchNode : public FViewNode {
    WS_SKIN_NODE_BODY(FSwitchNode, FViewNode, kSwitch)
    FSwitchNode() : FViewNode(kKind, nullptr) {}
    // "onMouseover", "onMouseout", "onMousedown", "onMouseup", "onSwitchon", "onSwitchoff".
    static const std::array<const char*, 6> kEventNames;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getEventScript(int32_t index) const { return m_events.at(static_cast<size_t>(index)); }
    bool hasEventScripts() const;
    // The kind in the low 8 bits, the flags above.
    int32_t getStyle() const { return m_style; }
    int32_t getJust() const { return m_just; }
    const std::string& getBitmapName() const { return m_bitmap; }
    const std::string& getIcon() const { return m_icon; }
    const std::string& getBlink() const { return m_blink; }
    const UPoint& getOffset() const { return m_offset; }

private:
    int32_t m_style = 1;
    int32_t m_just = 0;
    std::string m_bitmap;
    std::string m_icon;
    std::string m_blink;
    UPoint m_offset;
    std::array<std::string, 6> m_events;
};

class FCheckBoxNode : public FViewNode {
    WS_SKIN_NODE_BODY(FCheckBoxNode, FViewNode, kCheckBox)
    FCheckBoxNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getBitmapName() const { return m_bitmap; }

private:
    int32_t m_style = 0;
    std::string m_bitmap;
};

WS_SKIN_NODE(FRadioButtonNode, FViewNode, kRadioButton)

class FRadioGroupNode : public FViewNode {
    WS_SKIN_NODE_BODY(FRadioGroupNode, FViewNode, kRadioGroup)
    FRadioGroupNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getAlignment() const { return m_alignment; }
    int32_t getStyle() const { return m_style; }
    int32_t getSpacing() const { return m_spacing; }
    // A "collection" resource.
    const std::string& getBitmaps() const { return m_bitmaps; }

private:
    int32_t m_alignment = 0;
    int32_t m_style = 0;
    int32_t m_spacing = 0;
    std::string m_bitmaps;
};

class FScrollBarNode : public FViewNode {
    WS_SKIN_NODE_BODY(FScrollBarNode, FViewNode, kScrollBar)
    FScrollBarNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // 0 horizontal, 1 vertical.
    int32_t getDirection() const { return m_direction; }
    const std::string& getBitmaps() const { return m_bitmaps; }

private:
    int32_t m_direction = 0;
    std::string m_bitmaps;
};

class FSliderNode : public FViewNode {
    WS_SKIN_NODE_BODY(FSliderNode, FViewNode, kSlider)
    FSliderNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getBitmapName() const { return m_bitmap; }
    const std::string& getHandle() const { return m_handle; }
    const std::string& getBackground() const { return m_background; }
    const UPoint& getOffset() const { return m_offset; }
    const std::optional<UColor>& getStripColor() const { return m_stripColor; }

private:
    int32_t m_style = 0;
    std::string m_bitmap;
    std::string m_handle;
    std::string m_background;
    UPoint m_offset;
    std::optional<UColor> m_stripColor;
};

class FKnobNode : public FViewNode {
    WS_SKIN_NODE_BODY(FKnobNode, FViewNode, kKnob)
    FKnobNode() : FViewNode(kKind, nullptr) {}
    // "knobmode" of the last knob read sets the mode of every knob: 0 circular, 1 relative circular,
    // 2 linear.
    static int32_t getKnobMode() { return s_knobMode; }
    static void setKnobMode(int32_t mode) { s_knobMode = mode; }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getHandle() const { return m_handle; }
    const std::string& getBackground() const { return m_background; }
    const std::string& getBitmapName() const { return m_bitmap; }
    const UPoint& getOffset() const { return m_offset; }

private:
    int32_t m_style = 0;
    std::string m_handle;
    std::string m_background;
    std::string m_bitmap;
    UPoint m_offset;
    static inline int32_t s_knobMode = 0;
};

// The base of the text-showing controls; the subclasses add their style words to its style.
class FTextNode : public FViewNode {
    WS_SKIN_NODE_BODY(FTextNode, FViewNode, kTextKind)
    FTextNode() : FViewNode(kKind, nullptr) {}
    // The justification assumed when "just" is absent: 0, centred.
    virtual int32_t getDefaultJust() const { return 0; }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    int32_t getJust() const { return m_just; }
    const std::optional<UColor>& getBackgroundColor() const { return m_background; }
    int32_t getDisplayWidth() const { return m_displayWidth; }
    const std::string& getUnits() const { return m_units; }

protected:
    // The subclass's own style words: read into the style, written after the text's.
    virtual const UIWordRow* ownStyleWords() const { return nullptr; }
    virtual std::string ownStyleText() const;
    void addStyle(int32_t bits) { m_style |= bits; }

private:
    int32_t m_style = 0;
    int32_t m_just = 0;
    std::optional<UColor> m_background;
    int32_t m_displayWidth = -1;
    std::string m_units;
};

class FEditNode : public FTextNode {
    WS_SKIN_NODE_BODY(FEditNode, FTextNode, kEdit)
    FEditNode() : FTextNode(kKind, nullptr) {}

protected:
    const UIWordRow* ownStyleWords() const override;
};

class FValueBoxNode : public FTextNode {
    WS_SKIN_NODE_BODY(FValueBoxNode, FTextNode, kValueBox)
    FValueBoxNode() : FTextNode(kKind, nullptr) {}

protected:
    const UIWordRow* ownStyleWords() const override;
};

WS_SKIN_NODE(FRationalBoxNode, FTextNode, kRationalBox)
WS_SKIN_STYLE_NODE(FUpDownBoxNode, FViewNode, kUpDownBox)

class FOptMenuNode : public FTextNode {
    WS_SKIN_NODE_BODY(FOptMenuNode, FTextNode, kOptMenu)
    FOptMenuNode() : FTextNode(kKind, nullptr) {}
    // Menus read left-aligned.
    int32_t getDefaultJust() const override { return 1; }
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    // Position and size of the pop-up as left, top, right, bottom.
    const URect& getPopupRect() const { return m_popup; }
    static constexpr int32_t kPopdown = 0x10000;

protected:
    const UIWordRow* ownStyleWords() const override;
    std::string ownStyleText() const override;

private:
    URect m_popup;
};

WS_SKIN_NODE(FOptToggleNode, FTextNode, kOptToggle)

class FBitmapTextNode : public FTextNode {
    WS_SKIN_NODE_BODY(FBitmapTextNode, FTextNode, kBitmapText)
    FBitmapTextNode() : FTextNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getBitmapFont() const { return m_bitmapFont; }

protected:
    std::string ownStyleText() const override;

private:
    std::string m_bitmapFont;
};

// A view with a bitmap name and a style word set.
#define WS_SKIN_BITMAP_NODE(Class, Base, KindValue)                                                      \
    class Class : public Base {                                                                       \
        WS_SKIN_NODE_BODY(Class, Base, KindValue)                                                     \
        Class() : Base(kKind, nullptr) {}                                                             \
        void readAttributes(CmContainer& attributes) override;                                       \
        void writeAttributes(CmContainer& attributes) const override;                                \
        bool isValid() const override { return !m_bitmap.empty(); }                                   \
        const std::string& getBitmapName() const { return m_bitmap; }                                 \
        int32_t getStyle() const { return m_style; }                                                  \
                                                                                                      \
    private:                                                                                          \
        std::string m_bitmap;                                                                         \
        int32_t m_style = 0;                                                                          \
    };

WS_SKIN_BITMAP_NODE(FImageNode, FViewNode, kImage)

class FLabelNode : public FViewNode {
    WS_SKIN_NODE_BODY(FLabelNode, FViewNode, kLabel)
    FLabelNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getJust() const { return m_just; }
    int32_t getStyle() const { return m_style; }

private:
    int32_t m_just = 1;
    int32_t m_style = 0;
};

class FTextViewNode : public FViewNode {
    WS_SKIN_NODE_BODY(FTextViewNode, FViewNode, kTextView)
    FTextViewNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getJust() const { return m_just; }

private:
    int32_t m_just = 1;
};

class FExpandableNode : public FViewNode {
    WS_SKIN_NODE_BODY(FExpandableNode, FViewNode, kExpandable)
    FExpandableNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getExpandTemplate() const { return m_expandTemplate; }
    const std::string& getId() const { return m_id; }

private:
    int32_t m_style = 0;
    std::string m_expandTemplate;
    std::string m_id;
};

// Content in rows or columns; a spacing that is no four numbers is evaluated when resolved.
class FRowColNode : public FViewNode {
    WS_SKIN_NODE_BODY(FRowColNode, FViewNode, kRowCol)
    FRowColNode() : FViewNode(kKind, nullptr) {}
    static constexpr int32_t kVertical = 0x2;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    void resolve() override;
    int32_t getStyle() const { return m_style; }
    const UPoint& getSpacingFirst() const { return m_spacingFirst; }
    const UPoint& getSpacingSecond() const { return m_spacingSecond; }
    // The row height of a vertical one, else the column width.
    int32_t getCellSize() const { return m_cellSize; }
    const std::string& getSpacingExpression() const { return m_spacingText; }

private:
    int32_t m_reserved = 0;
    int32_t m_style = 0;
    UPoint m_spacingFirst;
    UPoint m_spacingSecond;
    int32_t m_cellSize = -1;
    std::string m_spacingText;
};

WS_SKIN_NODE(FRackNode, FRowColNode, kRack)

class FBitmapScaleNode : public FViewNode {
    WS_SKIN_NODE_BODY(FBitmapScaleNode, FViewNode, kBitmapScale)
    FBitmapScaleNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_bitmap.empty() && !m_background.empty(); }
    const std::string& getMaximum() const { return m_maximum; }
    int32_t getStyle() const { return m_style; }
    const std::string& getBitmapName() const { return m_bitmap; }
    const std::string& getBackground() const { return m_background; }
    const UPoint& getOffset() const { return m_offset; }
    int32_t getSegmentSize() const { return m_segmentSize; }

private:
    std::string m_maximum;
    int32_t m_style = 0;
    std::string m_bitmap;
    std::string m_background;
    UPoint m_offset;
    int32_t m_segmentSize = 1;
};

WS_SKIN_BITMAP_NODE(FBitmapDisplayNode, FViewNode, kBitmapDisplay)

class FDecorNode : public FViewNode {
    WS_SKIN_NODE_BODY(FDecorNode, FViewNode, kDecor)
    FDecorNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getBackgroundText() const { return m_backgroundText; }
    const std::optional<UColor>& getBackgroundColor() const { return m_background; }
    int32_t getMode() const { return m_mode; }

private:
    int32_t m_style = 0;
    std::string m_backgroundText;
    std::optional<UColor> m_background;
    int32_t m_mode = 0;
};

class FMultiPaneNode : public FViewNode {
    WS_SKIN_NODE_BODY(FMultiPaneNode, FViewNode, kMultiPane)
    FMultiPaneNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    int32_t getTabWidth() const { return m_tabWidth; }

private:
    int32_t m_style = 0;
    int32_t m_tabWidth = -1;
};

WS_SKIN_STYLE_NODE(FListBoxNode, FViewNode, kListBox)
WS_SKIN_STYLE_NODE(FProgressBarNode, FViewNode, kProgressBar)
WS_SKIN_NODE(FBitmapRadioButtonNode, FViewNode, kBitmapRadioButton)

// Drawn by a script.
class FGraphicsNode : public FViewNode {
    WS_SKIN_NODE_BODY(FGraphicsNode, FViewNode, kGraphics)
    FGraphicsNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_script.empty(); }
    const std::string& getScript() const { return m_script; }

private:
    std::string m_script;
};

class FLinkNode : public FViewNode {
    WS_SKIN_NODE_BODY(FLinkNode, FViewNode, kLink)
    FLinkNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_href.empty() || !getNodeName().empty(); }
    const std::string& getHref() const { return m_href; }

private:
    std::string m_href;
};

class FCustomViewNode : public FViewNode {
    WS_SKIN_NODE_BODY(FCustomViewNode, FViewNode, kCustomView)
    FCustomViewNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void resolve() override;
    const UPoint& getSpacingFirst() const { return m_spacingFirst; }
    const UPoint& getSpacingSecond() const { return m_spacingSecond; }
    const std::string& getSpacingExpression() const { return m_spacingText; }

private:
    UPoint m_spacingFirst;
    UPoint m_spacingSecond;
    std::string m_spacingText;
};

class FScrollDisplayNode : public FViewNode {
    WS_SKIN_NODE_BODY(FScrollDisplayNode, FViewNode, kScrollDisplay)
    FScrollDisplayNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getBitmapFont() const { return m_bitmapFont; }
    int32_t getStep() const { return m_step; }
    int32_t getDistance() const { return m_distance; }
    const std::string& getModeValue() const { return m_modeValue; }
    int32_t getRate() const { return m_rate; }

private:
    std::string m_bitmapFont;
    int32_t m_step = 1;
    int32_t m_distance = 0;
    std::string m_modeValue;
    int32_t m_rate = 0;
};

// A style word set and an optional background colour.
#define WS_SKIN_COLORED_NODE(Class, Base, KindValue)                                                     \
    class Class : public Base {                                                                       \
        WS_SKIN_NODE_BODY(Class, Base, KindValue)                                                     \
        Class() : Base(kKind, nullptr) {}                                                             \
        void readAttributes(CmContainer& attributes) override;                                       \
        void writeAttributes(CmContainer& attributes) const override;                                \
        int32_t getStyle() const { return m_style; }                                                  \
        const std::optional<UColor>& getBackgroundColor() const { return m_background; }              \
                                                                                                      \
    private:                                                                                          \
        int32_t m_style = 0;                                                                          \
        std::optional<UColor> m_background;                                                           \
    };

WS_SKIN_COLORED_NODE(FTextEditorNode, FViewNode, kTextEditor)
WS_SKIN_COLORED_NODE(FPathSelectorNode, FViewNode, kPathSelector)
class FColumnsNode;

// A list with columns: its first "columns" child lays them out, "property" children name its colours.
class FMatrixNode : public FListBoxNode {
    WS_SKIN_NODE_BODY(FMatrixNode, FListBoxNode, kMatrix)
    FMatrixNode() : FListBoxNode(kKind, nullptr) {}
    // "backColor", "foreColor", "selectColor", "selectTextColor", "sortedTextColor", "lineColor1",
    // "lineColor2", "focusColor", "stripedRowColor": the matrix colours 0 to 8.
    static const std::array<const char*, 9> kColorNames;
    // Null when there is none.
    const FColumnsNode* getColumns() const;
    // False when the property is absent or names no colour.
    bool getMatrixColor(int32_t index, UColor& colour) const;
};

// What the columns of a matrix allow, and where their layout is kept.
class FColumnsNode : public FTagNode {
    WS_SKIN_NODE_BODY(FColumnsNode, FTagNode, kColumns)
    FColumnsNode() : FTagNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    int32_t getStyle() const { return m_style; }
    const std::string& getAutosave() const { return m_autosave; }

private:
    int32_t m_style = 0;
    std::string m_autosave;
};

// A matrix column; a bitmap column keeps its picture's name in the node's text.
class FColumnNode : public FTagNode {
    WS_SKIN_NODE_BODY(FColumnNode, FTagNode, kColumn)
    FColumnNode() : FTagNode(kKind, nullptr) {}
    static constexpr int32_t kBitmapColumn = 0x10;
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    const std::string& getTitle() const { return m_title; }
    int32_t getWidth() const { return m_width; }
    int32_t getMinWidth() const { return m_minWidth; }
    const std::string& getTip() const { return m_tip; }
    // The kind in the low 16 bits, the flags above.
    int32_t getStyle() const { return m_style; }
    int32_t getJust() const { return m_just; }
    int32_t getDisable() const { return m_disable; }

private:
    std::string m_title;
    int32_t m_width = 0;
    int32_t m_minWidth = 0;
    std::string m_tip;
    int32_t m_style = 0;
    int32_t m_just = 1;
    int32_t m_disable = 0;
};

class FExtensibleNode : public FViewNode {
    WS_SKIN_NODE_BODY(FExtensibleNode, FViewNode, kExtensible)
    FExtensibleNode() : FViewNode(kKind, nullptr) {}
    void readAttributes(CmContainer& attributes) override;
    void writeAttributes(CmContainer& attributes) const override;
    bool isValid() const override { return !m_base.empty() && !m_extension.empty() && m_style != 0; }
    int32_t getStyle() const { return m_style; }
    const std::string& getBase() const { return m_base; }
    const std::string& getExtension() const { return m_extension; }

private:
    int32_t m_style = 0;
    std::string m_base;
    std::string m_extension;
};

WS_SKIN_NODE(FSizeHandleNode, FViewNode, kSizeHandle)
WS_SKIN_STYLE_NODE(FHoverPadNode, FViewNode, kHoverPad)

#undef WS_SKIN_COLORED_NODE
#undef WS_SKIN_BITMAP_NODE
#undef WS_SKIN_STYLE_NODE
#undef WS_SKIN_NODE
#undef WS_SKIN_NODE_BODY
