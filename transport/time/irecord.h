#pragma once

// A recording listener of the transport engine (recording tracks, capture buffers): told when a
// take starts and stops, with the engine's running (eternal) time in seconds. Called on the
// engine's "Timer" thread, or on the thread that starts or stops recording directly, under the
// engine's record lock. Work that belongs to the user interface is posted to its thread, never
// done here under the window system's lock.
class IRecord {
public:
    virtual void startRecording(double time) = 0;
    virtual void stopRecording(double time) = 0;

protected:
    ~IRecord() = default;
};
