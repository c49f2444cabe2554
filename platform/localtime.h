#pragma once

#include <cstdint>

// The calendar time of the system: the current time, and conversions between universal time and the
// local time of the zone that `TZ` names (else the system's zone), with summer time taken from the
// system's zone data. Times are 64-bit seconds from 1970-01-01 00:00 UTC, so nothing wraps in 2038.
//
// Conversions may be called from any thread. setTimeZone changes the process environment and must
// not run while another thread converts (tests and start-up only).
namespace platform {

// A local (or universal) time taken apart. Months 1 to 12, days 1 to 31, weekday 0 (Sunday) to 6.
struct CalendarTime {
    int64_t year = 1970;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t weekday = 0;
    bool summerTime = false;
    int32_t utcOffset = 0; // seconds to add to universal time to get local time
};

// Seconds since 1970-01-01 00:00 UTC, now.
int64_t currentUnixTime();

// The local time of a universal time. False when the C library cannot represent it.
[[nodiscard]] bool toLocalTime(int64_t unixTime, CalendarTime& local);
// The universal time of a local time (fields outside their ranges carry over; the weekday and the
// offset are ignored). A local time that occurs twice takes the zone data's first choice; one that is
// skipped by a change to summer time is moved forward by the gap. False when it cannot be represented.
[[nodiscard]] bool fromLocalTime(const CalendarTime& local, int64_t& unixTime);

// Sets `TZ` (null unsets it, so the system's zone applies) and makes the C library read it again.
void setTimeZone(const char* zone);
// Makes the C library read `TZ` again after someone else changed it.
void reloadTimeZone();

} // namespace platform
