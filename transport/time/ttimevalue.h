#pragma once

#include <cstdint>

#include "transport/time/itimevalue.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimevaluebase.h"

// One position that the user sees and types: a time in a domain of its own, kept within a minimum
// and a maximum (in the domain's units), shown with the transport device's display offsets unless raw.
// Its UValue number is the time in its own units. Components reach it through Orvantide::IValue2 and
// Orvantide::ITimeValue.
//
// Reference counted; the user-interface thread.
class TTimeValue : public TTimeValueBase {
    CM_DECLARE_CLASS(TTimeValue, TTimeValueBase)
public:
    // 365 days: the limit of the constructors.
    static constexpr double kMaxSeconds = 31536000.0;

    // 0.0 s in seconds, no negatives.
    TTimeValue();
    // Limits 0 (or -maximum with negatives) to 365 days in the domain at construction.
    TTimeValue(const TTime& time, bool allowNegative);
    TTimeValue(const TTimeDomain& domain, bool allowNegative);
    TTimeValue(const TTimeValue& other);
    ~TTimeValue() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    const TTime& getTime() const { return m_time; }
    // The other time in this domain, clamped to the limits; changed (1) when the number differs.
    // False, and nothing changed, for a time that is not a number.
    bool setTime(const TTime& time);
    // setTime, then sendChange.
    bool commitTime(const TTime& time);
    bool setValueInUnits(double units);
    double getValueInUnits() const { return m_time.getValue(); }

    // The limit, converted into out's domain.
    void getMinimum(TTime& out) const;
    void getMaximum(TTime& out) const;
    double getMinimumValue() const { return m_minimum; }
    double getMaximumValue() const { return m_maximum; }
    // A new minimum raises the maximum to it and the time into the range; likewise a new maximum
    // lowers the time (the minimum stays). A limit that is not a number is refused.
    void setMinimum(const TTime& minimum);
    void setMaximum(const TTime& maximum);
    void setMinimumValue(double minimum);
    void setMaximumValue(double maximum);

    // Same instant in a new domain, limits converted; nothing while following the display format.
    void setDomain(const TTimeDomain& domain);

    // --- TTimeValueBase
    TTimeDomain getDomain() const override;
    void toFields(TTimeFields& out) const override;
    void fromFields(const TTimeFields& fields, bool sendChange) override;
    bool isCompact() const override { return TTimeValueBase::isCompact(); }
    void setCompact(bool compact) override { TTimeValueBase::setCompact(compact); }

    // --- UValue: the number is the time in own units, truncated toward zero
    void setValue(int32_t value) override;
    int32_t getValue() const override;
    int32_t getMin() const override;
    void setMin(int32_t minimum) override;
    int32_t getMax() const override;
    void setMax(int32_t maximum) override;
    // 480 ticks in a musical domain, otherwise one unit; committed.
    void decrement() override;
    void increment() override;

    // The time's object form; limits follow a changed domain. False on an archive error or a time that
    // is not finite (then nothing changes).
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // "Time" and "Domain".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    Orvantide::ITimeValue* getTimeValueInterface() { return &m_timeInterface; }

protected:
    // Time and limits taken as given, without any notice (a proxy mirroring its target).
    void assignMirrored(const TTime& time, double minimum, double maximum);

private:
    class TimeInterface final : public Orvantide::ITimeValue {
    public:
        explicit TimeInterface(TTimeValue* owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override;
        uint32_t release() override;
        void setSeconds(double seconds, bool sendChange) override;
        double getSeconds() override;
        void setFollowsDisplayFormat(bool follows) override;
        bool followsDisplayFormat() override;
        void setCompact(bool compact) override;
        bool isCompact() override;
        bool takeDomainFrom(Orvantide::FUnknown* domainValue) override;

    private:
        TTimeValue* m_owner;
    };

    void initLimits(bool allowNegative);
    double clampToLimits(double units) const;
    bool storeUnits(double units);
    // After the domain changed under the limits (archives).
    void convertLimits(const TTimeDomain& from);
    void moveBy(int32_t direction);

    TTime m_time;
    double m_minimum = 0.0;
    double m_maximum = kMaxSeconds;
    TimeInterface m_timeInterface{this};
};
