#pragma once

#include <cstdint>

#include "transport/time/ttimedomain.h"

class TTime;

// One time split into display fields, most significant first: days, hours, minutes, seconds and
// milliseconds, frames or subframes; bars, beats, sixteenths and ticks; feet and frames; samples.
// Fields hold magnitudes; the sign of the whole time is the negative flag. join is the inverse of
// split. A plain record; one thread at a time.
class TTimeFields {
public:
    static constexpr int32_t kMaxFields = 7;
    static constexpr int64_t kUnbounded = 2147483647;

    enum Flags : uint16_t {
        kNegative = 0x1,
        kDuration = 0x2,       // a length, not a position: no day wrap, bars count from 0
        kHideLeadingZeros = 0x4,
        kHideLastField = 0x8,  // subframes or quarter frames
    };

    TTimeFields() : TTimeFields(TTimeDomain::kSeconds) {}
    explicit TTimeFields(TTimeDomain::Format format);
    // The time's own code, then split.
    explicit TTimeFields(const TTime& time);

    // Code and zero fields, flags cleared.
    void reset(TTimeDomain::Format format);
    // Clears the fields only when the code changes.
    void setFormat(TTimeDomain::Format format);
    TTimeDomain::Format getFormat() const { return m_format; }
    void assignFields(const TTimeFields& other);

    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    bool isNegative() const { return (m_flags & kNegative) != 0; }
    void setNegative(bool negative);
    bool isDuration() const { return (m_flags & kDuration) != 0; }

    int32_t fieldCount() const;
    int32_t lastField() const { return fieldCount() - 1; }
    // Out-of-range indices answer 0 and store nothing.
    int64_t getField(int32_t index) const;
    void setField(int32_t index, int64_t value);
    // Bars, beats and sixteenths of a musical position count from 1 on the display.
    int64_t getDisplayField(int32_t index) const;
    void setDisplayField(int32_t index, int64_t value);
    // The negative flag is set and what is shown is not 0.
    bool showsMinus() const;
    // Digits when zero-padded; 0 for an index outside the row.
    int32_t fieldWidth(int32_t index) const;
    bool isZeroPadded(int32_t index) const;
    // The character between field index and index + 1; 0 after the last.
    char separatorAfter(int32_t index) const;
    // The fields to show; all = true keeps leading zero fields.
    void visibleRange(bool all, int32_t& first, int32_t& last) const;
    // One editing step of a field: no carry, no limit.
    void stepField(int32_t index, int64_t delta);

    // Takes the time's code and splits its value. False, with the fields zeroed, when the value
    // cannot be split (not finite or beyond the fields' range); a musical time without a signature
    // track leaves the fields as they are and answers false. Hours that reach 24 carry into the days.
    bool split(const TTime& time);
    // Replaces the time's value when the codes match. False, and the time unchanged, when they do not,
    // when a musical time has no signature track, or when the fields give no finite value.
    bool join(TTime& time) const;

    // The count of the smallest unit of this code for a non-negative value in domain units
    // (drop-frame codes count labels). False when the count would not fit 64 bits.
    [[nodiscard]] bool toUnits(double value, int64_t& units) const;
    double fromUnits(int64_t units) const;
    // 86400 seconds in the domain's units.
    static double unitsPerDay(TTimeDomain::Format format, const TTimeDomain& domain);

private:
    bool splitMusical(const TTime& time);
    bool splitLinear(const TTime& time);
    bool splitFilm(double value);
    bool joinMusical(TTime& time) const;
    bool joinLinear(TTime& time) const;
    // What one step of the days field stands for in domain units.
    double dayLength(const TTimeDomain& domain) const;
    int64_t radix(int32_t index) const;
    bool allFieldsZero() const;

    int64_t m_fields[kMaxFields] = {};
    TTimeDomain::Format m_format = TTimeDomain::kSeconds;
    uint16_t m_flags = 0;
};

// Program-wide display options of times, 0 at start; bit 0 shows timecode subframes. Written by the
// user-interface thread, read at every conversion to fields.
extern int32_t gTimeDisplayOptions;
constexpr int32_t kShowSubframes = 0x1;
