#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"
#include "foundation/object/ihostclasses.h"

// The host class registry: the program's own objects made by 16-byte class identifier, for
// components and plug-ins (through Orvantide::IHostClasses) and for code that wants an implementation
// of an interface without knowing its class. Most registrations are made by start-up functions that
// static initialisers queue and the application's constructor runs once.
//
// Threads: nothing here locks. Registrations happen during start-up on one thread; afterwards the
// lists are only read, from any thread.

// Makes a new object (or answers a program-wide one) through the interface its identifier names.
using FHostClassCreator = Orvantide::FUnknown* (*)();
using FStartupFunction = void (*)();
// Turns an object of the entry's class into an interface pointer.
using FWrapFunction = Orvantide::FUnknown* (*)(CmObject* object);

// One registration: an identifier and its creator. Equal entries have equal identifiers.
class FHostClassEntry : public CmObject {
    CM_DECLARE_CLASS(FHostClassEntry, CmObject)
public:
    FHostClassEntry() = default;
    FHostClassEntry(const FUID& classId, FHostClassCreator creator) : m_classId(classId), m_creator(creator) {}
    FHostClassEntry(const FHostClassEntry&) = default;

    const FUID& getClassId() const { return m_classId; }
    FHostClassCreator getCreator() const { return m_creator; }
    // Byte for byte.
    bool hasClassId(const Orvantide::TUID classId) const;

    bool isEqual(const CmObject* other) const override;

private:
    FUID m_classId;
    FHostClassCreator m_creator = nullptr;
};

// A wrap function for the objects of one class (by class name).
class FWrapperEntry : public CmObject {
    CM_DECLARE_CLASS(FWrapperEntry, CmObject)
public:
    FWrapperEntry() = default;
    FWrapperEntry(const char* className, FWrapFunction wrap) : m_className(className), m_wrap(wrap) {}
    FWrapperEntry(const FWrapperEntry&) = default;

    const char* getWrappedClassName() const { return m_className; }
    FWrapFunction getWrapFunction() const { return m_wrap; }

private:
    const char* m_className = nullptr; // static text, not owned
    FWrapFunction m_wrap = nullptr;
};

// Appends an entry; the registry keeps it until the program ends. A null creator is refused (false).
bool registerHostClass(const FUID& classId, FHostClassCreator creator);
// What the creator of the first entry with this identifier answers (which may be null); null when no
// entry has it or classId is null.
[[nodiscard]] Orvantide::FUnknown* createHostClassObject(const Orvantide::TUID classId);

// Queues a function for runStartupFunctions and answers the token unchanged, so that a static
// initialiser can say `static const int32_t s_x = registerStartupFunction(0, &f);`.
int32_t registerStartupFunction(int32_t token, FStartupFunction function);
// Runs every queued function once, in registration order, then forgets them. Functions queued while
// they run are run as well. Nothing when nothing is queued.
void runStartupFunctions();

// The program registers none; the hook stays for modules that do.
void registerWrapperEntry(const char* className, FWrapFunction wrap);
// The wrap function's result for the most derived class of the object that has an entry; null when
// none has one.
[[nodiscard]] Orvantide::FUnknown* wrapByClass(CmObject* object);

// The host classes as an interface. The concrete host object deriving from this supplies the three
// FUnknown operations.
class FHostClasses : public Orvantide::IHostClasses {
public:
    Orvantide::tresult createInstance(const Orvantide::TUID classId, Orvantide::FUnknown** obj) override;
};
