#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/itime.h"

namespace Orvantide {
class String;
}

// A point in time as whole seconds from 1 January 1901, 00:00 universal time; the local zone and its
// summer time (from the system's zone data, `TZ` honoured) apply when the value is taken apart. A
// time of day without a date is held as that local time on 1 January 1901. The count is 64-bit, so
// no date wraps; the binary archive reads the older unsigned 32-bit record as well.
// A value object: one thread at a time.
class CmTime : public CmObject, public Orvantide::ITime {
    CM_DECLARE_CLASS(CmTime, CmObject)
public:
    // 1970-01-01 00:00 UTC in this count.
    static constexpr int64_t kUnixEpoch = 2177452800;

    CmTime() = default;
    explicit CmTime(int64_t seconds) : m_seconds(seconds) {}
    // A local time of day.
    CmTime(int32_t hour, int32_t minute, int32_t second);
    // A local date and time.
    CmTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second);
    CmTime(const CmDate& date, const CmTime& time);
    CmTime(const CmTime& other) : CmObject(other), m_seconds(other.m_seconds) {}
    CmTime& operator=(const CmTime& other)
    {
        m_seconds = other.m_seconds;
        return *this;
    }

    int64_t seconds() const { return m_seconds; }
    void setSeconds(int64_t seconds) { m_seconds = seconds; }
    static CmTime fromUnixTime(int64_t unixTime) { return CmTime(unixTime + kUnixEpoch); }
    int64_t toUnixTime() const { return m_seconds - kUnixEpoch; }

    // Local hour and minute; the second is the same everywhere.
    int32_t hour() const;
    int32_t minute() const;
    int32_t second() const;
    // The local date.
    CmDate date() const;
    // Whether the zone keeps summer time at this moment.
    bool isSummerTime() const;
    // Seconds of local time from 1 January 1901, 00:00 local.
    int64_t toLocal() const;

    // The local time in the user-interface language; answers true.
    bool formatTime(Orvantide::String& text, bool withSeconds) const;
    // A date, a time or both; false and unchanged when the text is neither.
    [[nodiscard]] bool parse(const char* text);
    // The value read as a duration: "1 minute, 1 second" in the user-interface language.
    void durationText(Orvantide::String& text, bool withoutSeconds) const;

    // CmObject
    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    int32_t hashCode(int32_t n) const override;
    // Class version 1: a 64-bit integer. Version 0 records (an unsigned 32-bit integer) are read too.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The integer attribute "Seconds".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Orvantide::ITime
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    Orvantide::tresult getHour(int32_t* hour) override;
    Orvantide::tresult getMinute(int32_t* minute) override;
    Orvantide::tresult getSecond(int32_t* second) override;
    // The current local time of day, without the date; answers kResultOk.
    Orvantide::tresult setToNow() override;
    Orvantide::tresult getDate(Orvantide::FUnknown* dateObject) override;

private:
    int64_t m_seconds = 0;
};
