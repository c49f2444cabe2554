#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "foundation/tests/programlanguage.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/localtime.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"

namespace dates_test {

namespace {

// Every test names its zone; the zone data of the system decides summer time.
class Dates : public ::testing::Test {
protected:
    void SetUp() override { platform::setTimeZone("UTC"); }
    void TearDown() override { platform::setTimeZone("UTC"); }
    static void zone(const char* name) { platform::setTimeZone(name); }
};

struct CalendarTuple {
    int year, month, day, hour, minute, second;
};

// Universal seconds of calendar times, the oracle being Python's calendar.timegm; one run for all.
std::vector<int64_t> unixTimesOf(const std::vector<CalendarTuple>& tuples)
{
    std::string command = "python3 -c 'import calendar\nfor t in [";
    for (const auto& t : tuples) {
        command += "(" + std::to_string(t.year) + "," + std::to_string(t.month) + "," + std::to_string(t.day) + "," +
                   std::to_string(t.hour) + "," + std::to_string(t.minute) + "," + std::to_string(t.second) + "),";
    }
    command += "]: print(calendar.timegm(t + (0, 0, 0)))'";
    std::vector<int64_t> values;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    long long value = 0;
    while (pipe && std::fscanf(pipe.get(), "%lld", &value) == 1)
        values.push_back(value);
    EXPECT_EQ(values.size(), tuples.size()) << command;
    values.resize(tuples.size());
    return values;
}

std::string text(const Orvantide::String& s)
{
    return s.getText() ? s.getText() : "";
}

std::string shortDate(const CmDate& date, CmDate::Style style = CmDate::Style::kShortDate)
{
    FString out;
    return date.format(out, style) ? text(out) : "<refused>";
}

std::string timeText(const CmTime& time, bool withSeconds)
{
    FString out;
    return time.formatTime(out, withSeconds) ? text(out) : "<refused>";
}

// An archive that hands a stream to readObject and writeObject and claims a class version.
class VersionArchive : public FObjectArchiveBase {
public:
    VersionArchive(FStream* stream, bool writing, int16_t version) : FObjectArchiveBase(stream, writing)
    {
        m_version = version;
    }
    bool writeObject(CmObject*, bool) override { return false; }
    Orvantide::IPtr<CmObject> readObject(const char*, bool) override { return nullptr; }
    bool writeClassOnly(const CmClassInfo*) override { return false; }
    const CmClassInfo* readClassOnly() override { return nullptr; }
};

} // namespace

TEST_F(Dates, JulianDaysAgreeWithPythonFrom1601To9999)
{
    // One line per month: year, month, the ordinal of its first day + 1721425, the weekday of its first
    // day (0 Monday). A month's length is the step to the next line.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("python3 -c '\n"
                                                             "import datetime, sys\n"
                                                             "out = []\n"
                                                             "for y in range(1601, 10000):\n"
                                                             "  for m in range(1, 13):\n"
                                                             "    d = datetime.date(y, m, 1)\n"
                                                             "    out.append(\"%d %d %d %d\\n\" % (y, m, d.toordinal() + 1721425, d.weekday()))\n"
                                                             "out.append(\"10000 1 %d 0\\n\" % (datetime.date(9999, 12, 31).toordinal() + 1721426))\n"
                                                             "sys.stdout.write(\"\".join(out))\n'",
                                                             "r"),
                                                     &::pclose);
    ASSERT_NE(pipe, nullptr);
    struct Month {
        int year = 0, month = 0, weekday = 0;
        long long first = 0;
    };
    std::vector<Month> months;
    Month m;
    while (std::fscanf(pipe.get(), "%d %d %lld %d", &m.year, &m.month, &m.first, &m.weekday) == 4)
        months.push_back(m);
    ASSERT_EQ(months.size(), size_t((10000 - 1601) * 12 + 1));

    for (size_t i = 0; i + 1 < months.size(); ++i) {
        const Month& c = months[i];
        const int length = int(months[i + 1].first - c.first);
        ASSERT_EQ(julianDay(1, c.month, c.year), uint32_t(c.first)) << c.year << "-" << c.month;
        ASSERT_EQ(daysInMonth(c.month, c.year), length) << c.year << "-" << c.month;
        ASSERT_EQ(julianDay(length, c.month, c.year), uint32_t(c.first + length - 1)) << c.year << "-" << c.month;
        ASSERT_EQ(julianDay(length + 1, c.month, c.year), 0u) << c.year << "-" << c.month;
        ASSERT_EQ(CmDate(uint32_t(c.first)).weekday(), c.weekday + 1) << c.year << "-" << c.month;
        for (int day = 1; day <= length; ++day) {
            const uint32_t number = uint32_t(c.first) + uint32_t(day - 1);
            int32_t d = 0, mo = 0, y = 0;
            fromJulianDay(number, d, mo, y);
            if (d != day || mo != c.month || y != c.year) {
                FAIL() << number << " gave " << y << "-" << mo << "-" << d;
            }
        }
    }
}

