#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/ports/iport.h"

namespace Orvantide {

// Told of every change of the program's port list. Not reference counted: the listener removes
// itself before it goes away. UI thread.
class IPortRegistryNotification {
public:
    // port: the changed port (null when none); code: 100 registration, 101 user name, 102 shown or
    // hidden, 103 connections.
    virtual void portRegistryChanged(IPort* port, int32_t code) = 0;

protected:
    ~IPortRegistryNotification() = default;
};

// The program's registry of live ports as plug-ins and components see it. Results: 0 success,
// 1 plain failure, kInvalidArgument for invalid arguments. Reference counting counts nothing.
// UI thread.
class IPortRegistry : public FUnknown {
public:
    virtual int32_t getPortCount() = 0;
    // Null outside 0..count - 1; no reference added.
    virtual IPort* getPort(int32_t index) = 0;
    // The registered port with this ID, or null; no reference added.
    virtual IPort* findPort(const char* id) = 0;

    static const TUID iid; // B6C29A8E 5476493E A8E99F1C B51AB756
};

class IPortRegistry2 : public IPortRegistry {
public:
    // Disconnects the port completely and unregisters it: 0 when it was registered, 1 when not.
    virtual tresult removePort(FUnknown* port) = 0;
    // Hands the ID of the named port (empty when a name is empty) to out.
    virtual tresult makePortID(ITextReceiver* out, const char* deviceName, const char* portName,
                               bool isInput) = 0;
    virtual void addListener(IPortRegistryNotification* listener) = 0;
    virtual void removeListener(IPortRegistryNotification* listener) = 0;

    static const TUID iid; // 1F3053C4 D6B54559 A92DF18A 4B3F2F92
};

} // namespace Orvantide
