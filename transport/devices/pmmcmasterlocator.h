#pragma once

#include "transport/time/itransport.h"

class PMmcMaster;

// The machine-control master's ear on the program's transport while it holds transport control: a
// stop the engine executes reaches the machine while it plays, and a cycle wrap sends the machine
// back to the left locator. Called on the transport's timer thread.
class PMmcMasterLocator : public ITransport {
public:
    explicit PMmcMasterLocator(PMmcMaster* master) : m_master(master) {}

    bool transportStarted() override { return true; }
    bool transportStopped() override;
    bool positionSet(const TTime& position) override
    {
        (void)position;
        return true;
    }
    bool cycleRangeChanged(const TTime& left, const TTime& right) override
    {
        (void)left;
        (void)right;
        return true;
    }
    bool positionJumped() override;

private:
    PMmcMaster* m_master; // the owner
};
