#pragma once

#include <cstdint>

#include "foundation/value/uvalue.h"
#include "transport/time/ttimedomain.h"

class TTimeFields;

// The text form shared by every time value: an option word, the text of a time in its display
// format and the parser that turns typed text back into a time. Subclasses say which domain the value
// is shown in and how it splits into fields and joins back (a position, a length).
//
// Typed text never fails: characters that are not digits separate fields, a field without digits is
// 0, and times outside the value's limits are clamped by the subclass.
//
// Reference counted; belongs to the user-interface thread. While it follows the display format it is
// a dependent of the transport device's "timeFormat" parameter.
class TTimeValueBase : public UValue {
    CM_DECLARE_CLASS(TTimeValueBase, UValue)
public:
    enum Options : uint32_t {
        kRaw = 0x01,                  // the transport device's display offsets are not applied
        kFollowsDisplayFormat = 0x02, // shown and parsed in the transport's display domain
        kDuration = 0x04,             // a length: no day wrap, bars count from 0, no offsets
        kCompact = 0x08,              // leading zero fields hidden, bars not zero-padded
        kNegativeAllowed = 0x10,
        kNoSubframes = 0x20,          // the last sub-unit field hidden whatever the program shows
    };
    // The text is built in a fixed buffer of this size, terminator included.
    static constexpr int32_t kMaxTextLength = 64;

    TTimeValueBase();
    TTimeValueBase(const TTimeValueBase& other);
    ~TTimeValueBase() override;

    // --- what a kind of time value defines
    virtual TTimeDomain getDomain() const = 0;
    virtual void toFields(TTimeFields& out) const = 0;
    virtual void fromFields(const TTimeFields& fields, bool sendChange) = 0;
    virtual bool isCompact() const { return (m_options & kCompact) != 0; }
    virtual void setCompact(bool compact);

    // The text in the display format (at most kMaxTextLength - 1 characters).
    void toString(Orvantide::String& text) const override;
    // The same text as if compact were set.
    void toStringAlternate(Orvantide::String& text) const;
    // The text entry: parses and applies with sendChange. Null or empty text changes nothing.
    void setString(const char* text) override;
    void update(CmObject* sender, int32_t message) override;

    // Every setter ends with changed (1), also when the bit did not change.
    void setRaw(bool raw);
    bool isRaw() const { return (m_options & kRaw) != 0; }
    void setFollowsDisplayFormat(bool follows);
    bool followsDisplayFormat() const { return (m_options & kFollowsDisplayFormat) != 0; }
    void setDuration(bool duration);
    bool isDuration() const { return (m_options & kDuration) != 0; }
    void setHideSubframes(bool hide);
    bool hidesSubframes() const { return (m_options & kNoSubframes) != 0; }
    bool allowsNegative() const { return (m_options & kNegativeAllowed) != 0; }
    uint32_t getOptions() const { return m_options; }

    // Field flags from the options: duration, hide leading zeros (compact), hide the last field.
    void applyOptions(TTimeFields& fields) const;

    // The text of fields as the value shows them; into a buffer of kMaxTextLength characters.
    static void formatFields(const TTimeFields& fields, bool compact, char* buffer);
    // Text into fields (code and flags set by the caller): digits runs, right to left (left to right
    // for bars), at most a field's width each.
    static void parseFields(const char* text, TTimeFields& fields);

protected:
    void changeOption(uint32_t bit, bool on);
    // Options copied, without the dependency that following the display format brings.
    void copyDisplayOptionsFrom(const TTimeValueBase& other);

    uint32_t m_options = 0;

private:
    void followFormatParameter();
    void leaveFormatParameter();

    CmObject* m_formatParameter = nullptr; // not counted; it tells us when it goes
};
