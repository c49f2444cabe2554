#pragma once

#include <cstdint>

class FMessage;
class GAction;
class MRoot;

// How code below the window system reaches the project window that shows a root: the recorder and
// the export send "Record Snap" (with "Root" and "Time") and "Interpret" (with "Action") through it.
// The window system installs the messenger; without one nothing is snapped or interpreted.
// User-interface thread.
class IProjectWindowMessenger {
public:
    static constexpr const char* kRecordSnap = "Record Snap";
    static constexpr const char* kInterpret = "Interpret";

    // The window's answer; -1 when no window shows root.
    virtual int32_t sendToProjectWindow(MRoot* root, FMessage& message) = 0;

    // Not owned; null removes.
    static void setMessenger(IProjectWindowMessenger* messenger);
    static IProjectWindowMessenger* getMessenger();

    // "Record Snap" for time in seconds: true, with time moved to the snapped position, when the
    // window answers 1.
    static bool recordSnap(MRoot* root, double& time);
    // "Interpret" with the action under "Action"; 0 without a messenger.
    static int32_t interpret(MRoot* root, GAction* action);

protected:
    ~IProjectWindowMessenger() = default;
};