TEST_F(Dates, CalendarFunctionsKeepTheirEdgeCases)
{
    EXPECT_EQ(julianDay(1, 1, 2000), 2451545u);
    EXPECT_STREQ(CmDate(1, 1, 2000).weekdayName(), "Saturday");
    EXPECT_EQ(julianDay(29, 2, 1900), 0u);
    EXPECT_NE(julianDay(29, 2, 2000), 0u);
    EXPECT_EQ(julianDay(1, 1, 99), julianDay(1, 1, 1999));
    EXPECT_EQ(julianDay(0, 1, 2000), 0u);
    EXPECT_EQ(julianDay(1, 13, 2000), 0u);
    EXPECT_EQ(julianDay(-1, 1, 2000), 0u);
    EXPECT_EQ(julianDay(1, 1, 2147483647), 0u) << "beyond the 32-bit day number";
    EXPECT_TRUE(isValidDate(29, 2, 2400));
    EXPECT_FALSE(isValidDate(29, 2, 2100));

    EXPECT_EQ(CmDate(0, 0).dayNumber(), CmDate::kFirstOf1901);
    EXPECT_EQ(CmDate(1, 2024).dayNumber(), CmDate(1, 1, 2024).dayNumber());
    EXPECT_EQ(CmDate(60, 2024).dayNumber(), CmDate(29, 2, 2024).dayNumber());
    EXPECT_EQ(CmDate(5, 24).dayNumber(), CmDate(5, 1, 1924).dayNumber()) << "years 1 to 100 are the 1900s";
    EXPECT_EQ(CmDate(31, "march", 2024).dayNumber(), CmDate(31, 3, 2024).dayNumber());
    EXPECT_EQ(CmDate(29, 2, 2024).dayOfYear(), 60);
    EXPECT_EQ(CmDate(1, 3, 2024).firstDayOfMonth(), 61);
    EXPECT_EQ(CmDate(1, 3, 2023).firstDayOfMonth(), 60);
    EXPECT_EQ(CmDate(1, 3, 2023).firstDayOfMonth(13), 0);
    EXPECT_STREQ(CmDate(1, 3, 2023).monthName(), "March");
    EXPECT_EQ(monthName(0), nullptr);
    EXPECT_EQ(weekdayName(8), nullptr);
    EXPECT_EQ(monthFromName("march"), 3);
    EXPECT_EQ(monthFromName("Marc"), 0);
    EXPECT_EQ(monthFromName(nullptr), 0);
    EXPECT_EQ(weekdayFromName("SUNDAY"), 7);

    const CmDate sunday(3, 3, 2024);
    ASSERT_EQ(sunday.weekday(), 7);
    EXPECT_EQ(sunday.previous(7).dayNumber(), sunday.dayNumber() - 7);
    EXPECT_EQ(sunday.previous("Monday").dayNumber(), sunday.dayNumber() - 6);
    EXPECT_TRUE(sunday.previous(8).isEmpty());
    EXPECT_TRUE(CmDate().previous(1).isEmpty());

    CmDate date(31, 1, 2024);
    EXPECT_FALSE(date.setMonth(2));
    EXPECT_EQ(date.month(), 1);
    EXPECT_TRUE(date.setMonth(3));
    EXPECT_FALSE(date.setDay(32));
    EXPECT_TRUE(date.setDay(1));
    EXPECT_EQ(date.dayNumber(), CmDate(1, 3, 2024).dayNumber());
    CmDate leap(29, 2, 2000);
    EXPECT_FALSE(leap.setYear(2001));
    EXPECT_TRUE(leap.setYear(2004));
    EXPECT_EQ((leap + 1).month(), 3);
    EXPECT_EQ((CmDate(1, 1, 2025) - CmDate(1, 1, 2024)).dayNumber(), 366u);
    CmDate empty;
    EXPECT_EQ(empty.day() + empty.month() + empty.year(), 0);
    EXPECT_FALSE(empty.setDay(1));
}

