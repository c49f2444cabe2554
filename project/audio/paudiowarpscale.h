#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"

// One pin of a warp scale: a position of the source audio and where it lands when warped.
class PWarpTab : public CmObject {
    CM_DECLARE_CLASS(PWarpTab, CmObject)
public:
    PWarpTab() = default;
    PWarpTab(double position, double warped) : m_position(position), m_warped(warped) {}

    double getPosition() const { return m_position; }
    double getWarped() const { return m_warped; }
    void setPosition(double position) { m_position = position; }
    void setWarped(double warped) { m_warped = warped; }

    // 0 when both values are equal, 1 when the other's position is smaller, otherwise -1.
    int32_t compare(const CmObject* other) const override;
    // Two float64: position, warped. Values that are not finite are refused.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Position", "Warped".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_position = -1.0;
    double m_warped = -1.0;
};

// What a warp scale asks its owner (the audio clip): the rate of the source samples (its project's)
// and the domain of the warped positions.
class IAudioWarpScaleOwner {
public:
    // False without a project; the engine's rate is used then.
    virtual bool getWarpSourceRate(double& rate) const = 0;
    virtual TTimeDomain getWarpDomain() const = 0;

protected:
    ~IAudioWarpScaleOwner() = default;
};

// The warp scale of an audio clip: tabs pinning source positions to warped positions, kept in
// ascending order of position, and the piecewise-linear mapping between the two axes. Between two
// tabs the mapping is linear; with two tabs it extends along their line; with more, positions past
// the last tab map to its warped position and positions before the first to 0.
//
// Threads: the clip's (the user-interface thread); the mapping may be read by one other thread at a
// time while nobody edits the tabs.
class PAudioWarpScale : public TWarpScale {
    CM_DECLARE_CLASS(PAudioWarpScale, TWarpScale)
public:
    explicit PAudioWarpScale(IAudioWarpScaleOwner* owner = nullptr) : m_owner(owner) {}
    // Same owner, clones of the tabs.
    PAudioWarpScale(const PAudioWarpScale& other);
    PAudioWarpScale& operator=(const PAudioWarpScale&) = delete;
    ~PAudioWarpScale() override;

    IAudioWarpScaleOwner* getOwner() const { return m_owner; }
    void setOwner(IAudioWarpScaleOwner* owner) { m_owner = owner; }

    // Takes over the caller's reference; refuses null.
    bool insertTab(PWarpTab* tab);
    int32_t countTabs() const { return static_cast<int32_t>(m_tabs.size()); }
    PWarpTab* getTab(int32_t index) const;
    void removeAllTabs();

    double warp(double position, const TWarpContext& context) const override { return toWarped(position, context); }
    double unwarp(double position, const TWarpContext& context) const override
    {
        return fromWarped(position, context);
    }
    double toWarped(double time, const TWarpContext& context) const;
    double fromWarped(double time, const TWarpContext& context) const;
    // The mappings in the source and warped domains themselves.
    double mapToWarped(double position) const;
    double mapFromWarped(double warped) const;
    // The index of the tab nearest to a source position; the lower one at equal distance.
    int32_t nearestTab(double position) const;

    void scalePositions(double factor);
    void scaleWarpedPositions(double from, double to);
    // The sample position in the context's first domain, relative to its origin.
    double sourceOffset(double samplePosition, const TWarpContext& context) const;

    TTimeDomain getSourceDomain() const;
    TTimeDomain getWarpedDomain() const;

    // The tab count, then the tab objects; a record of a class version other than 0 is refused.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The tabs in the object list "WarpTab".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    static double map(const std::vector<PWarpTab*>& tabs, double key, bool forward);

    IAudioWarpScaleOwner* m_owner = nullptr; // not owned
    std::vector<PWarpTab*> m_tabs;           // owned, ascending by position
};
