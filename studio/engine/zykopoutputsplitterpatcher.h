#pragma once

#include "studio/engine/zykopoutputpatcher.h"

// The main output patcher of a channel: an output patcher with the channel's output splitter wired
// in front of its inputs, ahead of the output delay. The splitter node is not owned.
class ZykOpOutputSplitterPatcher : public ZykOpOutputPatcher {
    CM_DECLARE_CLASS(ZykOpOutputSplitterPatcher, ZykOpOutputPatcher)
public:
    explicit ZykOpOutputSplitterPatcher(const char* name = nullptr) : ZykOpOutputPatcher(name) {}
    // The splitter node is a child of the original and stays there.
    ZykOpOutputSplitterPatcher(const ZykOpOutputSplitterPatcher& other) : ZykOpOutputPatcher(other) {}
    ~ZykOpOutputSplitterPatcher() override;

    void setSplitterNode(ZykOperator* node);
    ZykOperator* getSplitterNode() const { return m_splitterNode; }
    void resetPatch() override;
    int32_t getLatency() override;
    void setTimeOffset(double samples) override;

protected:
    void childRemoved(ZykProcessNode* node) override
    {
        if (node == m_splitterNode)
            m_splitterNode = nullptr;
        ZykOpOutputPatcher::childRemoved(node);
    }
    void wireFrontNode() override;
    void prepareFrontNode(ABufferPool* pool) override;
    void processFrontNode() override;

private:
    ZykOperator* m_splitterNode = nullptr;
};