TEST_F(Dates, DatesCompareHashAndStore)
{
    const CmDate a(1, 1, 2024);
    const CmDate b(2, 1, 2024);
    EXPECT_EQ(a.compare(&b), -1);
    EXPECT_EQ(b.compare(&a), 1);
    const CmDate same(1, 1, 2024);
    EXPECT_TRUE(a.isEqual(&same));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_EQ(a.hashCode(7), int32_t(a.dayNumber() % 7));

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(const_cast<CmDate*>(&b)));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    Orvantide::IPtr<CmObject> read = reader.readObject("CmDate");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqual(&b));

    auto* attributes = new FAttributes;
    CmDate copy;
    ASSERT_TRUE(const_cast<CmDate&>(a).storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("Julian"), int64_t(a.dayNumber()));
    ASSERT_TRUE(copy.restoreAttributes(*attributes));
    EXPECT_TRUE(copy.isEqual(&a));
    attributes->setInt64("Julian", -5);
    EXPECT_FALSE(copy.restoreAttributes(*attributes));
    EXPECT_TRUE(copy.isEqual(&a)) << "a value out of range changes nothing";
    attributes->releaseReference();
}

TEST_F(Dates, TimesAfter2037KeepTheirValue)
{
    struct Case {
        int day, month, year, hour, minute, second;
    };
    const Case cases[] = {
        {7, 2, 2037, 6, 28, 16}, // where the unsigned 32-bit count ended
        {19, 1, 2038, 3, 14, 8}, // where signed 32-bit seconds from 1970 end
        {1, 1, 2100, 12, 0, 0},
        {31, 12, 9999, 23, 59, 59},
        {1, 1, 1901, 0, 0, 0},
        {13, 12, 1901, 20, 45, 52}, // before signed 32-bit seconds from 1970 begin
    };
    std::vector<CalendarTuple> tuples;
    for (const auto& c : cases)
        tuples.push_back({c.year, c.month, c.day, c.hour, c.minute, c.second});
    const std::vector<int64_t> expected = unixTimesOf(tuples);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const CmTime time(CmDate(c.day, c.month, c.year), c.hour, c.minute, c.second);
        EXPECT_EQ(time.toUnixTime(), expected[i]) << c.year;
        EXPECT_EQ(time.date().dayNumber(), CmDate(c.day, c.month, c.year).dayNumber()) << c.year;
        EXPECT_EQ(time.hour(), c.hour) << c.year;
        EXPECT_EQ(time.minute(), c.minute) << c.year;
        EXPECT_EQ(time.second(), c.second) << c.year;
    }
    const CmTime later(CmDate(1, 1, 2100), 0, 0, 1);
    const CmTime earlier(CmDate(1, 1, 2030), 0, 0, 1);
    EXPECT_EQ(later.compare(&earlier), 1);
}

