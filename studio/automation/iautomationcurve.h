#pragma once

#include <cstdint>

// One point an automation curve hands to a reader: a position in samples on the engine's timeline,
// a normalized value and the source's kind of point (readers of plug-in parameters skip kind 2).
struct AutomationPoint {
    double position = 0.0;
    double value = 0.0;
    int32_t kind = 0;
};

// The automation of one parameter, as the block thread reads it. Never allocates, never locks.
class IAutomationCurve {
public:
    virtual ~IAutomationCurve() = default;
    virtual uint32_t getParameterId() const = 0;
    // Up to capacity points in [start, end); false when the curve has nothing to say for the range.
    virtual bool readPoints(double start, double end, AutomationPoint* points, int32_t capacity,
                            int32_t& count) = 0;
};

// The automation curves of one device.
class IAutomationCurveList {
public:
    virtual ~IAutomationCurveList() = default;
    virtual int32_t getCurveCount() const = 0;
    virtual IAutomationCurve* getCurve(int32_t index) = 0;
};

// Where moves of automatable values go while automation is being written; it applies them later
// through the same road as a direct move.
class IAutomationRecorder {
public:
    virtual ~IAutomationRecorder() = default;
    virtual void recordValue(int32_t tag, double normalized) = 0;
};
