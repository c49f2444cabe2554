#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "ui/control/geditmodifiers.h"

// The list of every group of edit modifiers. One program-wide instance, the live pool
// (`GEditModifierPool::live()`), into which owners register their groups at start-up and which
// they ask at the moment of a mouse action. A copy is deep. Stored as one nested attribute set per
// group under its name; a restore ignores groups the pool does not hold.
// The first group added to the live pool after the application enabled the preference, while a
// preferences manager exists, brings the preference page "Tool Modifiers" (made by its class name,
// so this folder needs nothing of the page's). UI thread.
class GEditModifierPool : public CmObject {
    CM_DECLARE_CLASS(GEditModifierPool, CmObject)
public:
    GEditModifierPool() = default;
    GEditModifierPool(const GEditModifierPool& other);
    GEditModifierPool& operator=(const GEditModifierPool&) = delete;
    ~GEditModifierPool() override = default;

    // The live pool: made on first use, lives until exit.
    static GEditModifierPool& live();

    // First group of that name (case-sensitive); null when none.
    GEditModifiers* findGroup(const char* name) const;
    // Adopts the caller's reference; null is refused. See the class comment for the page.
    bool addGroup(GEditModifiers* group);
    GEditModifiers* getGroup(int32_t index) const;
    int32_t countGroups() const { return static_cast<int32_t>(m_groups.size()); }
    // Empties the pool (tests leave the live pool as they found it).
    void removeAllGroups() { m_groups.clear(); }
    // The group, made and added when missing.
    GEditModifiers& findOrAddGroup(const char* name);
    // The word of an action of a group; 0 when either is missing.
    int32_t getModifiers(const char* group, const char* action) const;
    // Whether the non-zero word of the action equals the modifiers held.
    bool matches(const char* group, const char* action, uint32_t held) const;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The application enables the page just before it registers its own groups.
    static void enablePreference(bool enabled = true);
    static bool isPreferenceEnabled();
    // The registered words, taken once before any stored assignment is applied: null until
    // `takeDefaults` made a deep copy of the live pool; released at shutdown.
    static GEditModifierPool* defaults();
    static void takeDefaults();
    static void releaseDefaults();

private:
    std::vector<Orvantide::IPtr<GEditModifiers>> m_groups;
};
