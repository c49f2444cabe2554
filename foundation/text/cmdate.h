#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/text/idate.h"

namespace Orvantide {
class String;
}

// Calendar arithmetic on Julian day numbers (Gregorian calendar throughout). A year below 100 is
// read as 1900 plus the year where noted. Weekdays are 1 (Monday) to 7 (Sunday), months 1 to 12.

// The Julian day number, or 0 for a date that does not exist (or lies beyond the 32-bit range).
uint32_t julianDay(int32_t day, int32_t month, int32_t year);
// The calendar fields of a day number; all three 0 for the empty date 0.
void fromJulianDay(uint32_t dayNumber, int32_t& day, int32_t& month, int32_t& year);
bool isLeapYear(int32_t year);
// 0 for a month outside 1 to 12.
int32_t daysInMonth(int32_t month, int32_t year);
bool isValidDate(int32_t day, int32_t month, int32_t year);
// English names; null outside 1 to 12 (1 to 7).
const char* monthName(int32_t month);
const char* weekdayName(int32_t weekday);
// The number of an English name in any case; 0 when it names none.
int32_t monthFromName(const char* name);
int32_t weekdayFromName(const char* name);

// A calendar date held as its Julian day number; 0 is the empty date that every failed conversion
// gives. A value object: one thread at a time.
class CmDate : public CmObject, public Orvantide::IDate {
    CM_DECLARE_CLASS(CmDate, CmObject)
public:
    static constexpr uint32_t kFirstOf1901 = 2415386; // 1 January 1901
    // The number is the one IDate callers and date values store: 0 short, any other long.
    enum class Style : int32_t { kShortDate = 0, kLongDate = 1 };

    CmDate() = default;
    explicit CmDate(uint32_t dayNumber) : m_dayNumber(dayNumber) {}
    CmDate(int32_t day, int32_t month, int32_t year) : m_dayNumber(julianDay(day, month, year)) {}
    CmDate(int32_t day, const char* month, int32_t year);
    // Year 0: day 0 is 1 January 1901. Otherwise day 1 is 1 January of the year.
    CmDate(int32_t dayOfYear, int32_t year);
    CmDate(const CmDate& other) : CmObject(other), m_dayNumber(other.m_dayNumber) {}
    CmDate& operator=(const CmDate& other)
    {
        m_dayNumber = other.m_dayNumber;
        return *this;
    }

    uint32_t dayNumber() const { return m_dayNumber; }
    void setDayNumber(uint32_t dayNumber) { m_dayNumber = dayNumber; }
    bool isEmpty() const { return m_dayNumber == 0; }

    int32_t day() const;
    int32_t month() const;
    int32_t year() const;
    // 1 (Monday) to 7 (Sunday); 0 for the empty date.
    int32_t weekday() const;
    const char* monthName() const;
    const char* weekdayName() const;
    bool isLeapYear() const;
    int32_t dayOfYear() const;
    // The day of year on which the month begins; 0 for a month outside 1 to 12.
    int32_t firstDayOfMonth() const;
    int32_t firstDayOfMonth(int32_t month) const;

    // False and unchanged when the result would not be a date.
    [[nodiscard]] bool setDay(int32_t day);
    [[nodiscard]] bool setMonth(int32_t month);
    [[nodiscard]] bool setYear(int32_t year);

    // The latest date strictly before this one on that weekday (1 to 7); empty for another number.
    CmDate previous(int32_t weekday) const;
    CmDate previous(const char* weekdayName) const;
    CmDate operator+(int32_t days) const;
    // The difference of the day numbers, a count of days.
    CmDate operator-(const CmDate& other) const;

    // In the user-interface language. False for the empty date and for years the calendar text
    // cannot show (outside 1 to 9999).
    [[nodiscard]] bool format(Orvantide::String& text, Style style) const;
    // A date in the user-interface language's conventions; false and unchanged when none is read.
    [[nodiscard]] bool parse(const char* text);

    // CmObject
    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    int32_t hashCode(int32_t n) const override;
    // The day number as one 32-bit integer.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // The integer attribute "Julian".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Orvantide::IDate
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    Orvantide::tresult getDay(int32_t* day) override;
    Orvantide::tresult getMonth(int32_t* month) override;
    Orvantide::tresult getYear(int32_t* year) override;
    // Today's local date; answers kResultOk.
    Orvantide::tresult setToday() override;
    Orvantide::tresult format(int32_t style, char* buffer) override;

private:
    uint32_t m_dayNumber = 0;
};
