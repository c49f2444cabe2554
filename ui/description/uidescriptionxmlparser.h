#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object/funknown.h"
#include "foundation/xml/fxmlparser.h"
#include "ui/draw/uidescription.h"

class IController;
class UIElement;

// Reads a UI description document (a skin and the documents it includes) into a UIDescription: each
// start tag makes the element of its kind, and the section it stands in decides where it goes —
// header, resources, scheme, scripts, definitions, or the tree of a template. Sections left out of
// the section mask are read but skipped. "variant" elements outside templates are decided at read
// time by their condition against the controller given to `read` (without one their content is
// always read); inside templates they stay. At the end of every element read inside the scheme
// section the section so far is read into the current look scheme, and inside the header section
// the description's header is processed. Script text and comments (while the description option
// for comments is set) are kept. Tags outside the element table and elements that find themselves
// invalid are dropped with their content. An element in a place its section does not accept ends
// reading with kXmlUnexpectedTag; nesting deeper than kMaxNesting levels ends it with kXmlRefused.
// One document per reader; UI thread.
class UIDescriptionXmlParser : public FXmlParser {
public:
    static constexpr uint32_t kAllSections = 0xFF;
    // Content is read by recursion: deeper documents are refused before the stack is at risk.
    static constexpr int32_t kMaxNesting = 256;

    // Whether a condition holds for the controller; the view builder installs the condition language.
    // Without one a condition holds when the controller's checkCondition says so.
    using ConditionCheck = bool (*)(const char* condition, IController* controller);
    static void setConditionCheck(ConditionCheck check) { s_conditionCheck = check; }
    // What a description does with its header (loading its translations); the description
    // subsystem installs it. Null: the header is only kept.
    using HeaderProcessor = void (*)(UIDescription& description);
    static void setHeaderProcessor(HeaderProcessor processor) { s_headerProcessor = processor; }

    explicit UIDescriptionXmlParser(FStream* stream);
    // The text is copied.
    UIDescriptionXmlParser(const char* text, size_t length);
    ~UIDescriptionXmlParser() override;

    void setSectionMask(uint32_t mask) { m_sectionMask = mask; }
    uint32_t getSectionMask() const { return m_sectionMask; }

    // Reads the whole document; false on the first error (see errorMessage).
    [[nodiscard]] bool read(IController* controller);
    // The error in words with its line ("Unexpected Tag! (Line 3)"); empty after success.
    const std::string& errorMessage() const { return m_errorMessage; }

    // Hands the description over (null after the first call).
    Orvantide::IPtr<UIDescription> takeDescription();

protected:
    bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context) override;
    bool endElement(const char* name, void* context) override;
    void characters(const char* text, int32_t length, void* context) override;
    void comment(const char* text, void* context, bool isLast) override;

private:
    enum class Place { kRefused, kConsumed, kPlaced, kDropped, kVariant };

    Place place(UIElement& element, int32_t& section);
    // Reads the content of the element just started (nothing for an empty one).
    bool readContent(bool isEmpty, void* context);
    bool skipContent(bool isEmpty, void* context);
    bool refuse(int32_t state, const char* why);
    void flushScriptText();
    static bool conditionHolds(const std::string& condition, IController* controller);

    Orvantide::IPtr<UIDescription> m_description;
    uint32_t m_sectionMask = kAllSections;
    int32_t m_currentSection = 0;
    UIElement* m_currentParent = nullptr;
    UIElement* m_pendingComment = nullptr;
    bool m_skipping = false;
    std::string m_scriptText; // a script's text arrives in pieces: decoded once whole
    std::string m_errorMessage;

    static inline ConditionCheck s_conditionCheck = nullptr;
    static inline HeaderProcessor s_headerProcessor = nullptr;
};
