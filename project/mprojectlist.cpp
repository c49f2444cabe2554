#include "project/mprojectlist.h"

#include <algorithm>
#include <atomic>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/iproject2.h"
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

namespace Orvantide {

const TUID IProjectNotification::iid = {0x52, 0x7B, 0x1D, 0x3C, 0x0F, 0x8E, 0x61, 0x4A,
                                        0x9B, 0x27, 0xD4, 0xE3, 0x5A, 0x6C, 0x8F, 0x10};
const TUID IProjectNotification2::iid = {0x44, 0x9C, 0x2A, 0x7E, 0x3D, 0x1B, 0x58, 0x4F,
                                         0xA6, 0xC0, 0xE8, 0x12, 0x94, 0xD7, 0xB3, 0xF5};
const TUID IProjectInformation::iid = {0x47, 0x8A, 0x5D, 0x65, 0xA3, 0x0A, 0x8F, 0x47,
                                       0x82, 0xBB, 0xAA, 0x68, 0x66, 0xD7, 0xEC, 0x17};

} // namespace Orvantide

// Passes the list's notices on to a plug-in's listener, each root as its IProject2.
class MProject::PluginListener final : public IProjectNotification {
public:
    explicit PluginListener(Orvantide::IProjectNotification* listener) : m_listener(listener)
    {
        void* second = nullptr;
        if (listener->queryInterface(Orvantide::IProjectNotification2::iid, &second) == Orvantide::kResultOk &&
            second) {
            m_early = static_cast<Orvantide::IProjectNotification2*>(second);
            m_early->release(); // held as long as the listener itself, which is not counted either
        }
    }
    void projectActivated(MRoot* root) override { m_listener->projectActivated(faceOf(root)); }
    void projectDeactivated(MRoot* root) override { m_listener->projectDeactivated(faceOf(root)); }
    void projectOpened(MRoot* root) override { m_listener->projectOpened(faceOf(root)); }
    void projectClosed(MRoot* root) override { m_listener->projectClosed(faceOf(root)); }
    int32_t canCloseProject(MRoot* root) override { return m_listener->canCloseProject(faceOf(root)); }
    void projectWillActivate(MRoot* root) override
    {
        if (m_early)
            m_early->projectWillActivate(faceOf(root));
    }
    Orvantide::IProjectNotification* listener() const { return m_listener; }

private:
    static Orvantide::IProject2* faceOf(MRoot* root) { return root ? root->projectFace() : nullptr; }

    Orvantide::IProjectNotification* m_listener;
    Orvantide::IProjectNotification2* m_early = nullptr;
};

Orvantide::tresult MProject::InformationFace::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IProjectInformation::iid, this}}))
        return Orvantide::kResultOk;
    return m_list.queryInterface(iid, obj);
}

Orvantide::IProject2* MProject::InformationFace::getProject(int32_t index)
{
    MRoot* root = m_list.getProject(index);
    return root ? root->projectFace() : nullptr;
}

Orvantide::IProject2* MProject::InformationFace::getActiveProject()
{
    MRoot* root = m_list.getActiveRoot();
    return root ? root->projectFace() : nullptr;
}

void MProject::InformationFace::addNotification(Orvantide::IProjectNotification* listener)
{
    if (!listener)
        return;
    m_list.m_pluginListeners.push_back(std::make_unique<PluginListener>(listener));
    m_list.addNotification(m_list.m_pluginListeners.back().get());
}

void MProject::InformationFace::removeNotification(Orvantide::IProjectNotification* listener)
{
    auto& all = m_list.m_pluginListeners;
    const auto found = std::find_if(all.begin(), all.end(), [listener](const auto& each) {
        return each->listener() == listener;
    });
    if (found == all.end())
        return;
    m_list.removeNotification(found->get());
    all.erase(found);
}

Orvantide::FUnknown* MProject::createInformation()
{
    MProject* list = instance();
    return list ? list->getInformation() : nullptr;
}

MProject::MProject() = default;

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
