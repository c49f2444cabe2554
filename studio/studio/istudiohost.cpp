#include "studio/studio/istudiohost.h"

namespace {

IStudioHost s_builtInHost;
IStudioHost* s_host = nullptr;

} // namespace

IStudioHost& studioHost()
{
    return s_host ? *s_host : s_builtInHost;
}

IStudioHost* setStudioHost(IStudioHost* host)
{
    IStudioHost* previous = s_host;
    s_host = host;
    return previous;
}

StudioWaitCursor::StudioWaitCursor(bool wanted)
{
    IStudioHost& host = studioHost();
    m_previous = host.isWaitCursorShown();
    if (m_previous != wanted) {
        host.showWaitCursor(wanted);
        m_changed = true;
    }
}

StudioWaitCursor::~StudioWaitCursor()
{
    if (m_changed)
        studioHost().showWaitCursor(m_previous);
}
