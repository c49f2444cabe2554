#include "project/iprojectsetuphost.h"

namespace {
IProjectSetupHost* s_host = nullptr; // user-interface thread only
} // namespace

IProjectSetupHost* IProjectSetupHost::installed()
{
    return s_host;
}

void IProjectSetupHost::install(IProjectSetupHost* host)
{
    s_host = host;
}
