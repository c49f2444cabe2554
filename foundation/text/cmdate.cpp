#include "foundation/text/cmdate.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/text/fdatetimetext.h"
#include "platform/localtime.h"

CM_REGISTER_CLASS(CmDate, 0)

namespace Orvantide {
// The words C7C3FC58 10D14FD0 923DBFF3 6627C573 in the identifier byte layout.
const TUID IDate::iid = {0x58, 0xFC, 0xC3, 0xC7, 0xD1, 0x10, 0xD0, 0x4F,
                         0x92, 0x3D, 0xBF, 0xF3, 0x66, 0x27, 0xC5, 0x73};
} // namespace Orvantide

namespace {

constexpr int64_t kJulianBase = 1721119;
constexpr int32_t kMonthStart[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kMonthCapitals[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                            "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// By day number modulo 7: 0 is Monday.
constexpr const char* kWeekdayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
constexpr const char* kWeekdayCapitals[7] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY",
                                             "FRIDAY", "SATURDAY", "SUNDAY"};

// The day number of a valid date, the year taken as it is; 0 when it does not fit 32 bits.
uint32_t dayNumberOf(int32_t day, int32_t month, int64_t year)
{
    int64_t m = month;
    if (m > 2) {
        m -= 3;
    } else {
        m += 9;
        --year;
    }
    const int64_t c = year / 100;
    const int64_t y = year - 100 * c;
    const int64_t j = 146097 * c / 4 + 1461 * y / 4 + (153 * m + 2) / 5 + day + kJulianBase;
    return j > 0 && j <= int64_t(UINT32_MAX) ? static_cast<uint32_t>(j) : 0;
}

// 31 December of the year before, the year taken as it is.
int64_t lastDayBefore(int64_t year)
{
    return static_cast<int64_t>(dayNumberOf(31, 12, year - 1));
}

int32_t numberOfName(const char* name, const char* const* capitals, int32_t count)
{
    if (!name)
        return 0;
    FString upper(name);
    upper.toUpper();
    for (int32_t i = count - 1; i >= 0; --i)
        if (upper.compare(capitals[i], Orvantide::kCompareByDefault) == 0)
            return i + 1;
    return 0;
}

Orvantide::FUnknown* createDate()
{
    return static_cast<Orvantide::IDate*>(new CmDate);
}

[[maybe_unused]] const int32_t s_cmdateRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(Orvantide::IDate::iid), &createDate);
});

} // namespace

uint32_t julianDay(int32_t day, int32_t month, int32_t year)
{
    int64_t fullYear = year;
    if (fullYear < 100)
        fullYear += 1900;
    if (fullYear > INT32_MAX || !isValidDate(day, month, static_cast<int32_t>(fullYear)))
        return 0;
    return dayNumberOf(day, month, fullYear);
}

void fromJulianDay(uint32_t dayNumber, int32_t& day, int32_t& month, int32_t& year)
{
    if (dayNumber <= kJulianBase) {
        day = month = year = 0;
        return;
    }
    uint64_t j = dayNumber - kJulianBase;
    const uint64_t c = (4 * j - 1) / 146097;
    j = 4 * j - 1 - 146097 * c;
    uint64_t d = j / 4;
    j = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * j;
    d = (d + 4) / 4;
    uint64_t m = (5 * d - 3) / 153;
    d = 5 * d - 3 - 153 * m;
    d = (d + 5) / 5;
    uint64_t y = 100 * c + j;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        ++y;
    }
    day = static_cast<int32_t>(d);
    month = static_cast<int32_t>(m);
    year = static_cast<int32_t>(y);
}

bool isLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int32_t month, int32_t year)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int32_t day, int32_t month, int32_t year)
{
    return day > 0 && month >= 1 && month <= 12 && day <= daysInMonth(month, year);
}

const char* monthName(int32_t month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : nullptr;
}

const char* weekdayName(int32_t weekday)
{
    return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday - 1] : nullptr;
}

int32_t monthFromName(const char* name)
{
    return numberOfName(name, kMonthCapitals, 12);
}

int32_t weekdayFromName(const char* name)
{
    return numberOfName(name, kWeekdayCapitals, 7);
}

// ---- CmDate

CmDate::CmDate(int32_t day, const char* month, int32_t year) : m_dayNumber(julianDay(day, monthFromName(month), year))
{
}

CmDate::CmDate(int32_t dayOfYear, int32_t year)
{
    int64_t number = 0;
    if (year == 0) {
        number = int64_t(kFirstOf1901) + dayOfYear;
    } else {
        const int64_t fullYear = year >= 1 && year <= 100 ? int64_t(year) + 1900 : year;
        const int64_t before = lastDayBefore(fullYear);
        number = before ? before + dayOfYear : 0;
    }
    m_dayNumber = number > 0 && number <= int64_t(UINT32_MAX) ? static_cast<uint32_t>(number) : 0;
}

int32_t CmDate::day() const
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    return d;
}

int32_t CmDate::month() const
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    return m;
}

int32_t CmDate::year() const
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    return y;
}

int32_t CmDate::weekday() const
{
    return m_dayNumber ? static_cast<int32_t>(m_dayNumber % 7) + 1 : 0;
}

