#pragma once

#include <memory>
#include <vector>

#include "foundation/object/funknown.h"

class CmObject;
class FComponentRegistry;
class MRoot;
class MTrackEvent;

// Makes a suitable new track for an object dropped or pasted where no track can take it. Each track
// kind registers one from its own initialiser.
class MTrackEventConstructor {
public:
    virtual ~MTrackEventConstructor() = default;
    // A new track for object in root, or null.
    [[nodiscard]] virtual Orvantide::IPtr<MTrackEvent> create(CmObject* object, MRoot* root) = 0;
    virtual bool accepts(CmObject* object, MRoot* root) = 0;
};

// The registry of track constructors, asked in registration order; it owns them. One program-wide
// instance (global()); tests make their own. Registration at start-up, lookups on the
// user-interface thread.
class MTrackEventConstructorArray {
public:
    static MTrackEventConstructorArray& global();

    void registerTrackConstructor(std::unique_ptr<MTrackEventConstructor> constructor);
    // The first constructor that accepts the object, or null.
    MTrackEventConstructor* findTrackConstructor(CmObject* object, MRoot* root) const;
    [[nodiscard]] Orvantide::IPtr<MTrackEvent> createTrackFor(CmObject* object, MRoot* root) const;
    bool canCreateTrackFor(CmObject* object, MRoot* root) const;
    int32_t count() const { return static_cast<int32_t>(m_constructors.size()); }

private:
    std::vector<std::unique_ptr<MTrackEventConstructor>> m_constructors;
};

// The track kinds the component registry offers by name, under the category "Track Class"; each
// kind registers its creator there, with the root as the creation context.
class MTrackClasses {
public:
    static constexpr const char* kCategory = "Track Class";

    // A new track of the named kind for root, or null when the name is not registered or its
    // creator makes no track.
    [[nodiscard]] static Orvantide::IPtr<MTrackEvent> createTrack(FComponentRegistry& registry,
                                                                  const char* name, MRoot* root);
};
