// The plain event the project benchmarks fill their nodes with: a start, a fixed length and its parent.
#pragma once

#include "project/mevent.h"

namespace wsbench {

class BenchEvent : public MEvent {
public:
    BenchEvent(double start, double length) : m_start(start), m_length(length) {}
    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double) override {}
    double getLength() const override { return m_length; }
    MDataNode* getParentNode() const override { return m_parent; }
    void setParentNode(MDataNode* node) override { m_parent = node; }

private:
    double m_start;
    double m_length;
    MDataNode* m_parent = nullptr;
};

} // namespace wsbench
