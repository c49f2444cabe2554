#include "ui/lists/geditmodifierpreference.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/startup/fterminator.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/lists/geditmodifierview.h"

CM_REGISTER_CLASS(GEditModifierPreference, 0)

namespace geditmodifierpreference_detail {

bool releaseEditModifierDefaults()
{
    GEditModifierPool::releaseDefaults();
    return true;
}

const FTerminator s_geditModifierTerminator(&releaseEditModifierDefaults, "GEditModifierPreference");

} // namespace geditmodifierpreference_detail

GEditModifierPreference::GEditModifierPreference()
    : GPreference(FTranslationTable::instance().translate("Tool Modifiers"))
{
}

namespace geditmodifierpreference_detail {
// What a view tells its dependents when it is destroyed.
constexpr int32_t kViewDestroyed = 2;
} // namespace geditmodifierpreference_detail

GEditModifierPreference::~GEditModifierPreference()
{
    if (m_view)
        m_view->removeDependent(this);
}

void GEditModifierPreference::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_view && message == geditmodifierpreference_detail::kViewDestroyed)
        m_view = nullptr;
}

bool GEditModifierPreference::getStorageName(Orvantide::String& name) const
{
    name.assign(kFileName);
    return true;
}

bool GEditModifierPreference::loadFromFile() { return loadSettingsFile(kFileName, kFileKey, this); }

bool GEditModifierPreference::saveToFile() { return saveSettingsFile(kFileName, kFileKey, this, false); }

bool GEditModifierPreference::storeAttributes(FAttributes& attributes)
{
    GEditModifierPool& pool = m_workingCopy ? *m_workingCopy : GEditModifierPool::live();
    (void)pool.storeAttributes(attributes);
    return true;
}

bool GEditModifierPreference::restoreAttributes(FAttributes& attributes)
{
    GEditModifierPool::takeDefaults();
    GEditModifierPool& pool = m_workingCopy ? *m_workingCopy : GEditModifierPool::live();
    (void)pool.restoreAttributes(attributes);
    if (m_view)
        m_view->redrawTable();
    return true;
}

UView* GEditModifierPreference::createView(const URect& frame)
{
    if (!m_workingCopy)
        m_workingCopy = Orvantide::IPtr<GEditModifierPool>::adopt(new GEditModifierPool(GEditModifierPool::live()));
    URect wide = frame;
    if (wide.getWidth() < kMinimumViewWidth)
        wide.right = wide.left + kMinimumViewWidth;
    if (m_view)
        m_view->removeDependent(this);
    m_view = new GEditModifierView(wide, m_workingCopy.get());
    m_view->addDependent(this);
    return m_view;
}

void GEditModifierPreference::apply()
{
    if (!m_workingCopy)
        return;
    FAttributes attributes;
    (void)m_workingCopy->storeAttributes(attributes);
    (void)GEditModifierPool::live().restoreAttributes(attributes);
}

void GEditModifierPreference::resetToDefaults()
{
    GEditModifierPool* defaults = GEditModifierPool::defaults();
    if (!defaults || !m_workingCopy)
        return;
    FAttributes attributes;
    (void)defaults->storeAttributes(attributes);
    (void)m_workingCopy->restoreAttributes(attributes);
    if (m_view)
        m_view->update(m_workingCopy.get(), 1);
}

void GEditModifierPreference::closeView()
{
    m_workingCopy = nullptr;
    if (m_view)
        m_view->removeDependent(this);
    m_view = nullptr;
}
