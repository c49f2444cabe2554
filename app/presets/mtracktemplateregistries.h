#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// The three registries of track templates: the file handlers that read and write template files,
// the hooks that take part when a template is made or applied, and the configurators that set up
// the tracks a template makes. Each is made on first use and deleted by its shutdown step, so that
// a program that never touched one never makes it. They borrow their entries; whoever adds an entry
// removes it before deleting it.
// Threads: the user-interface thread only.

class MTrackTemplateHook;
class MTrackTemplateTrackConfigurator;

class MTrackTemplateFileHandler {
public:
    virtual ~MTrackTemplateFileHandler() = default;
};

template <class Registry, class Entry> class MTrackTemplateRegistry {
public:
    // Made on first use.
    static Registry& get()
    {
        auto& held = holder();
        if (!held)
            held.reset(new Registry);
        return *held;
    }
    // Null until made, and again after destroy.
    static Registry* peek() { return holder().get(); }
    // Deletes the registry when it was made.
    static void destroy() { holder().reset(); }

    // False for a null entry or one already registered: an entry joins once.
    bool add(Entry* entry)
    {
        if (!entry || contains(entry))
            return false;
        m_entries.push_back(entry);
        return true;
    }
    bool remove(const Entry* entry)
    {
        const auto found = std::find(m_entries.begin(), m_entries.end(), entry);
        if (found == m_entries.end())
            return false;
        m_entries.erase(found);
        return true;
    }
    bool contains(const Entry* entry) const
    {
        return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
    }
    size_t count() const { return m_entries.size(); }
    const std::vector<Entry*>& entries() const { return m_entries; }

protected:
    MTrackTemplateRegistry() = default;

private:
    static std::unique_ptr<Registry>& holder()
    {
        static std::unique_ptr<Registry> s_registry;
        return s_registry;
    }

    std::vector<Entry*> m_entries;
};

class MTrackTemplateFileHandlerRegistry
    : public MTrackTemplateRegistry<MTrackTemplateFileHandlerRegistry, MTrackTemplateFileHandler> {
    friend class MTrackTemplateRegistry<MTrackTemplateFileHandlerRegistry, MTrackTemplateFileHandler>;
    MTrackTemplateFileHandlerRegistry() = default;
};

class MTrackTemplateHookRegistry : public MTrackTemplateRegistry<MTrackTemplateHookRegistry, MTrackTemplateHook> {
    friend class MTrackTemplateRegistry<MTrackTemplateHookRegistry, MTrackTemplateHook>;
    MTrackTemplateHookRegistry() = default;
};

class MTrackTemplateTrackConfiguratorRegistry
    : public MTrackTemplateRegistry<MTrackTemplateTrackConfiguratorRegistry, MTrackTemplateTrackConfigurator> {
    friend class MTrackTemplateRegistry<MTrackTemplateTrackConfiguratorRegistry, MTrackTemplateTrackConfigurator>;
    MTrackTemplateTrackConfiguratorRegistry() = default;
};