const char* CmDate::monthName() const
{
    return ::monthName(month());
}

const char* CmDate::weekdayName() const
{
    return ::weekdayName(weekday());
}

bool CmDate::isLeapYear() const
{
    return ::isLeapYear(year());
}

int32_t CmDate::dayOfYear() const
{
    if (!m_dayNumber)
        return 0;
    return static_cast<int32_t>(int64_t(m_dayNumber) - lastDayBefore(year()));
}

int32_t CmDate::firstDayOfMonth() const
{
    return firstDayOfMonth(month());
}

int32_t CmDate::firstDayOfMonth(int32_t month) const
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthStart[month - 1] + (month > 2 && ::isLeapYear(year()) ? 1 : 0);
}

bool CmDate::setDay(int32_t day)
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    if (!m_dayNumber || !isValidDate(day, m, y))
        return false;
    m_dayNumber = dayNumberOf(day, m, y);
    return true;
}

bool CmDate::setMonth(int32_t month)
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    if (!m_dayNumber || !isValidDate(d, month, y))
        return false;
    m_dayNumber = dayNumberOf(d, month, y);
    return true;
}

bool CmDate::setYear(int32_t year)
{
    int32_t d, m, y;
    fromJulianDay(m_dayNumber, d, m, y);
    if (!m_dayNumber || !isValidDate(d, m, year))
        return false;
    const uint32_t number = dayNumberOf(d, m, year);
    if (!number)
        return false;
    m_dayNumber = number;
    return true;
}

Orvantide::tresult CmDate::setToday()
{
    platform::CalendarTime local;
    if (!platform::toLocalTime(platform::currentUnixTime(), local) && !platform::toLocalTime(1, local))
        return Orvantide::kResultFalse;
    m_dayNumber = dayNumberOf(local.day, local.month, local.year);
    return Orvantide::kResultOk;
}

CmDate CmDate::previous(int32_t weekday) const
{
    if (weekday < 1 || weekday > 7 || !m_dayNumber)
        return CmDate();
    int32_t back = (this->weekday() - weekday + 7) % 7;
    if (back == 0)
        back = 7;
    return m_dayNumber > uint32_t(back) ? CmDate(m_dayNumber - uint32_t(back)) : CmDate();
}

CmDate CmDate::previous(const char* weekdayName) const
{
    return previous(weekdayFromName(weekdayName));
}

CmDate CmDate::operator+(int32_t days) const
{
    const int64_t number = int64_t(m_dayNumber) + days;
    return CmDate(number > 0 && number <= int64_t(UINT32_MAX) ? static_cast<uint32_t>(number) : 0u);
}

CmDate CmDate::operator-(const CmDate& other) const
{
    return CmDate(m_dayNumber - other.m_dayNumber);
}

bool CmDate::format(Orvantide::String& text, Style style) const
{
    FDateTimeFields fields;
    fromJulianDay(m_dayNumber, fields.day, fields.month, fields.year);
    if (!m_dayNumber || fields.year < 1 || fields.year > 9999)
        return false;
    fields.weekday = weekday();
    fields.hasDate = true;
    return formatDateText(text, fields, static_cast<int32_t>(style));
}

bool CmDate::parse(const char* text)
{
    FDateTimeFields fields;
    if (!parseDateTimeText(text, fields) || !fields.hasDate)
        return false;
    const uint32_t number = dayNumberOf(fields.day, fields.month, fields.year);
    if (!number)
        return false;
    m_dayNumber = number;
    return true;
}

bool CmDate::isEqual(const CmObject* other) const
{
    if (other && other->isA(CmDate::kClassName))
        return static_cast<const CmDate*>(other)->m_dayNumber == m_dayNumber;
    return CmObject::isEqual(other);
}

int32_t CmDate::compare(const CmObject* other) const
{
    if (!other || !other->isA(CmDate::kClassName))
        return CmObject::compare(other);
    const uint32_t theirs = static_cast<const CmDate*>(other)->m_dayNumber;
    return m_dayNumber < theirs ? -1 : (m_dayNumber > theirs ? 1 : 0);
}

int32_t CmDate::hashCode(int32_t n) const
{
    return n > 0 ? static_cast<int32_t>(m_dayNumber % uint32_t(n)) : 0;
}

Orvantide::tresult CmDate::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IDate::iid, static_cast<Orvantide::IDate*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult CmDate::getDay(int32_t* day)
{
    if (!day)
        return Orvantide::kInvalidArgument;
    *day = this->day();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmDate::getMonth(int32_t* month)
{
    if (!month)
        return Orvantide::kInvalidArgument;
    *month = this->month();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmDate::getYear(int32_t* year)
{
    if (!year)
        return Orvantide::kInvalidArgument;
    *year = this->year();
    return Orvantide::kResultOk;
}

Orvantide::tresult CmDate::format(int32_t style, char* buffer)
{
    if (!buffer)
        return Orvantide::kInvalidArgument;
    buffer[0] = 0;
    FString text;
    if (!format(text, static_cast<Style>(style)))
        return Orvantide::kResultFalse;
    (void)text.copyTo(buffer, 0, std::min(text.length(), kFormatBufferSize - 1));
    return Orvantide::kResultOk;
}
