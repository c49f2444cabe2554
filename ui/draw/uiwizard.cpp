#include "ui/draw/uiwizard.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <cstdio>

#include "files/image/ubitmap.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/icontroller.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uskinbitmap.h"

CM_REGISTER_ABSTRACT_CLASS(USkinDescription, 0)
CM_REGISTER_ABSTRACT_CLASS(UCustomLayoutItem, 0)
CM_REGISTER_CLASS(UIWizardVariable, 0)

namespace {
UIWizard* s_skinManager = nullptr;
ISkinLoader* s_skinLoader = nullptr;
UIWizard::TemplateBuildHook s_templateBuildHook = nullptr;
// Every builder alive, the current one and the separate ones, linked through the builders: a plain
// pointer outlives every static dependent that still leaves the lists at exit.
UIWizard* s_firstLiveWizard = nullptr;

// What the code-filled description falls back on: the skin read from its files.
UIDescription* currentSkinDocument()
{
    return s_skinManager ? s_skinManager->findDocument() : nullptr;
}

bool wizardNamesEqual(const std::string& a, const char* b)
{
    return Orvantide::String(a.c_str()).compare(b, Orvantide::kCompareByDefault) == 0;
}
} // namespace

UIWizardVariable& UIWizardVariable::operator=(const UIWizardVariable& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_value = other.m_value;
    }
    return *this;
}

std::string UIWizardVariable::valueText() const
{
    switch (m_value.getKind()) {
    case CmVariant::kInteger:
        return std::to_string(m_value.getInt64());
    case CmVariant::kString:
        return m_value.getString() ? m_value.getString() : "";
    case CmVariant::kFloat: {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f", m_value.getFloat());
        return text;
    }
    default:
        return {};
    }
}

USkinDescription::~USkinDescription()
{
    for (auto& [name, bitmap] : m_bitmaps)
        bitmap->releaseReference();
    for (auto& [name, collection] : m_collections)
        collection->releaseReference();
}

void USkinDescription::addBitmap(const char* name, UBitmap* bitmap)
{
    if (!name || !bitmap)
        return;
    bitmap->addReference();
    UBitmap*& slot = m_bitmaps[name];
    if (slot)
        slot->releaseReference();
    slot = bitmap;
}

void USkinDescription::addBitmapCollection(const char* name, UBitmapCollection* collection)
{
    if (!name || !collection)
        return;
    collection->addReference();
    UBitmapCollection*& slot = m_collections[name];
    if (slot)
        slot->releaseReference();
    slot = collection;
}

void USkinDescription::setColor(const char* name, const UColor& color)
{
    if (name)
        m_colors[name] = color;
}

UBitmap* USkinDescription::getBitmap(const char* name, bool create)
{
    (void)create;   // pictures of the skin document are made by the document itself
    if (!name)
        return nullptr;
    auto it = m_bitmaps.find(name);
    if (it != m_bitmaps.end())
        return it->second;
    UIDescription* document = currentSkinDocument();
    return document ? document->getBitmap(name, 1) : nullptr;
}

UBitmapCollection* USkinDescription::getBitmapCollection(const char* name)
{
    if (!name)
        return nullptr;
    auto it = m_collections.find(name);
    if (it != m_collections.end())
        return it->second;
    UIDescription* document = currentSkinDocument();
    return document ? document->getCollection(name) : nullptr;
}

UColor USkinDescription::getColor(const char* name, const UColor& fallback) const
{
    if (!name)
        return fallback;
    auto it = m_colors.find(name);
    if (it != m_colors.end())
        return it->second;
    UColor color = fallback;
    if (UIDescription* document = currentSkinDocument(); document && document->getColor(name, color))
        return color;
    return fallback;
}

void USkinDescription::setVariable(const char* name, const char* value)
{
    if (name)
        m_variables[name] = value ? value : "";
}

std::string USkinDescription::getVariable(const char* name) const
{
    if (!name)
        return {};
    auto it = m_variables.find(name);
    return it == m_variables.end() ? std::string() : it->second;
}

UIWizard* UIWizard::instance()
{
    return s_skinManager;
}

UIWizard& UIWizard::getOrCreate()
{
    if (!s_skinManager) {
        s_skinManager = new UIWizard;
        s_skinManager->linkLive();
    }
    return *s_skinManager;
}

void UIWizard::destroy()
{
    UIWizard* wizard = s_skinManager;
    s_skinManager = nullptr;
    if (wizard) {
        wizard->unlinkLive();
        delete wizard;
    }
}

