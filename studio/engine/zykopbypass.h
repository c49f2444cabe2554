#pragma once

#include <vector>

#include "studio/engine/zykoperator.h"

class ZykOpDelay;

// Stands in for an external plug-in operator while that plug-in is bypassed: reads what the plug-in
// would read, writes where it would write, passes the speakers both sides share delayed by the
// plug-in's latency and silences the rest. The plug-in is not owned; the bypass delay is.
// Configuration while suspended (resume follows the plug-in's latency); process on an engine thread.
class ZykOpBypass : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpBypass, ZykOperator)
public:
    ZykOpBypass() = default;
    ZykOpBypass(const char* name, ZykOperator* plugin);
    ~ZykOpBypass() override;

    bool prepare(ABufferPool* pool) override;
    void resume() override;
    bool process() override;

    void setBypassDelay(int32_t samples);
    ZykOpDelay* getBypassDelay() const { return m_bypassDelay.get(); }
    int32_t getCommonChannels() const { return m_commonChannels; }

private:
    int32_t m_commonChannels = 0;
    int32_t m_copiedChannels = 0;
    std::vector<float*> m_workBuffers;
    ZykOperator* m_plugin = nullptr;
    std::unique_ptr<ZykOpDelay> m_bypassDelay;
};
