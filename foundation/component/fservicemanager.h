#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class FComponentDescription;
class FComponentRegistry;
class FServiceCategory;
class FServiceEntry;
class FUID;

namespace Orvantide {
class IPluginBase;
}

// Starts the component classes of its service categories (each offering Orvantide::IPluginBase),
// keeps them running in start order, answers a running service by class identifier and stops them
// all when deleted. One instance for the program; user-interface thread only.
class FServiceManager : public CmObject {
    CM_DECLARE_CLASS(FServiceManager, CmObject)
public:
    static constexpr const char* kDefaultCategory = "Service";

    // registry null: the program's global registry. Starts with the category "Service".
    explicit FServiceManager(FComponentRegistry* registry = nullptr);
    FServiceManager(const FServiceManager&) = delete;
    FServiceManager& operator=(const FServiceManager&) = delete;
    ~FServiceManager() override;

    // An existing category (default rule) gets the context when one is given; otherwise a new one
    // with the context, or the host context when null.
    void addCategory(const char* name, Orvantide::FUnknown* context);
    int32_t countCategories() const { return static_cast<int32_t>(m_categories.size()); }
    FServiceCategory* getCategory(int32_t index) const;

    // True when the entry's service runs afterwards (a new record appended).
    [[nodiscard]] bool startService(FComponentDescription* entry, Orvantide::FUnknown* context);
    // Every available entry of every category not running yet; a failed one loses its available
    // flag. Answers the number started.
    int32_t startAllServices();
    // False when it runs already, has no entry or its entry's category is none of ours.
    [[nodiscard]] bool startServiceById(const FUID& classId);
    // False when not running or when the service refuses to stop (it keeps running).
    [[nodiscard]] bool stopServiceById(const FUID& classId);
    // The running service, no reference added; null when not running.
    Orvantide::IPluginBase* getServiceById(const FUID& classId) const;
    int32_t countRunning() const { return static_cast<int32_t>(m_running.size()); }
    // In start order.
    FServiceEntry* getRunning(int32_t index) const;
    // Appends the registry's entries of every category, category by category.
    void collectServiceEntries(std::vector<FComponentDescription*>& entries) const;
    void storeAllAvailability();
    // Terminates and releases every running service, in start order.
    void stopAllServices();

private:
    FComponentRegistry& registry() const;
    int32_t findRunning(const FUID& classId) const;

    FComponentRegistry* m_registry;
    std::vector<Orvantide::IPtr<FServiceCategory>> m_categories;
    std::vector<Orvantide::IPtr<FServiceEntry>> m_running; // start order
};