UIWizard* UIWizard::createSeparate()
{
    auto* wizard = new UIWizard;
    wizard->linkLive();
    return wizard;
}

void UIWizard::deleteSeparate(UIWizard* wizard)
{
    if (!wizard)
        return;
    if (s_skinManager == wizard)
        s_skinManager = nullptr;
    wizard->unlinkLive();
    delete wizard;
}

UIWizard* UIWizard::setCurrent(UIWizard* wizard)
{
    UIWizard* previous = s_skinManager;
    s_skinManager = wizard;
    return previous;
}

UIWizard::~UIWizard()
{
    if (m_description)
        m_description->releaseReference();
    if (m_document)
        m_document->releaseReference();
}

void UIWizard::linkLive()
{
    m_nextLive = s_firstLiveWizard;
    s_firstLiveWizard = this;
}

void UIWizard::unlinkLive()
{
    for (UIWizard** link = &s_firstLiveWizard; *link; link = &(*link)->m_nextLive)
        if (*link == this) {
            *link = m_nextLive;
            break;
        }
    m_nextLive = nullptr;
}

UIDescription* UIWizard::getDocument()
{
    if (!m_document)
        m_document = new UIDescription;
    return m_document;
}

ISkinDependent::~ISkinDependent()
{
    for (UIWizard* wizard = s_firstLiveWizard; wizard; wizard = wizard->m_nextLive)
        wizard->removeSkinDependent(this);
}

void UIWizard::addSkinDependent(ISkinDependent* dependent)
{
    if (dependent && std::find(m_dependents.begin(), m_dependents.end(), dependent) == m_dependents.end())
        m_dependents.push_back(dependent);
}

void UIWizard::removeSkinDependent(ISkinDependent* dependent)
{
    m_dependents.erase(std::remove(m_dependents.begin(), m_dependents.end(), dependent), m_dependents.end());
}

void UIWizard::setDescription(USkinDescription* description)
{
    if (description)
        description->addReference();
    if (m_description)
        m_description->releaseReference();
    m_description = description;
    notifySkinDependents();
}

void UIWizard::notifySkinDependents()
{
    // A dependent may go or come while it is told: walk a copy, and skip those gone meanwhile.
    const std::vector<ISkinDependent*> told = m_dependents;
    for (ISkinDependent* dependent : told)
        if (std::find(m_dependents.begin(), m_dependents.end(), dependent) != m_dependents.end())
            dependent->skinChanged();
    // The second notification, once every dependent has followed the first.
    const std::vector<ISkinDependent*> again = m_dependents;
    for (ISkinDependent* dependent : again)
        if (std::find(m_dependents.begin(), m_dependents.end(), dependent) != m_dependents.end())
            dependent->skinNotified();
}

void UIWizard::registerTemplate(const char* name, TemplateBuilder builder)
{
    if (name && builder)
        m_templates[name] = std::move(builder);
}

bool UIWizard::hasTemplate(const char* name) const
{
    if (!name)
        return false;
    return m_templates.count(name) != 0 || (m_document && m_document->findTemplateNode(name));
}

UView* UIWizard::createViewFromTemplate(const char* name, IController* controller)
{
    return createViewFromTemplate(name, controller, nullptr);
}

UView* UIWizard::createViewFromTemplate(const char* name, IController* controller, UView* base)
{
    if (!name)
        return nullptr;
    auto it = m_templates.find(name);
    if (it != m_templates.end())
        return it->second(controller);
    return s_templateBuildHook ? s_templateBuildHook(name, controller, base) : nullptr;
}

void UIWizard::setTemplateBuildHook(TemplateBuildHook hook)
{
    s_templateBuildHook = hook;
}

void UIWizard::registerCustomViewSettings(const char* name, SettingsBuilder builder)
{
    if (!name)
        return;
    if (builder)
        m_settings[name] = std::move(builder);
    else
        m_settings.erase(name);
}

CmObject* UIWizard::createCustomViewSettings(const char* name)
{
    if (!name)
        return nullptr;
    auto it = m_settings.find(name);
    return it == m_settings.end() ? nullptr : it->second();
}

void UIWizard::registerCustomViewLayouts(const char* name, std::vector<Orvantide::IPtr<CmObject>> layouts)
{
    if (name)
        m_layouts[name] = std::move(layouts);
}

const std::vector<Orvantide::IPtr<CmObject>>* UIWizard::findCustomViewLayouts(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_layouts.find(name);
    return it == m_layouts.end() ? nullptr : &it->second;
}

// --- loading

