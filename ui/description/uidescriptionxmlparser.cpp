#include "ui/description/uidescriptionxmlparser.h"

#include <cstring>

#include "foundation/stream/fmemorystream.h"
#include "foundation/object/fstring.h"
#include "foundation/value/icontroller.h"
#include "foundation/xml/xmlentities.h"
#include "ui/description/uielement.h"
#include "ui/description/uschemedescription.h"
#include "ui/view/uscheme.h"

using Orvantide::IPtr;

UIDescriptionXmlParser::UIDescriptionXmlParser(FStream* stream)
    : FXmlParser(stream), m_description(IPtr<UIDescription>::adopt(new UIDescription))
{
    setOptions((UIDescription::getOptions() & UIDescription::kOptionComments) ? kXmlOptionComments : 0);
}

UIDescriptionXmlParser::UIDescriptionXmlParser(const char* text, size_t length)
    : UIDescriptionXmlParser(nullptr)
{
    auto stream = IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (text && length > 0)
        (void)stream->write(text, static_cast<int64_t>(length));
    stream->rewind();
    setStream(stream.get());
}

UIDescriptionXmlParser::~UIDescriptionXmlParser() = default;

IPtr<UIDescription> UIDescriptionXmlParser::takeDescription()
{
    return std::move(m_description);
}

bool UIDescriptionXmlParser::read(IController* controller)
{
    m_errorMessage.clear();
    if (!m_description)
        return refuse(kXmlRefused, "The description was already taken");
    if (parse(controller))
        return true;
    if (m_errorMessage.empty()) {
        Orvantide::String line;
        getLineText(line);
        m_errorMessage = std::string(getErrorText()) + " (" + line.getText() + ")";
    }
    return false;
}

bool UIDescriptionXmlParser::refuse(int32_t state, const char* why)
{
    setErrorState(state);
    Orvantide::String line;
    getLineText(line);
    m_errorMessage = std::string(why) + " (" + line.getText() + ")";
    return false;
}

bool UIDescriptionXmlParser::conditionHolds(const std::string& condition, IController* controller)
{
    if (s_conditionCheck)
        return s_conditionCheck(condition.c_str(), controller);
    return controller->checkCondition(condition.c_str());
}

bool UIDescriptionXmlParser::readContent(bool isEmpty, void* context)
{
    return isEmpty || parse(context);
}

bool UIDescriptionXmlParser::skipContent(bool isEmpty, void* context)
{
    if (isEmpty)
        return true;
    const bool wasSkipping = m_skipping;
    m_skipping = true;
    const bool ok = parse(context);
    m_skipping = wasSkipping;
    return ok;
}

UIDescriptionXmlParser::Place UIDescriptionXmlParser::place(UIElement& element, int32_t& section)
{
    const int32_t kind = element.getKind();
    UIDescription& description = *m_description;
    switch (m_currentSection) {
    case 0:
        switch (kind) {
        case UIElement::kSkin:
        case UIElement::kTemplates: return Place::kConsumed;
        case UIElement::kHeader: section = UIDescription::kSectionHeader; return Place::kConsumed;
        case UIElement::kResources: section = UIDescription::kSectionResources; return Place::kConsumed;
        case UIElement::kScheme: section = UIDescription::kSectionScheme; return Place::kConsumed;
        case UIElement::kScripts: section = UIDescription::kSectionScripts; return Place::kConsumed;
        case UIElement::kDefinitions: section = UIDescription::kSectionDefinitions; return Place::kConsumed;
        case UIElement::kTemplate:
            if (!(m_sectionMask & UIDescription::kSectionTemplates))
                return Place::kDropped;
            section = UIDescription::kSectionTemplates;
            (void)description.addToSection(section, &element);
            return Place::kPlaced;
        case UIElement::kCustomSettings:
            if (!(m_sectionMask & UIDescription::kSectionResources))
                return Place::kDropped;
            section = UIDescription::kSectionResources;
            (void)description.addToSection(section, &element);
            return Place::kPlaced;
        case UIElement::kVariant: return Place::kVariant;
        default: return Place::kRefused;
        }
    case UIDescription::kSectionHeader:
        if (kind != UIElement::kInfo && kind != UIElement::kInclude && kind != UIElement::kBitmap &&
            kind != UIElement::kTranslations)
            return Place::kRefused;
        (void)description.appendToSection(section, &element);
        return Place::kPlaced;
    case UIDescription::kSectionScheme:
        if (kind != UIElement::kCursor && kind != UIElement::kColor && kind != UIElement::kSize &&
            kind != UIElement::kFont)
            return Place::kRefused;
        (void)description.appendToSection(section, &element);
        return Place::kPlaced;
    case UIDescription::kSectionScripts:
        if (kind != UIElement::kScript)
            return Place::kRefused;
        (void)description.appendToSection(section, &element);
        return Place::kPlaced;
    case UIDescription::kSectionDefinitions:
        if (kind == UIElement::kVariant)
            return Place::kVariant;
        if (kind != UIElement::kDefine)
            return Place::kRefused;
        (void)description.appendToSection(section, &element);
        return Place::kPlaced;
    case UIDescription::kSectionTemplates:
        if (!UIElement::isViewKind(kind) || !m_currentParent)
            return Place::kRefused;
        m_currentParent->addChild(&element);
        return Place::kPlaced;
    case UIDescription::kSectionResources:
        switch (kind) {
        case UIElement::kBitmap:
        case UIElement::kFilmstrip:
        case UIElement::kDBitmap:
        case UIElement::kThemeBitmap:
        case UIElement::kSectionKind:
            if (m_currentParent)
                m_currentParent->addChild(&element);
            else
                (void)description.addToSection(section, &element);
            return Place::kPlaced;
        case UIElement::kCollection:
        case UIElement::kCursor:
        case UIElement::kAnimation:
        case UIElement::kBitmapFont:
        case UIElement::kShape:
        case UIElement::kPreset:
        case UIElement::kCustomSettings:
            (void)description.addToSection(section, &element);
            return Place::kPlaced;
        case UIElement::kArea:
            if (!m_currentParent)
                return Place::kDropped;
            m_currentParent->addChild(&element);
            return Place::kPlaced;
        case UIElement::kCustomItem:
        case UIElement::kCustomGroup:
            if (!m_currentParent || m_currentParent->getKind() != UIElement::kCustomSettings)
                return Place::kDropped;
            m_currentParent->addChild(&element);
            return Place::kPlaced;
        case UIElement::kVariant: return Place::kVariant;
        default: return Place::kRefused;
        }
    default: return Place::kRefused;
    }
}

