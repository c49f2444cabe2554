#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/draw/uidescription.h"

class CmContainer;

// The elements of a UI description read from XML. Every element has a kind: the index of its tag in
// the element table below, fixed because view builders and editors store them. The least classes
// here keep the tag, every attribute and, for scripts and comments, their text; the description
// subsystem's own classes replace them kind by kind through UIElementFactory::setCreator. UI thread.
class UIElement : public UIDescriptionNode {
    CM_DECLARE_CLASS(UIElement, UIDescriptionNode)
public:
    enum Kind : int32_t {
        kUnknown = 0, kComment = 1, kSkin = 2, kHeader = 3, kInfo = 4, kInclude = 5, kResources = 6,
        kRes = 7, kBitmap = 8, kFilmstrip = 9, kDBitmap = 10, kThemeBitmap = 11, kCollection = 12,
        kSectionKind = 13, kCursor = 14, kAnimation = 15, kFontResource = 16, kBitmapFont = 17,
        kShape = 18, kArea = 19, kPreset = 20, kScheme = 21, kColor = 22, kSize = 23, kBrush = 24,
        kPen = 25, kTranslations = 26, kScripts = 27, kScript = 28, kDefinitions = 29, kDefine = 30,
        kCustomSettings = 31, kCustomItem = 32, kCustomGroup = 33, kTemplates = 34, kFrame = 35,
        kRow = 36, kCol = 37, kFont = 38, kVariant = 39, kController = 40, kSeparated = 41, kProperty = 42,
        kFor = 43, kSet = 44, kMutable = 45, kView = 46, kTemplate = 47, kControl = 48, kAlign = 49,
        kAlternative = 50, kButton = 51, kHelpButton = 52, kSwitch = 53, kCheckBox = 54, kRadioButton = 55,
        kRadioGroup = 56, kScrollBar = 57, kSlider = 58, kKnob = 59, kTextKind = 60, kEdit = 61,
        kValueBox = 62, kRationalBox = 63, kUpDownBox = 64, kOptMenu = 65, kOptToggle = 66, kBitmapText = 67,
        kImage = 68, kLabel = 69, kTextView = 70, kExpandable = 71, kRowCol = 72, kRack = 73,
        kBitmapScale = 74, kBitmapDisplay = 75, kDecor = 76, kMultiPane = 77, kListBox = 78,
        kProgressBar = 79, kBitmapRadioButton = 80, kGraphics = 81, kLink = 82, kCustomView = 83,
        kScrollDisplay = 84, kTextEditor = 85, kPathSelector = 86, kMatrix = 87, kColumns = 88, kColumn = 89,
        kExtensible = 90, kSizeHandle = 91, kHoverPad = 92,
        kKindCount = 93,
    };

    UIElement() = default;
    explicit UIElement(int32_t kind);
    UIElement(const UIElement& other) = default;

    // The tag of a kind; null outside the table.
    static const char* kindName(int32_t kind);
    // Exact, case-sensitive; the first row wins. -1 for a tag outside the table.
    static int32_t findKind(std::string_view tag);
    // Kinds that stand inside templates: "row" and every kind after it.
    static bool isViewKind(int32_t kind) { return kind >= kRow && kind < kKindCount; }

    int32_t getKind() const { return m_kind; }
    // Takes every attribute of the tag (FXmlAttribute objects).
    virtual void readAttributes(CmContainer& attributes);
    // An element that answers false after reading its attributes is dropped with its content.
    virtual bool isValid() const { return true; }

    // Character content (a script's source, a comment's text).
    const std::string& getText() const { return m_text; }
    virtual void appendText(std::string_view text) { m_text.append(text); }

protected:
    std::string& text() { return m_text; }

private:
    int32_t m_kind = kUnknown;
    std::string m_text;
};

// A "variant": its "name" is a condition; the reader decides at read time whether its content stays.
class UIVariantElement : public UIElement {
    CM_DECLARE_CLASS(UIVariantElement, UIElement)
public:
    UIVariantElement() : UIElement(kVariant) {}
    UIVariantElement(const UIVariantElement& other) = default;

    const std::string& getCondition() const { return getAttribute("name"); }
};

// Creates elements by kind. Kinds "fontresource", "brush" and "pen" are known by name but make
// nothing.
class UIElementFactory {
public:
    using Creator = UIElement* (*)(int32_t kind);

    // A new element (the caller's reference), or null for a kind without a creator or outside 0..92.
    static UIElement* create(int32_t kind);
    // Puts a creator in the kind's row and answers the one it replaces (null for none).
    static Creator setCreator(int32_t kind, Creator creator);
};
