#include "platform/localtime.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

namespace platform {

namespace {

std::once_flag s_zoneRead;

// localtime_r is not required to read TZ itself; the first conversion makes sure it was read once.
void readZoneOnce()
{
    std::call_once(s_zoneRead, [] { tzset(); });
}

bool fitsTime(int64_t value)
{
    return value >= static_cast<int64_t>(std::numeric_limits<time_t>::min()) &&
           value <= static_cast<int64_t>(std::numeric_limits<time_t>::max());
}

void fromTm(const std::tm& tm, CalendarTime& out)
{
    out.year = static_cast<int64_t>(tm.tm_year) + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.summerTime = tm.tm_isdst > 0;
    out.utcOffset = static_cast<int32_t>(tm.tm_gmtoff);
}

bool toTm(const CalendarTime& in, std::tm& tm)
{
    const int64_t year = in.year - 1900;
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return false;
    tm = std::tm{};
    tm.tm_year = static_cast<int>(year);
    tm.tm_mon = in.month - 1;
    tm.tm_mday = in.day;
    tm.tm_hour = in.hour;
    tm.tm_min = in.minute;
    tm.tm_sec = in.second;
    return true;
}

} // namespace

int64_t currentUnixTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec);
}

bool toLocalTime(int64_t unixTime, CalendarTime& local)
{
    if (!fitsTime(unixTime))
        return false;
    readZoneOnce();
    const time_t t = static_cast<time_t>(unixTime);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    fromTm(tm, local);
    return true;
}

bool fromLocalTime(const CalendarTime& local, int64_t& unixTime)
{
    std::tm tm{};
    if (!toTm(local, tm))
        return false;
    readZoneOnce();
    tm.tm_isdst = -1; // the zone data decides
    // mktime answers -1 both for failure and for one second before 1970; the weekday it fills in
    // tells them apart.
    tm.tm_wday = -1;
    const time_t t = mktime(&tm);
    if (t == static_cast<time_t>(-1) && tm.tm_wday == -1)
        return false;
    unixTime = static_cast<int64_t>(t);
    return true;
}

void setTimeZone(const char* zone)
{
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    tzset();
}

void reloadTimeZone()
{
    tzset();
}

} // namespace platform