bool UIDescriptionXmlParser::startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context)
{
    if (!isEmpty && getOpenElementCount() > kMaxNesting)
        return refuse(kXmlRefused, "Elements are nested too deeply");
    if (m_skipping)
        return readContent(isEmpty, context);
    auto element = IPtr<UIElement>::adopt(UIElementFactory::create(UIElement::findKind(name)));
    if (element) {
        element->readAttributes(attributes);
        if (!element->isValid())
            element = nullptr;
    }
    if (!element)
        return skipContent(isEmpty, context);

    int32_t section = m_currentSection;
    UIElement* parent = nullptr;
    switch (place(*element, section)) {
    case Place::kRefused: return refuse(kXmlUnexpectedTag, "Unexpected Tag!");
    case Place::kDropped: return skipContent(isEmpty, context);
    case Place::kVariant: {
        auto* controller = static_cast<IController*>(context);
        const auto& condition = element->getAttribute("name");
        if (controller && !conditionHolds(condition, controller))
            return skipContent(isEmpty, context);
        // As if the content stood in the variant's place.
        return readContent(isEmpty, context);
    }
    case Place::kConsumed: break;
    case Place::kPlaced: parent = element.get(); break;
    }
    if (isEmpty)
        return true;
    const int32_t savedSection = m_currentSection;
    UIElement* const savedParent = m_currentParent;
    m_currentSection = section;
    bool ok = false;
    if (section == 0 || (static_cast<uint32_t>(section) & m_sectionMask) != 0) {
        m_currentParent = parent;
        ok = readContent(false, context);
        flushScriptText();
    } else {
        ok = skipContent(false, context);
    }
    m_currentSection = savedSection;
    m_currentParent = savedParent;
    return ok;
}

bool UIDescriptionXmlParser::endElement(const char* name, void* context)
{
    (void)name;
    (void)context;
    if (m_skipping || !m_description)
        return true;
    if (m_currentSection == UIDescription::kSectionScheme) {
        const UIDescriptionNode* scheme = m_description->getScheme();
        if (scheme && scheme->countChildren() > 0)
            readSchemeDescription(UScheme::currentScheme(), *scheme);
    } else if (m_currentSection == UIDescription::kSectionHeader) {
        if (s_headerProcessor)
            s_headerProcessor(*m_description);
    }
    return true;
}

void UIDescriptionXmlParser::flushScriptText()
{
    if (m_scriptText.empty())
        return;
    if (m_currentParent && m_currentParent->getKind() == UIElement::kScript) {
        decodeXmlEntities(m_scriptText.data());
        m_scriptText.resize(std::strlen(m_scriptText.c_str()));
        m_currentParent->appendText(m_scriptText);
    }
    m_scriptText.clear();
}

void UIDescriptionXmlParser::characters(const char* text, int32_t length, void* context)
{
    (void)context;
    if (m_skipping || !m_currentParent || m_currentParent->getKind() != UIElement::kScript)
        return;
    if (length > 0)
        m_scriptText.append(text, static_cast<size_t>(length));
    else
        flushScriptText();
}

void UIDescriptionXmlParser::comment(const char* text, void* context, bool isLast)
{
    (void)context;
    if (m_skipping)
        return;
    if (m_pendingComment) {
        m_pendingComment->appendText(text);
        if (isLast)
            m_pendingComment = nullptr;
        return;
    }
    auto element = IPtr<UIElement>::adopt(UIElementFactory::create(UIElement::kComment));
    if (!element)
        return;
    element->appendText(text);
    if (m_currentParent) {
        m_currentParent->addChild(element.get());
    } else if (m_currentSection == UIDescription::kSectionResources || m_currentSection == UIDescription::kSectionScheme) {
        (void)m_description->appendToSection(m_currentSection, element.get());
    } else {
        if (!m_description->getShared()) {
            auto root = IPtr<UIDescriptionNode>::adopt(new UIDescriptionNode(UIDescriptionNode::kShared, "shared"));
            m_description->setShared(root.get());
        }
        m_description->getShared()->addChild(element.get());
    }
    if (!isLast)
        m_pendingComment = element.get();
}
