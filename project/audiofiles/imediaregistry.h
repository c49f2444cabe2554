#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"

class CmObject;

namespace OvMedia {

class IMedium;

// Turns an object (a path) into a medium of one kind, or null.
class IMediumFactory : public Orvantide::FUnknown {
public:
    virtual IMedium* createMedium(Orvantide::FUnknown* object) = 0;

    static const Orvantide::TUID iid;
};

// Performs the actions of one kind of media. perform answers 0 when handled, 1 when not.
class IMediaUIHandler : public Orvantide::FUnknown {
public:
    virtual bool handles(Orvantide::FUnknown* object) = 0;
    virtual Orvantide::tresult perform(const std::vector<Orvantide::FUnknown*>& media, const char* category,
                                       const char* action, bool checkOnly) = 0;

    static const Orvantide::TUID iid;
};

// What the audio files need of the media registry and the media insertion, which live above the
// project in the pool; the pool installs it at start-up. Called on the user-interface thread.
class IMediaRegistryHost {
public:
    virtual ~IMediaRegistryHost() = default;
    virtual void registerFactory(IMediumFactory* factory) = 0;
    virtual void registerUIHandler(IMediaUIHandler* handler) = 0;
    // Media of the class become their file paths through the program's object filters.
    virtual void addMediumToPathFilter(const char* className) = 0;
    virtual bool hasActiveProject() = 0;
    // The placement of the objects (clips or streams) into the active project: 0 handled, 1 not.
    virtual Orvantide::tresult insertMedia(const char* category, const char* action,
                                           const std::vector<CmObject*>& objects, bool checkOnly) = 0;
};

// Installs the host (null removes it); the audio file kind registers with a host once it is there.
void setMediaRegistryHost(IMediaRegistryHost* host);
IMediaRegistryHost* getMediaRegistryHost();

} // namespace OvMedia
