#pragma once

#include <cstdint>

#include "ui/view/ukey.h"

class FMessage;

// What the window system asks of the application object (ui/app's UApplication), so that the
// window system needs nothing above it: the late start-up, the quit question, the keys nobody else
// took, the activation state and the messages ("AppStartedTwice", "Interpret"). UI thread.
class IUIApplication {
public:
    virtual void lateStartup() = 0;
    virtual bool canQuit() = 0;
    virtual bool handleKey(const UKey& key) = 0;
    virtual void setActive(bool active) = 0;
    virtual int32_t notify(FMessage& message) = 0;

protected:
    ~IUIApplication() = default;
};
