#include "project/mprojectlist.h"

#include <algorithm>
#include <atomic>

#include "foundation/object/cmclassinfo.h"
#include "project/meditcontext.h"
#include "project/mroot.h"
#include "project/mrootpool.h"

CM_REGISTER_CLASS(MProject, 0)

namespace {

std::atomic<MProject*> s_instance{nullptr};

// Clears a flag on every way out.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

MProject::~MProject()
{
    setRootContext(nullptr);
    MProject* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

MProject* MProject::instance()
{
    return s_instance.load();
}

void MProject::setInstance(MProject* list)
{
    s_instance.store(list);
}

template <typename Call> void MProject::tellAll(Call call)
{
    // A listener may remove itself while it is told.
    const std::vector<IProjectNotification*> listeners = m_listeners;
    for (IProjectNotification* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            call(*listener);
}

MRoot* MProject::getProject(int32_t index) const
{
    if (index < 0 || index >= getProjectCount())
        return nullptr;
    return m_projects[static_cast<size_t>(index)];
}

bool MProject::isOpen(const MRoot* root) const
{
    return root && std::find(m_projects.begin(), m_projects.end(), root) != m_projects.end();
}

void MProject::addNotification(IProjectNotification* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void MProject::removeNotification(IProjectNotification* listener)
{
    auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found != m_listeners.end())
        m_listeners.erase(found);
}

bool MProject::addProject(MRoot* root)
{
    if (!root || isOpen(root))
        return false;
    if (m_projects.empty() && m_shell)
        m_shell->setProjectOpen(true);
    tellAll([root](IProjectNotification& listener) { listener.projectOpened(root); });
    m_projects.insert(m_projects.begin(), root);
    return true;
}

bool MProject::removeProject(MRoot* root)
{
    if (!isOpen(root) || m_switching)
        return false;
    FlagScope closing(m_closing);
    tellAll([root](IProjectNotification& listener) { listener.projectClosed(root); });
    m_projects.erase(std::find(m_projects.begin(), m_projects.end(), root));
    if (m_shell && m_shell->getActionProcessor() == &root->getActionProcessor())
        m_shell->setActionProcessor(nullptr);
    if (getRootContextRoot() == root)
        setRootContext(nullptr);
    if (root == m_active) {
        FlagScope switching(m_switching);
        if (m_shell)
            m_shell->beginProjectSwitch();
        // A closing root refuses edits from here on.
        root->setFlags(static_cast<uint16_t>(root->getFlags() | MEvent::kPositionLocked | MEvent::kOtherLocked));
        root->deactivate();
        if (m_shell)
            m_shell->endProjectSwitch();
        m_active = nullptr;
    }
    if (m_projects.empty() && m_shell)
        m_shell->setProjectOpen(false);
    return true;
}

bool MProject::setActiveProject(MRoot* root)
{
    if (!root || m_closing)
        return false;
    if (root == m_active)
        return true;
    if (m_switching || !isOpen(root))
        return false;
    FlagScope switching(m_switching);
    if (m_shell)
        m_shell->beginProjectSwitch();
    if (MRoot* old = m_active) {
        tellAll([old](IProjectNotification& listener) { listener.projectDeactivated(old); });
        old->deactivate();
        if (getRootContextRoot() == old)
            setRootContext(nullptr);
    }
    m_projects.erase(std::find(m_projects.begin(), m_projects.end(), root));
    m_projects.insert(m_projects.begin(), root);
    m_active = root;
    if (!m_rootContext) {
        auto context = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root));
        setRootContext(context.get());
    }
    tellAll([root](IProjectNotification& listener) { listener.projectWillActivate(root); });
    const bool result = root->activate();
    tellAll([root](IProjectNotification& listener) { listener.projectActivated(root); });
    if (m_shell) {
        m_shell->endProjectSwitch();
        m_shell->setActionProcessor(&root->getActionProcessor());
    }
    return result;
}

bool MProject::canCloseProject(MRoot* root) const
{
    for (IProjectNotification* listener : m_listeners)
        if (listener->canCloseProject(root) == 1)
            return false;
    return true;
}

bool MProject::setRootContext(MEditContext* context)
{
    if (context == m_rootContext)
        return false;
    if (context)
        context->addReference();
    if (m_rootContext)
        m_rootContext->releaseReference();
    m_rootContext = context;
    return true;
}

MRoot* MProject::getRootContextRoot() const
{
    return m_rootContext ? m_rootContext->getRoot() : nullptr;
}

MEvent* MProject::getRootContextEvent() const
{
    return m_rootContext ? m_rootContext->getEvent() : nullptr;
}

void MProject::addPool(MRootPool* pool)
{
    if (pool && std::find(m_pools.begin(), m_pools.end(), pool) == m_pools.end())
        m_pools.push_back(pool);
}

void MProject::removePool(MRootPool* pool)
{
    auto found = std::find(m_pools.begin(), m_pools.end(), pool);
    if (found != m_pools.end())
        m_pools.erase(found);
}

void MProject::collectPools(std::vector<MRootPool*>& pools) const
{
    pools.insert(pools.end(), m_pools.begin(), m_pools.end());
    for (MRoot* root : m_projects)
        if (root->getPool())
            pools.push_back(root->getPool());
}