void UIWizard::setSkinLoader(ISkinLoader* loader)
{
    s_skinLoader = loader;
}

ISkinLoader* UIWizard::getSkinLoader()
{
    return s_skinLoader;
}

bool UIWizard::loadSkin(const char* path)
{
    if (!s_skinLoader) {
        setError("No skin reader!", {});
        return false;
    }
    return s_skinLoader->loadSkin(*this, path);
}

bool UIWizard::loadFromResourceArchive(const void* module, const char* resourceName)
{
    const FDataResource resource(resourceName ? resourceName : "", module);
    if (!resourceName || !*resourceName || !resource.exists()) {
        setError("Resource not found", resourceName ? resourceName : "");
        return false;
    }
    return loadResourceArchiveData(resource.getData(), resource.getSize(), resourceName);
}

bool UIWizard::loadResourceArchiveData(const void* data, int64_t size, const char* context)
{
    if (!s_skinLoader) {
        setError("No skin reader!", {});
        return false;
    }
    return s_skinLoader->loadArchiveData(*this, data, size, context);
}

bool UIWizard::reload()
{
    return s_skinLoader && s_skinLoader->reload(*this);
}

int32_t UIWizard::notify(FMessage& message)
{
    if (!message.hasName("ReloadDescription"))
        return 0;
    (void)reload();
    return 1;
}

void UIWizard::setError(std::string text, std::string context)
{
    m_errorText = std::move(text);
    m_errorContext = std::move(context);
}

void UIWizard::reportValidationError() const
{
    // Put together, never used as a format: the texts come from the skin file.
    const std::string message = std::string(translateText("Skin validation failed: ")) + m_errorText + "\n" + m_errorContext;
    runWarningAlert(message.c_str());
}

// --- defined symbols and conditions

bool UIWizard::isDefined(const char* name) const
{
    if (!name || !*name)
        return false;
    if (std::strcmp(name, "WINDOWS") == 0)
        return true;
    for (const std::string& defined : m_defined)
        if (wizardNamesEqual(defined, name))
            return true;
    return false;
}

void UIWizard::define(const char* name)
{
    if (!name || !*name)
        return;
    for (const std::string& defined : m_defined)
        if (wizardNamesEqual(defined, name))
            return;
    m_defined.emplace_back(name);
}

void UIWizard::undefine(const char* name)
{
    if (!name)
        return;
    for (auto it = m_defined.begin(); it != m_defined.end(); ++it)
        if (wizardNamesEqual(*it, name)) {
            m_defined.erase(it);
            return;
        }
}

bool UIWizard::evaluateCondition(const char* condition, IController* controller)
{
    enum class Join { kNone, kAnd, kOr, kXor };
    if (!condition)
        return false;
    bool result = false;
    bool negate = false;
    Join join = Join::kNone;
    const std::string_view text(condition);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == at)
            break;
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (word == "NOT") {
            negate = !negate;
            continue;
        }
        if (word == "AND" || word == "OR" || word == "XOR") {
            join = word == "AND" ? Join::kAnd : (word == "OR" ? Join::kOr : Join::kXor);
            continue;
        }
        // A copy: the controller may build views that substitute again.
        const std::string symbol = substituteVariables(word);
        bool truth = (controller && controller->checkCondition(symbol.c_str())) || isDefined(symbol.c_str());
        if (negate)
            truth = !truth;
        switch (join) {
        case Join::kNone:
            result = truth;
            break;
        case Join::kAnd:
            result = result && truth;
            break;
        case Join::kOr:
            result = result || truth;
            break;
        case Join::kXor:
            result = result != truth;
            break;
        }
        join = Join::kNone;
        negate = false;
    }
    return result;
}

// --- variables

void UIWizard::pushVariable(const char* name, const CmVariant& value)
{
    m_variables.emplace_back(name, value);
}

void UIWizard::popVariable()
{
    if (!m_variables.empty())
        m_variables.pop_back();
}

const std::string& UIWizard::substituteVariables(std::string_view text)
{
    m_substituted.assign(text.data(), text.size());
    for (auto it = m_variables.rbegin(); it != m_variables.rend(); ++it) {
        const char* name = it->getName();
        // An empty name would match between every two characters.
        if (!name || !*name)
            continue;
        const size_t length = std::strlen(name);
        size_t at = m_substituted.find(name, 0, length);
        if (at == std::string::npos)
            continue;
        const std::string value = it->valueText();
        while (at != std::string::npos) {
            m_substituted.replace(at, length, value);
            at = m_substituted.find(name, at + value.size(), length);
        }
    }
    return m_substituted;
}