TEST_F(Dates, SummerTimeComesFromTheZoneData)
{
    struct Case {
        const char* zone;
        int day, month, year, hour;
        bool summer;
        int utcHour; // the universal hour of that local noon or hour
    };
    const Case cases[] = {
        {"Europe/Berlin", 20, 3, 2024, 12, false, 11}, // American summer time has begun, European not
        {"Europe/Berlin", 31, 3, 2024, 12, true, 10},
        {"Europe/Berlin", 26, 10, 2024, 12, true, 10},
        {"Europe/Berlin", 27, 10, 2024, 12, false, 11},
        {"Europe/Berlin", 1, 7, 2045, 12, true, 10}, // past 2037: the zone's rule goes on
        {"Europe/Berlin", 1, 7, 1975, 12, false, 11}, // West Germany kept no summer time then
        {"America/New_York", 20, 3, 2024, 12, true, 16},
        {"America/New_York", 9, 3, 2024, 12, false, 17},
        {"America/New_York", 2, 4, 2006, 12, true, 16}, // the 1987 rule: first Sunday of April
        {"America/New_York", 1, 4, 2006, 12, false, 17},
        {"America/New_York", 15, 3, 2007, 12, true, 16}, // the 2007 rule: second Sunday of March
        {"America/New_York", 1, 11, 2060, 12, true, 16},
        {"Asia/Tokyo", 1, 7, 2024, 12, false, 3},
        {"UTC", 1, 7, 2024, 13, false, 13},
    };
    std::vector<CalendarTuple> tuples;
    for (const auto& c : cases)
        tuples.push_back({c.year, c.month, c.day, c.utcHour, 30, 0});
    const std::vector<int64_t> expected = unixTimesOf(tuples);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        zone(c.zone);
        const CmTime time(CmDate(c.day, c.month, c.year), c.hour, 30, 0);
        const std::string where = std::string(c.zone) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) +
                                  "-" + std::to_string(c.day);
        EXPECT_EQ(time.isSummerTime(), c.summer) << where;
        EXPECT_EQ(time.hour(), c.hour) << where;
        EXPECT_EQ(time.minute(), 30) << where;
        EXPECT_EQ(time.toUnixTime(), expected[i]) << where;
    }
}

TEST_F(Dates, TimesOfDayKeepTheirLocalClock)
{
    for (const char* name : {"Europe/Berlin", "America/New_York", "Asia/Tokyo", "UTC"}) {
        zone(name);
        const CmTime early(0, 30, 5);
        EXPECT_EQ(early.hour(), 0) << name;
        EXPECT_EQ(early.minute(), 30) << name;
        EXPECT_EQ(early.second(), 5) << name;
        const CmTime late(23, 59, 59);
        EXPECT_EQ(late.hour(), 23) << name;

        // A time of day joined to a date in summer keeps its clock.
        const CmTime joined(CmDate(1, 7, 2024), late);
        EXPECT_EQ(joined.hour(), 23) << name;
        EXPECT_EQ(joined.date().dayNumber(), CmDate(1, 7, 2024).dayNumber()) << name;

        CmTime now;
        EXPECT_EQ(now.setToNow(), Orvantide::kResultOk);
        platform::CalendarTime local;
        ASSERT_TRUE(platform::toLocalTime(platform::currentUnixTime(), local));
        EXPECT_NEAR(now.hour() * 60 + now.minute(), local.hour * 60 + local.minute, 1) << name;
    }
    zone("Europe/Berlin");
    EXPECT_EQ(CmTime(0, 30, 0).seconds(), -1800) << "east of Greenwich a time of day may lie before 1901";
}

