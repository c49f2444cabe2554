#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class GActionProcessor;
class MEditContext;
class MEvent;
class MRoot;
class MRootPool;

namespace Orvantide {

class IProject2;

// A plug-in's listener of the project list; projects are passed as their roots' IProject2.
class IProjectNotification : public FUnknown {
public:
    virtual void projectActivated(IProject2* project) = 0;
    virtual void projectDeactivated(IProject2* project) = 0;
    virtual void projectOpened(IProject2* project) = 0;
    virtual void projectClosed(IProject2* project) = 0;
    // 1 keeps the project open.
    virtual int32_t canCloseProject(IProject2* project) = 0;

    static const TUID iid; // 3C1D7B52 8E0F4A61 9B27D4E3 5A6C8F10
};

// What a listener may answer beside IProjectNotification to hear of an activation before it happens.
class IProjectNotification2 : public FUnknown {
public:
    virtual void projectWillActivate(IProject2* project) = 0;

    static const TUID iid; // 7E2A9C44 1B3D4F58 A6C0E812 94D7B3F5
};

// The project list as plug-ins and project filters see it; a host class of the program. The slot
// order is fixed. No operation adds a reference to what it returns.
class IProjectInformation : public FUnknown {
public:
    virtual int32_t getProjectCount() = 0;
    // 0 is the one most recently added or activated; null outside.
    virtual IProject2* getProject(int32_t index) = 0;
    virtual IProject2* getActiveProject() = 0;
    // The listener is not counted; it must remove itself before it goes.
    virtual void addNotification(IProjectNotification* listener) = 0;
    virtual void removeNotification(IProjectNotification* listener) = 0;

    static const TUID iid; // 655D8A47 0AA3478F 82BBAA68 66D7EC17
};

} // namespace Orvantide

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
    MProject();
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

    // The list's plug-in face; it lives as long as the list and counts no references.
    Orvantide::IProjectInformation* getInformation() { return &m_information; }
    // What the host class answers: the program's list's face, or null before there is one.
    static Orvantide::FUnknown* createInformation();

private:
    template <typename Call> void tellAll(Call call);

    class InformationFace final : public Orvantide::IProjectInformation {
    public:
        explicit InformationFace(MProject& list) : m_list(list) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }
        int32_t getProjectCount() override { return m_list.getProjectCount(); }
        Orvantide::IProject2* getProject(int32_t index) override;
        Orvantide::IProject2* getActiveProject() override;
        void addNotification(Orvantide::IProjectNotification* listener) override;
        void removeNotification(Orvantide::IProjectNotification* listener) override;

    private:
        MProject& m_list;
    };
    class PluginListener;

    bool m_closing = false;
    bool m_switching = false;
    std::vector<MRoot*> m_projects; // not counted; the document owns its root
    std::vector<MRootPool*> m_pools;
    std::vector<IProjectNotification*> m_listeners;
    MRoot* m_active = nullptr;
    MEditContext* m_rootContext = nullptr; // one reference
    IProjectShell* m_shell = nullptr;
    InformationFace m_information{*this};
    std::vector<std::unique_ptr<PluginListener>> m_pluginListeners;
};
