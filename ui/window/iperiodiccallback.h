#pragma once

// An object called at every idle step of the window system (UController::addPeriodicCallback).
class IPeriodicCallback {
public:
    virtual ~IPeriodicCallback() = default;
    virtual void onPeriodic() = 0;
};