TEST_F(Dates, TimesStoreAllSixtyFourBits)
{
    const CmTime far(CmDate(1, 1, 2200), 8, 0, 0);
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(const_cast<CmTime*>(&far)));
    }
    stream.rewind();
    {
        FObjectArchive reader(&stream, false);
        Orvantide::IPtr<CmObject> read = reader.readObject("CmTime");
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isEqual(&far));
    }

    // The older record: an unsigned 32-bit count; values just below 2^32 were times of day east of
    // Greenwich.
    struct Old {
        uint32_t stored;
        int64_t seconds;
    };
    const Old olds[] = {{0, 0}, {3786825600u, 3786825600}, {4294967295u - 50400 - 1, 4294967295LL - 50400 - 1},
                        {4294965496u, -1800}};
    for (const auto& o : olds) {
        FMemoryStream bytes;
        ASSERT_TRUE(bytes.writeUInt32(o.stored));
        bytes.rewind();
        VersionArchive archive(&bytes, false, 0);
        CmTime time;
        ASSERT_TRUE(time.readObject(archive));
        EXPECT_EQ(time.seconds(), o.seconds) << o.stored;
    }
    FMemoryStream truncated;
    ASSERT_TRUE(truncated.writeInt32(7));
    truncated.rewind();
    VersionArchive archive(&truncated, false, 1);
    CmTime untouched(42);
    EXPECT_FALSE(untouched.readObject(archive));
    EXPECT_EQ(untouched.seconds(), 42);

    auto* attributes = new FAttributes;
    ASSERT_TRUE(const_cast<CmTime&>(far).storeAttributes(*attributes));
    EXPECT_EQ(attributes->getInt64Value("Seconds"), far.seconds());
    CmTime restored;
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_TRUE(restored.isEqual(&far));
    attributes->releaseReference();
}

