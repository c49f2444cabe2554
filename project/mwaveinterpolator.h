#pragma once

#include <cstdint>

#include "project/minterpolator.h"

// Periodic shapes that editing tools draw between two points: the amplitude comes from the points'
// heights, period, phase and duty cycle are settings; only the first two points count, in the
// order they were given. Thread rule as MInterpolator.
class MWaveInterpolator : public MInterpolator {
    CM_DECLARE_CLASS(MWaveInterpolator, MInterpolator)
public:
    // A period found 0 at prepare becomes this.
    static constexpr double kDefaultPeriod = 80.0;

    MWaveInterpolator() = default;
    MWaveInterpolator(const MWaveInterpolator&) = default;

    // Period and phase times k.
    virtual void scaleTime(double k);
    virtual void addPhase(double d);
    // Only p > 0; the phase keeps its fraction of the period.
    virtual void setPeriod(double p);
    void setDuty(double d);

    // With exactly two points: amplitude from their heights, a zero period made the default.
    void prepare() override;

    double getAmplitude() const { return m_amplitude; }
    double getPeriod() const { return m_period; }
    double getPhase() const { return m_phase; }
    double getDuty() const { return m_duty; }

protected:
    bool needsOrderedPoints() const override { return false; }
    // The base part of prepare; false (nothing changed) without exactly two points.
    bool prepareWave();
    // The position inside the wave, x from the first point plus the phase; false when the wave
    // answers 0 (no points, or no period).
    bool positionOf(double x, double& position) const;

    double m_amplitude = 0.0;
    double m_period = 1.0;
    double m_phase = 0.0;
    double m_duty = 0.5;
};

// sin(2 pi position / period) times the amplitude: around 0, between -amplitude and +amplitude.
class MSineInterpolator : public MWaveInterpolator {
    CM_DECLARE_CLASS(MSineInterpolator, MWaveInterpolator)
public:
    MSineInterpolator() = default;
    MSineInterpolator(const MSineInterpolator&) = default;

    double getValue(double x) const override;
};

// From 0 up to the amplitude at duty times the period, then down to 0 at the period's end.
class MTriangleInterpolator : public MWaveInterpolator {
    CM_DECLARE_CLASS(MTriangleInterpolator, MWaveInterpolator)
public:
    MTriangleInterpolator() = default;
    MTriangleInterpolator(const MTriangleInterpolator&) = default;

    void scaleTime(double k) override;
    void addPhase(double d) override;
    void setPeriod(double p) override;
    void prepare() override;
    double getValue(double x) const override;

private:
    double m_riseSlope = 0.0;
    double m_riseIntercept = 0.0;
    double m_fallSlope = 0.0;
    double m_fallIntercept = 0.0;
};

// +amplitude for the first duty fraction of each period, -amplitude for the rest.
class MSquareInterpolator : public MWaveInterpolator {
    CM_DECLARE_CLASS(MSquareInterpolator, MWaveInterpolator)
public:
    MSquareInterpolator() = default;
    MSquareInterpolator(const MSquareInterpolator&) = default;

    double getValue(double x) const override;
};
