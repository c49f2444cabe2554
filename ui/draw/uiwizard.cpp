#include "ui/draw/uiwizard.h"

#include <algorithm>

#include "files/image/ubitmap.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/uskinbitmap.h"

CM_REGISTER_ABSTRACT_CLASS(USkinDescription, 0)
CM_REGISTER_ABSTRACT_CLASS(UCustomLayoutItem, 0)

namespace {
UIWizard* s_skinManager = nullptr;
} // namespace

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
    (void)create;   // the least description has no pictures to make on demand
    if (!name)
        return nullptr;
    auto it = m_bitmaps.find(name);
    return it == m_bitmaps.end() ? nullptr : it->second;
}

UBitmapCollection* USkinDescription::getBitmapCollection(const char* name)
{
    if (!name)
        return nullptr;
    auto it = m_collections.find(name);
    return it == m_collections.end() ? nullptr : it->second;
}

UColor USkinDescription::getColor(const char* name, const UColor& fallback) const
{
    if (!name)
        return fallback;
    auto it = m_colors.find(name);
    return it == m_colors.end() ? fallback : it->second;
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
    if (!s_skinManager)
        s_skinManager = new UIWizard;
    return *s_skinManager;
}

void UIWizard::destroy()
{
    delete s_skinManager;
    s_skinManager = nullptr;
}

UIWizard::~UIWizard()
{
    if (m_description)
        m_description->releaseReference();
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

UView* UIWizard::createViewFromTemplate(const char* name, IController* controller)
{
    if (!name)
        return nullptr;
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second(controller);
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
