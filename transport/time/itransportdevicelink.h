#pragma once

// What the transport engine needs of the transport device, which lives in a higher library and
// installs itself (TGTransport::setDeviceLink) when it is built.
//
// Threads: isRecordAtStart is asked on the engine's "Timer" thread and reads whole values only;
// the other calls come on the user-interface thread (the engine posts clearPrerolling there rather
// than touch user-interface values from its timer thread).
class ITransportDeviceLink {
public:
    // The record switch is on and synchronisation is active: a start begins recording.
    virtual bool isRecordAtStart() = 0;
    // Clears the device's "prerolling" value.
    virtual void clearPrerolling() = 0;
    // The position the transport displays, in seconds.
    virtual double getDisplayedTime() = 0;
    // The display format parameters must show the engine's display domain again.
    virtual void displayFormatChanged() = 0;

protected:
    ~ITransportDeviceLink() = default;
};
