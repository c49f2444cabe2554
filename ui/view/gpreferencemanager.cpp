#include "ui/view/gpreferencemanager.h"

#include <string_view>

#include "ui/view/gpreference.h"

namespace {
GPreferenceManager* s_gpreferenceManager = nullptr;
}

GPreferenceManager::GPreferenceManager()
{
    if (!s_gpreferenceManager)
        s_gpreferenceManager = this;
}

GPreferenceManager::~GPreferenceManager()
{
    if (s_gpreferenceManager == this)
        s_gpreferenceManager = nullptr;
}

GPreferenceManager* GPreferenceManager::instance() { return s_gpreferenceManager; }

bool GPreferenceManager::addPreference(GPreference* preference, const char* pagePath, CmObject* owner)
{
    if (!preference)
        return false;
    for (const Page& page : m_pages)
        if (page.preference.get() == preference)
            return false;
    m_pages.push_back({Orvantide::IPtr<GPreference>::share(preference), pagePath ? pagePath : "", owner});
    return true;
}

GPreference* GPreferenceManager::getPreference(int32_t index) const
{
    if (index < 0 || index >= countPreferences())
        return nullptr;
    return m_pages[static_cast<size_t>(index)].preference.get();
}

std::string GPreferenceManager::getPagePath(int32_t index) const
{
    if (index < 0 || index >= countPreferences())
        return {};
    return m_pages[static_cast<size_t>(index)].path;
}

CmObject* GPreferenceManager::getOwner(int32_t index) const
{
    if (index < 0 || index >= countPreferences())
        return nullptr;
    return m_pages[static_cast<size_t>(index)].owner;
}

GPreference* GPreferenceManager::findPreference(const char* storageName) const
{
    if (!storageName)
        return nullptr;
    for (const Page& page : m_pages) {
        Orvantide::String name;
        if (page.preference->getStorageName(name) && std::string_view(name.getText() ? name.getText() : "") == storageName)
            return page.preference.get();
    }
    return nullptr;
}

int32_t GPreferenceManager::loadAll()
{
    int32_t done = 0;
    // A page may add pages while it loads; the list is walked by index.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Orvantide::IPtr<GPreference> page = m_pages[i].preference;
        if (page->loadFromFile())
            ++done;
    }
    return done;
}

int32_t GPreferenceManager::saveAll()
{
    int32_t done = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Orvantide::IPtr<GPreference> page = m_pages[i].preference;
        if (page->saveToFile())
            ++done;
    }
    return done;
}