TEST_F(Dates, ComponentsReachDatesAndTimesByIdentifier)
{
    runStartupFunctions();
    Orvantide::FUnknown* madeDate = createHostClassObject(Orvantide::IDate::iid);
    Orvantide::FUnknown* madeTime = createHostClassObject(Orvantide::ITime::iid);
    ASSERT_NE(madeDate, nullptr);
    ASSERT_NE(madeTime, nullptr);
    auto* date = static_cast<Orvantide::IDate*>(madeDate);
    auto* time = static_cast<Orvantide::ITime*>(madeTime);

    auto* asTime = new CmTime(CmDate(5, 3, 2024), 13, 5, 9);
    Orvantide::ITime* itime = nullptr;
    ASSERT_EQ(asTime->queryInterface(Orvantide::ITime::iid, reinterpret_cast<void**>(&itime)), Orvantide::kResultOk);
    EXPECT_EQ(itime->getDate(date), Orvantide::kResultOk);
    int32_t day = 0, month = 0, year = 0, hour = 0;
    EXPECT_EQ(date->getDay(&day), Orvantide::kResultOk);
    EXPECT_EQ(date->getMonth(&month), Orvantide::kResultOk);
    EXPECT_EQ(date->getYear(&year), Orvantide::kResultOk);
    EXPECT_EQ(itime->getHour(&hour), Orvantide::kResultOk);
    EXPECT_EQ(day * 10000 + month * 100 + year % 100, 50324);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(itime->getDate(nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(itime->getDate(time), Orvantide::kInvalidArgument) << "a time is no date";
    EXPECT_EQ(date->getDay(nullptr), Orvantide::kInvalidArgument);

    char buffer[Orvantide::IDate::kFormatBufferSize];
    EXPECT_EQ(date->format(0, buffer), Orvantide::kResultOk);
    EXPECT_STREQ(buffer, "3/5/2024");
    auto* emptyDate = new CmDate;
    EXPECT_EQ(emptyDate->format(0, buffer), Orvantide::kResultFalse);
    EXPECT_STREQ(buffer, "");
    emptyDate->releaseReference();

    itime->release();
    asTime->releaseReference();
    madeDate->release();
    madeTime->release();
}

TEST_F(Dates, TextsInAmericanEnglish)
{
    const CmDate date(5, 3, 2024);
    EXPECT_EQ(shortDate(date), "3/5/2024");
    EXPECT_EQ(shortDate(date, CmDate::Style::kLongDate), "Tuesday, March 5, 2024");
    EXPECT_EQ(shortDate(date, static_cast<CmDate::Style>(2)),
              "Tuesday, March 5, 2024"); // a stored 2 is long too
    EXPECT_EQ(shortDate(CmDate()), "<refused>");

    EXPECT_EQ(timeText(CmTime(date, 13, 5, 9), false), "1:05 PM");
    EXPECT_EQ(timeText(CmTime(date, 13, 5, 9), true), "1:05:09 PM");
    EXPECT_EQ(timeText(CmTime(date, 0, 0, 0), false), "12:00 AM");
    EXPECT_EQ(timeText(CmTime(12, 0, 0), false), "12:00 PM");

    struct Case {
        const char* text;
        int day, month, year; // 0: refused
    };
    const Case dates[] = {
        {"3/5/2024", 5, 3, 2024},     {"March 5, 2024", 5, 3, 2024}, {"5 mar 2024", 5, 3, 2024},
        {"2024-03-05", 5, 3, 2024},   {"3/5/24", 5, 3, 2024},        {"3/5/95", 5, 3, 1995},
        {"Tuesday, March 5, 2024", 5, 3, 2024}, {"12/31/9999", 31, 12, 9999}, {"3/5/2024 13:30", 5, 3, 2024},
        {"", 0, 0, 0},                {"13/45/2024", 0, 0, 0},       {"2/30/2024", 0, 0, 0},
        {"hello", 0, 0, 0},           {"1:30", 0, 0, 0},             {"3/5/2024/7", 0, 0, 0},
        {"3/5/0024", 0, 0, 0},        {"3%n/5", 0, 0, 0},            {"March April 2024", 0, 0, 0},
        {"99999999999/1/1", 0, 0, 0},
    };
    for (const auto& c : dates) {
        CmDate read(1, 1, 2000);
        const bool ok = read.parse(c.text);
        EXPECT_EQ(ok, c.day != 0) << c.text;
        if (ok)
            EXPECT_EQ(read.dayNumber(), CmDate(c.day, c.month, c.year).dayNumber()) << c.text;
        else
            EXPECT_EQ(read.dayNumber(), CmDate(1, 1, 2000).dayNumber()) << c.text;
    }

    struct TimeCase {
        const char* text;
        int hour, minute, second; // hour -1: refused
        bool withDate;
    };
    const TimeCase times[] = {
        {"13:30", 13, 30, 0, false},         {"1:30 PM", 13, 30, 0, false},  {"12:15 am", 0, 15, 0, false},
        {"3 PM", 15, 0, 0, false},           {"3/5/2024 13:30:15", 13, 30, 15, true},
        {"3/5/2024", 0, 0, 0, true},         {"25:00", -1, 0, 0, false},     {"1:30 XM", -1, 0, 0, false},
        {"13:30 PM", -1, 0, 0, false},       {"1:2:3:4", -1, 0, 0, false},   {"PM", -1, 0, 0, false},
        {"10:60", -1, 0, 0, false},
    };
    for (const auto& c : times) {
        CmTime read(7);
        const bool ok = read.parse(c.text);
        EXPECT_EQ(ok, c.hour >= 0) << c.text;
        if (!ok) {
            EXPECT_EQ(read.seconds(), 7) << c.text;
            continue;
        }
        EXPECT_EQ(read.hour(), c.hour) << c.text;
        EXPECT_EQ(read.minute(), c.minute) << c.text;
        EXPECT_EQ(read.second(), c.second) << c.text;
        EXPECT_EQ(read.date().dayNumber(), c.withDate ? date.dayNumber() : CmDate::kFirstOf1901) << c.text;
    }

    // What is written reads back.
    for (uint32_t number = CmDate(1, 1, 1930).dayNumber(); number < CmDate(1, 1, 2030).dayNumber(); number += 97) {
        for (const CmDate::Style style : {CmDate::Style::kShortDate, CmDate::Style::kLongDate}) {
            FString written;
            ASSERT_TRUE(CmDate(number).format(written, style));
            CmDate read;
            ASSERT_TRUE(read.parse(written.getText())) << written.getText();
            EXPECT_EQ(read.dayNumber(), number) << written.getText();
        }
    }
}

TEST_F(Dates, DurationsInWords)
{
    struct Case {
        int64_t seconds;
        bool withoutSeconds;
        const char* words;
    };
    const Case cases[] = {
        {1, false, "1 second"},
        {60, false, "60 seconds"},
        {61, false, "1 minute, 1 second"},
        {3600, false, "1 hour"},
        {3661, false, "1 hour, 1 minute, 1 second"},
        {3661, true, "1 hour, 1 minute"},
        {119, true, "1 minute, 59 seconds"},
        {90061, false, "25 hours, 1 minute, 1 second"},
    };
    for (const auto& c : cases) {
        FString words;
        CmTime(c.seconds).durationText(words, c.withoutSeconds);
        EXPECT_EQ(text(words), c.words) << c.seconds;
    }
}

TEST_F(Dates, TextsFollowTheTranslationTable)
{
    const ProgramLanguageScope language;
    TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    platform::Settings settings(folder.file("settings.conf"));
    ASSERT_TRUE(settings.setText(FApplicationIdentity::settingsKey(), "Language", "de"));
    FTranslationTable& table = FTranslationTable::instance();
    table.load(settings, folder.path());
    const std::string document = "<StringTable>"
                                 "<String Key=\"M/d/yyyy\"><de>dd.MM.yyyy</de></String>"
                                 "<String Key=\"dddd, MMMM d, yyyy\"><de>dddd, d. MMMM yyyy</de></String>"
                                 "<String Key=\"h:mm tt\"><de>HH:mm</de></String>"
                                 "<String Key=\"h:mm:ss tt\"><de>HH:mm:ss '%s%n'''</de></String>"
                                 "<String Key=\"March\"><de>M\xE4rz</de></String>"
                                 "<String Key=\"Mar\"><de>M\xE4r</de></String>"
                                 "<String Key=\"Tuesday\"><de>Dienstag</de></String>"
                                 "</StringTable>";
    ASSERT_TRUE(table.loadDocument(document.data(), uint32_t(document.size()), false));

    const CmDate date(5, 3, 2024);
    EXPECT_EQ(shortDate(date), "05.03.2024");
    EXPECT_EQ(shortDate(date, CmDate::Style::kLongDate), "Dienstag, 5. M\xE4rz 2024");
    const CmTime time(date, 13, 5, 9);
    EXPECT_EQ(timeText(time, false), "13:05");
    EXPECT_EQ(timeText(time, true), "13:05:09 %s%n'") << "a picture's text is copied, never interpreted";

    struct Case {
        const char* text;
        int day, month;
    };
    const Case cases[] = {{"05.03.2024", 5, 3}, {"5. M\xE4rz 2024", 5, 3}, {"5 m\xE4r 2024", 5, 3},
                          {"Dienstag, 5. M\xE4rz 2024", 5, 3}, {"1.2.2024", 1, 2}, {"5 March 2024", 5, 3}};
    for (const auto& c : cases) {
        CmDate read;
        ASSERT_TRUE(read.parse(c.text)) << c.text;
        EXPECT_EQ(read.dayNumber(), CmDate(c.day, c.month, 2024).dayNumber()) << c.text;
    }

    FString words;
    CmTime(61).durationText(words, false);
    EXPECT_EQ(text(words), "1 Minute, 1 Sekunde");
}

}  // namespace dates_test
