#pragma once

#include "project/melementcommands.h"
#include "transport/time/ttimedomain.h"

// Swaps an object's time domain (that of its content) with the stored one; executing again swaps it
// back. Needs no container; an equal domain is no change.
class MEventDomainCommand : public MElementCommand {
    CM_DECLARE_CLASS(MEventDomainCommand, MElementCommand)
public:
    MEventDomainCommand() = default;
    MEventDomainCommand(MEvent* object, const TTimeDomain& domain) : MElementCommand(object, nullptr), m_domain(domain)
    {
    }
    MEventDomainCommand(const MEventDomainCommand& other) = default;

    void execute() override;

    const TTimeDomain& getDomain() const { return m_domain; }

private:
    TTimeDomain m_domain;
};
