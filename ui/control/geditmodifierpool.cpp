#include "ui/control/geditmodifierpool.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/view/gpreference.h"
#include "ui/view/gpreferencemanager.h"

CM_REGISTER_CLASS(GEditModifierPool, 0)

namespace {

bool s_geditModifierPreferenceEnabled = false;
Orvantide::IPtr<GEditModifierPool> s_geditModifierDefaults;

void geditModifierOfferPage()
{
    GPreferenceManager* manager = GPreferenceManager::instance();
    CmClassDictionary* classes = CmClassDictionary::instance();
    if (!manager || !classes)
        return;
    Orvantide::IPtr<CmObject> page = classes->createObject("GEditModifierPreference");
    if (page && page->isA("GPreference"))
        (void)manager->addPreference(static_cast<GPreference*>(page.get()),
                                     FTranslationTable::instance().translate("Editing"), nullptr);
}

} // namespace

GEditModifierPool::GEditModifierPool(const GEditModifierPool& other) : CmObject(other)
{
    m_groups.reserve(other.m_groups.size());
    for (const auto& group : other.m_groups)
        m_groups.push_back(Orvantide::IPtr<GEditModifiers>::adopt(static_cast<GEditModifiers*>(group->clone())));
}

GEditModifierPool& GEditModifierPool::live()
{
    static GEditModifierPool pool;
    return pool;
}

GEditModifiers* GEditModifierPool::findGroup(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& group : m_groups)
        if (group->getName() == name)
            return group.get();
    return nullptr;
}

bool GEditModifierPool::addGroup(GEditModifiers* group)
{
    if (!group)
        return false;
    if (this == &live() && m_groups.empty() && s_geditModifierPreferenceEnabled)
        geditModifierOfferPage();
    m_groups.push_back(Orvantide::IPtr<GEditModifiers>::adopt(group));
    return true;
}

GEditModifiers* GEditModifierPool::getGroup(int32_t index) const
{
    if (index < 0 || index >= countGroups())
        return nullptr;
    return m_groups[static_cast<size_t>(index)].get();
}

GEditModifiers& GEditModifierPool::findOrAddGroup(const char* name)
{
    if (GEditModifiers* group = findGroup(name))
        return *group;
    auto* group = new GEditModifiers(name);
    (void)addGroup(group);
    return *group;
}

int32_t GEditModifierPool::getModifiers(const char* group, const char* action) const
{
    const GEditModifiers* found = findGroup(group);
    return found ? found->getModifiers(action) : 0;
}

bool GEditModifierPool::matches(const char* group, const char* action, uint32_t held) const
{
    const int32_t word = getModifiers(group, action);
    return word != 0 && static_cast<uint32_t>(word) == held;
}

bool GEditModifierPool::storeAttributes(FAttributes& attributes)
{
    for (const auto& group : m_groups)
        (void)attributes.storeObject(group->getName().getText(), group.get());
    return true;
}

bool GEditModifierPool::restoreAttributes(FAttributes& attributes)
{
    for (const auto& group : m_groups)
        if (attributes.getAttributes(group->getName().getText()))
            (void)attributes.restoreObject(group->getName().getText(), group.get());
    return true;
}

void GEditModifierPool::enablePreference(bool enabled) { s_geditModifierPreferenceEnabled = enabled; }
bool GEditModifierPool::isPreferenceEnabled() { return s_geditModifierPreferenceEnabled; }
GEditModifierPool* GEditModifierPool::defaults() { return s_geditModifierDefaults.get(); }

void GEditModifierPool::takeDefaults()
{
    if (!s_geditModifierDefaults)
        s_geditModifierDefaults = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool(live()));
}

void GEditModifierPool::releaseDefaults() { s_geditModifierDefaults = nullptr; }
