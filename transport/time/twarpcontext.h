#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

class TWarpContext;

// One step of a warp chain: maps a position of the context's space onto the next space and back.
// Scales are shared by reference between contexts; one whose answers depend on the context caches
// what it needs in attach.
class TWarpScale : public CmObject {
    CM_DECLARE_CLASS(TWarpScale, CmObject)
public:
    virtual double warp(double position, const TWarpContext& context) const = 0;
    virtual double unwarp(double position, const TWarpContext& context) const = 0;
    // Called when the scale joins a context and whenever the context's domain or origin changes.
    virtual void attach(const TWarpContext& context) { (void)context; }
};

// A chain of warp scales over positions counted in `domain` from `origin` (for example frames of a
// clip from an event's start). warp runs the chain in order, unwarp in reverse, so a chain of
// invertible scales inverts exactly. The view-side names: warpPosition turns a view position into a
// source position (the chain backwards), unwarpPosition a source position into a view position.
//
// Threads: one at a time; scales may be shared by several contexts of that thread.
class TWarpContext : public CmObject {
    CM_DECLARE_CLASS(TWarpContext, CmObject)
public:
    explicit TWarpContext(TWarpScale* firstScale = nullptr);
    TWarpContext(const TWarpContext& other);
    TWarpContext& operator=(const TWarpContext&) = delete;
    ~TWarpContext() override;

    // Referenced and attached; null is ignored.
    void addScale(TWarpScale* scale);
    int32_t countScales() const { return static_cast<int32_t>(m_chain.size()); }
    TWarpScale* getScale(int32_t index) const;

    double warp(double position) const;
    double unwarp(double position) const;
    double warpPosition(double viewPosition) const { return unwarp(viewPosition); }
    double unwarpPosition(double sourcePosition) const { return warp(sourcePosition); }

    const TTimeDomain& getDomain() const { return m_domain; }
    // Each re-attaches every scale.
    void setDomain(const TTimeDomain& domain);
    void setOrigin(const TTime& time);
    const TTime& getOrigin() const { return m_origin; }

    // A position relative to the origin, from one domain into another; musical domains are anchored
    // at the origin because the tempo map is not linear.
    double convertRelative(double position, const TTimeDomain& from, const TTimeDomain& to) const;
    double convertFromDomain(double position, const TTimeDomain& from) const
    {
        return convertRelative(position, from, m_domain);
    }
    double convertToDomain(double position, const TTimeDomain& to) const
    {
        return convertRelative(position, m_domain, to);
    }

private:
    void attachAll();

    std::vector<TWarpScale*> m_chain; // each referenced
    TTimeDomain m_domain;
    TTime m_origin;
};
