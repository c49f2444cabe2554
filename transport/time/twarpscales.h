#pragma once

#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"

// Turns positions of the context into units of another domain divided by a factor (for a view:
// pixels, factor = units per pixel). Relative positions are anchored at the context's origin in both
// domains, cached on attach. A factor of 0 passes positions through.
class PDisplayWarpScale : public TWarpScale {
    CM_DECLARE_CLASS(PDisplayWarpScale, TWarpScale)
public:
    PDisplayWarpScale() = default;
    PDisplayWarpScale(const TTimeDomain& domain, double factor) : m_domain(domain), m_factor(factor) {}

    double warp(double position, const TWarpContext& context) const override;
    double unwarp(double position, const TWarpContext& context) const override;
    void attach(const TWarpContext& context) override;

    const TTimeDomain& getDomain() const { return m_domain; }
    double getFactor() const { return m_factor; }

private:
    TTimeDomain m_domain;
    double m_factor = 0.0;
    double m_originInContext = 0.0;
    double m_originInOwn = 0.0;
};

// A uniform speed factor applied in seconds; a factor of 0 passes positions through.
class PWarpFactor : public TWarpScale {
    CM_DECLARE_CLASS(PWarpFactor, TWarpScale)
public:
    PWarpFactor() = default;
    explicit PWarpFactor(double factor) : m_factor(factor) {}

    double warp(double position, const TWarpContext& context) const override;
    double unwarp(double position, const TWarpContext& context) const override;

    double getFactor() const { return m_factor; }

private:
    double m_factor = 0.0;
};
