#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

class IMarkerTrack;
class IProject2;
class IProjectContext;
class IProjectObject2;
class ISignatureTrack;
class ITempoTrack;
class ITrack2;

// Told by a project just before it is stored (both forms), so that a component can put its own
// state into the project first. User-interface thread.
class IProjectStorageNotification : public FUnknown {
public:
    virtual void projectWillBeStored(IProject2* project) = 0;

    static const TUID iid; // 16077504 1D2844C8 BBCFC951 6FF52DA0
};

// The older face of a project; a project answers it with its IProject2.
class IProject : public FUnknown {
public:
    static const TUID iid; // 2751EAD9 EB244F94 8B3BC83E C5DC84CA
};

// A project as plug-ins and project filters see it. The slot order is fixed, as plug-ins call it.
// Lengths are seconds. No operation adds a reference to what it returns unless it says so.
// User-interface thread.
class IProject2 : public IProject {
public:
    virtual double getLength() = 0;
    virtual void setLength(double seconds) = 0;
    // Grows the length to the end of the last event plus 10 seconds when that lies beyond it.
    virtual void fitLengthToContent() = 0;
    virtual void setName(const char* name) = 0;
    virtual float getSampleRate() = 0;
    virtual int32_t getSampleSize() = 0;
    virtual FUnknown* getWorkingDirectory() = 0;
    virtual FUnknown* getProjectPath() = 0;
    virtual FUnknown* getPool() = 0;
    virtual IMarkerTrack* getMarkerTrack() = 0;
    virtual ITempoTrack* getTempoTrack() = 0;
    virtual ISignatureTrack* getSignatureTrack() = 0;
    virtual FUnknown* getProjectWindow() = 0;
    // The caller holds the only reference; null for an object that is not an event of the project.
    virtual IProjectContext* createContext(IProjectObject2* object) = 0;
    // A new track of the class named className; the caller holds its only reference.
    virtual ITrack2* createTrack(const char* className) = 0;
    virtual bool isClosing() = 0;
    // Listeners are not referenced: a listener removes itself before it goes.
    virtual void addStorageNotification(IProjectStorageNotification* listener) = 0;
    virtual void removeStorageNotification(IProjectStorageNotification* listener) = 0;
    virtual bool isModified() = 0;
    virtual void setModified() = 0;
    virtual void clearModified() = 0;

    // Answered alike: the pair names one interface.
    static const TUID iid; // 2225D085 0F89495B A3AF3FA0 A6C097CB
};

// What the program itself asks of a project beside IProject2.
class IProjectPrivate : public FUnknown {
public:
    // The document's description text into text (with its size in bytes, ended by 0, cut to fit);
    // false when the document has none.
    virtual bool getDocumentText(char* text, int32_t size) = 0;
    virtual bool isActivating() = 0;

    static const TUID iid; // C7ABDCF4 B9D14D8E 930D2650 0611336E
};

} // namespace Orvantide
