#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class GActionProcessor;
class MEditContext;
class MEvent;
class MRoot;
class MRootPool;

// What a listener of the project list is told. The project is passed as its root.
class IProjectNotification {
public:
    virtual void projectActivated(MRoot* root) = 0;
    virtual void projectDeactivated(MRoot* root) = 0;
    virtual void projectOpened(MRoot* root) = 0;
    virtual void projectClosed(MRoot* root) = 0;
    // 1 keeps the project open.
    virtual int32_t canCloseProject(MRoot* root) = 0;
    // Before the new root activates.
    virtual void projectWillActivate(MRoot* root) { (void)root; }

protected:
    ~IProjectNotification() = default;
};

// What the list needs of the layers above it (the studio, the window manager, the application's undo
// target). The application installs one; without it the list keeps only its own state.
class IProjectShell {
public:
    virtual void setProjectOpen(bool open) = 0;
    virtual void beginProjectSwitch() = 0;
    virtual void endProjectSwitch() = 0;
    virtual GActionProcessor* getActionProcessor() = 0;
    virtual void setActionProcessor(GActionProcessor* processor) = 0;

protected:
    ~IProjectShell() = default;
};

// The program's list of open projects: the active one first. Made once by the application (see
// create/instance); tests make their own.
// User-interface thread only.
class MProject : public CmObject {
    CM_DECLARE_CLASS(MProject, CmObject)
public:
    MProject() = default;
    MProject(const MProject&) = delete;
    MProject& operator=(const MProject&) = delete;
    ~MProject() override;

    // The program's list, or null before the application made it.
    static MProject* instance();
    static void setInstance(MProject* list);

    void setShell(IProjectShell* shell) { m_shell = shell; }

    int32_t getProjectCount() const { return static_cast<int32_t>(m_projects.size()); }
    // 0 is the one most recently added or activated; null outside.
    MRoot* getProject(int32_t index) const;
    MRoot* getActiveRoot() const { return m_active; }
    bool isActiveRoot(const MRoot* root) const { return root && root == m_active; }
    bool isOpen(const MRoot* root) const;
    void addNotification(IProjectNotification* listener);
    void removeNotification(IProjectNotification* listener);

    // False for null or an open root.
    bool addProject(MRoot* root);
    // False when the root is not open or a switch is running.
    bool removeProject(MRoot* root);
    // The new root's activation result; false during a switch or a close.
    bool setActiveProject(MRoot* root);
    bool canCloseProject(MRoot* root) const;

    // False when it is the same object.
    bool setRootContext(MEditContext* context);
    MEditContext* getRootContext() const { return m_rootContext; }
    MRoot* getRootContextRoot() const;
    MEvent* getRootContextEvent() const;

    void addPool(MRootPool* pool);
    void removePool(MRootPool* pool);
    // The extra pools, then the pool of every open project.
    void collectPools(std::vector<MRootPool*>& pools) const;
    bool isSwitching() const { return m_switching; }

private:
    template <typename Call> void tellAll(Call call);

    bool m_closing = false;
    bool m_switching = false;
    std::vector<MRoot*> m_projects; // not counted; the document owns its root
    std::vector<MRootPool*> m_pools;
    std::vector<IProjectNotification*> m_listeners;
    MRoot* m_active = nullptr;
    MEditContext* m_rootContext = nullptr; // one reference
    IProjectShell* m_shell = nullptr;
};
