#include "foundation/text/cmtime.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/text/fdatetimetext.h"
#include "platform/localtime.h"

// Version 1 stores 64 bits; version 0 held an unsigned 32-bit count that ended in February 2037.
CM_REGISTER_CLASS(CmTime, 1)

namespace Orvantide {
// The words AB108A08 4C06492A B99ED679 43466024 in the identifier byte layout.
const TUID ITime::iid = {0x08, 0x8A, 0x10, 0xAB, 0x06, 0x4C, 0x2A, 0x49,
                         0xB9, 0x9E, 0xD6, 0x79, 0x43, 0x46, 0x60, 0x24};
} // namespace Orvantide

namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// The local time of a value; universal time when the C library cannot say.
platform::CalendarTime localParts(int64_t seconds)
{
    platform::CalendarTime local;
    if (!platform::toLocalTime(seconds - CmTime::kUnixEpoch, local)) {
        local = platform::CalendarTime{};
        const int64_t days = floorDiv(seconds, kSecondsPerDay);
        const int64_t rest = seconds - days * kSecondsPerDay;
        int32_t day = 0, month = 0, year = 0;
        fromJulianDay(static_cast<uint32_t>(CmDate::kFirstOf1901 + days), day, month, year);
        local.year = year;
        local.month = month;
        local.day = day;
        local.hour = static_cast<int32_t>(rest / 3600);
        local.minute = static_cast<int32_t>(rest % 3600 / 60);
        local.second = static_cast<int32_t>(rest % 60);
    }
    return local;
}

// The value of a local date and time; taken as universal time when the C library cannot convert it.
int64_t valueOfLocal(uint32_t dayNumber, int32_t hour, int32_t minute, int32_t second)
{
    platform::CalendarTime local;
    int32_t day = 0, month = 0, year = 0;
    fromJulianDay(dayNumber, day, month, year);
    local.year = year;
    local.month = month;
    local.day = day;
    local.hour = hour;
    local.minute = minute;
    local.second = second;
    int64_t unixTime = 0;
    if (dayNumber && platform::fromLocalTime(local, unixTime))
        return unixTime + CmTime::kUnixEpoch;
    return (int64_t(dayNumber) - CmDate::kFirstOf1901) * kSecondsPerDay + int64_t(hour) * 3600 +
           int64_t(minute) * 60 + second;
}

Orvantide::FUnknown* createTime()
{
    return static_cast<Orvantide::ITime*>(new CmTime);
}

[[maybe_unused]] const int32_t s_cmtimeRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(Orvantide::ITime::iid), &createTime);
});

} // namespace

CmTime::CmTime(int32_t hour, int32_t minute, int32_t second)
    : m_seconds(valueOfLocal(CmDate::kFirstOf1901, hour, minute, second))
{
}

CmTime::CmTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second)
    : m_seconds(valueOfLocal(date.dayNumber(), hour, minute, second))
{
}

CmTime::CmTime(const CmDate& date, const CmTime& time)
{
    const platform::CalendarTime local = localParts(time.m_seconds);
    m_seconds = valueOfLocal(date.dayNumber(), local.hour, local.minute, local.second);
}

int64_t CmTime::toLocal() const
{
    platform::CalendarTime local;
    if (!platform::toLocalTime(m_seconds - kUnixEpoch, local))
        return m_seconds;
    return m_seconds + local.utcOffset;
}

int32_t CmTime::hour() const
{
    return static_cast<int32_t>(floorMod(toLocal(), kSecondsPerDay) / 3600);
}

int32_t CmTime::minute() const
{
    return static_cast<int32_t>(floorMod(toLocal(), 3600) / 60);
}

int32_t CmTime::second() const
{
    // Old zone offsets were not whole minutes, so the local count decides.
    return static_cast<int32_t>(floorMod(toLocal(), 60));
}

CmDate CmTime::date() const
{
    const int64_t number = CmDate::kFirstOf1901 + floorDiv(toLocal(), kSecondsPerDay);
    return CmDate(number > 0 && number <= int64_t(UINT32_MAX) ? static_cast<uint32_t>(number) : 0u);
}

bool CmTime::isSummerTime() const
{
    platform::CalendarTime local;
    return platform::toLocalTime(m_seconds - kUnixEpoch, local) && local.summerTime;
}

bool CmTime::formatTime(Orvantide::String& text, bool withSeconds) const
{
    const platform::CalendarTime local = localParts(m_seconds);
    FDateTimeFields fields;
    fields.hour = local.hour;
    fields.minute = local.minute;
    fields.second = local.second;
    fields.hasTime = true;
    return formatTimeText(text, fields, withSeconds);
}

bool CmTime::parse(const char* text)
{
    FDateTimeFields fields;
    if (!parseDateTimeText(text, fields))
        return false;
    if (!fields.hasDate) {
        m_seconds = CmTime(fields.hour, fields.minute, fields.second).m_seconds;
        return true;
    }
    const uint32_t number = julianDay(fields.day, fields.month, fields.year);
    if (!number)
        return false;
    m_seconds = valueOfLocal(number, fields.hour, fields.minute, fields.second);
    return true;
}

void CmTime::durationText(Orvantide::String& text, bool withoutSeconds) const
{
    formatDuration(text, m_seconds, withoutSeconds);
}

bool CmTime::isEqual(const CmObject* other) const
{
    if (other && other->isA(CmTime::kClassName))
        return static_cast<const CmTime*>(other)->m_seconds == m_seconds;
    return CmObject::isEqual(other);
}

int32_t CmTime::compare(const CmObject* other) const
{
    if (!other || !other->isA(CmTime::kClassName))
        return CmObject::compare(other);
    const int64_t theirs = static_cast<const CmTime*>(other)->m_seconds;
    return m_seconds < theirs ? -1 : (m_seconds > theirs ? 1 : 0);
}

int32_t CmTime::hashCode(int32_t n) const
{
    return n > 0 ? static_cast<int32_t>(floorMod(m_seconds, n)) : 0;
}

Orvantide::tresult CmTime::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::ITime::iid, static_cast<Orvantide::ITime*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult CmTime::getHour(int32_t* hour)
{
    if (!hour)
        return Orvantide::kInvalidArgument;
    *hour = this->hour();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmTime::getMinute(int32_t* minute)
{
    if (!minute)
        return Orvantide::kInvalidArgument;
    *minute = this->minute();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmTime::getSecond(int32_t* second)
{
    if (!second)
        return Orvantide::kInvalidArgument;
    *second = this->second();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmTime::setToNow()
{
    const platform::CalendarTime local = localParts(platform::currentUnixTime() + kUnixEpoch);
    m_seconds = CmTime(local.hour, local.minute, local.second).m_seconds;
    return Orvantide::kResultOk;
}

Orvantide::tresult CmTime::getDate(Orvantide::FUnknown* dateObject)
{
    void* object = nullptr;
    if (!dateObject || dateObject->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk)
        return Orvantide::kInvalidArgument;
    auto* target = castTo<CmDate>(static_cast<CmObject*>(object));
    if (!target)
        return Orvantide::kInvalidArgument;
    target->setDayNumber(date().dayNumber());
    return Orvantide::kResultOk;
}
