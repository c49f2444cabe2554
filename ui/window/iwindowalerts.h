#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"

// The window system's alerts as the controller holds them, installed over the foundation's handler
// for the controller's lifetime. Alerts are dialogs, which lie above the window layer: they
// implement this, and makeWindowAlerts is defined with them. User-interface thread unless a method
// says otherwise.
class IWindowAlerts : public IAlertHandler {
public:
    // From the end of the message loop on, workers' alerts answer at once; any thread.
    virtual void endRequestsFromThreads() = 0;
    // The texts shown, oldest first; any thread.
    virtual std::vector<std::string> shown() const = 0;
};

std::unique_ptr<IWindowAlerts> makeWindowAlerts();
