#include "transport/time/ttimevaluebase.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "transport/time/itimedisplaysettings.h"
#include "transport/time/ttimefields.h"

CM_REGISTER_ABSTRACT_CLASS(TTimeValueBase, 0)

namespace {

constexpr uint32_t kDisplayOptions =
    TTimeValueBase::kRaw | TTimeValueBase::kDuration | TTimeValueBase::kCompact | TTimeValueBase::kNoSubframes;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters are written from the end of a fixed buffer towards its start.
class BackwardText {
public:
    explicit BackwardText(char* buffer) : m_buffer(buffer), m_position(TTimeValueBase::kMaxTextLength - 1)
    {
        m_buffer[m_position] = 0;
    }
    void put(char c)
    {
        if (m_position > 0)
            m_buffer[--m_position] = c;
    }
    // Moves the text to the start of the buffer.
    void finish()
    {
        const int32_t length = TTimeValueBase::kMaxTextLength - 1 - m_position;
        std::memmove(m_buffer, m_buffer + m_position, static_cast<size_t>(length) + 1);
    }

private:
    char* m_buffer;
    int32_t m_position;
};

} // namespace

TTimeValueBase::TTimeValueBase()
{
    m_flags = kEnabled | kModeNumeric;
}

TTimeValueBase::TTimeValueBase(const TTimeValueBase& other) : UValue(other), m_options(other.m_options)
{
    m_flags = (m_flags & ~kModeMask) | kModeNumeric;
    if (m_options & kFollowsDisplayFormat)
        followFormatParameter();
}

TTimeValueBase::~TTimeValueBase()
{
    leaveFormatParameter();
}

void TTimeValueBase::setCompact(bool compact)
{
    changeOption(kCompact, compact);
}

void TTimeValueBase::changeOption(uint32_t bit, bool on)
{
    m_options = on ? (m_options | bit) : (m_options & ~bit);
    changed(kMessageChanged);
}

void TTimeValueBase::copyDisplayOptionsFrom(const TTimeValueBase& other)
{
    m_options = (m_options & ~kDisplayOptions) | (other.m_options & kDisplayOptions);
}

void TTimeValueBase::setRaw(bool raw)
{
    changeOption(kRaw, raw);
}

void TTimeValueBase::setDuration(bool duration)
{
    changeOption(kDuration, duration);
}

void TTimeValueBase::setHideSubframes(bool hide)
{
    changeOption(kNoSubframes, hide);
}

void TTimeValueBase::setFollowsDisplayFormat(bool follows)
{
    const bool was = followsDisplayFormat();
    if (follows && !was) {
        m_options |= kFollowsDisplayFormat;
        followFormatParameter();
    } else if (!follows && was) {
        m_options &= ~kFollowsDisplayFormat;
        leaveFormatParameter();
    }
    changed(kMessageChanged);
}

void TTimeValueBase::followFormatParameter()
{
    ITimeDisplaySettings* settings = ITimeDisplaySettings::installed();
    CmObject* parameter = settings ? settings->getTimeFormatParameter() : nullptr;
    if (!parameter)
        return;
    parameter->addDependent(this);
    m_formatParameter = parameter;
}

void TTimeValueBase::leaveFormatParameter()
{
    if (CmObject* parameter = m_formatParameter) {
        m_formatParameter = nullptr;
        parameter->removeDependent(this);
    }
}

void TTimeValueBase::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_formatParameter) {
        if (message == kMessageDestroyed) {
            m_options &= ~kFollowsDisplayFormat;
            leaveFormatParameter();
        } else if (message == kMessageChanged) {
            changed(kMessageChanged);
        }
        return;
    }
    UValue::update(sender, message);
}

void TTimeValueBase::applyOptions(TTimeFields& fields) const
{
    uint16_t flags = fields.getFlags() & ~(TTimeFields::kDuration | TTimeFields::kHideLeadingZeros |
                                           TTimeFields::kHideLastField);
    if (m_options & kDuration)
        flags |= TTimeFields::kDuration;
    if (m_options & kCompact)
        flags |= TTimeFields::kHideLeadingZeros;
    if (m_options & kNoSubframes)
        flags |= TTimeFields::kHideLastField;
    fields.setFlags(flags);
}

void TTimeValueBase::toString(Orvantide::String& text) const
{
    TTimeFields fields(TTimeDomain::kSeconds);
    toFields(fields);
    char buffer[kMaxTextLength];
    formatFields(fields, (m_options & kCompact) != 0, buffer);
    text.assign(buffer);
}

void TTimeValueBase::toStringAlternate(Orvantide::String& text) const
{
    TTimeFields fields(TTimeDomain::kSeconds);
    toFields(fields);
    fields.setFlags(fields.getFlags() | TTimeFields::kHideLeadingZeros);
    char buffer[kMaxTextLength];
    formatFields(fields, true, buffer);
    text.assign(buffer);
}

void TTimeValueBase::formatFields(const TTimeFields& fields, bool compact, char* buffer)
{
    const TTimeDomain::Format format = fields.getFormat();
    if (format == TTimeDomain::kSamples) {
        std::snprintf(buffer, kMaxTextLength, fields.showsMinus() ? "-%04" PRId64 : "%04" PRId64,
                      fields.getField(0));
        return;
    }
    int32_t first = 0;
    int32_t last = 0;
    fields.visibleRange(format == TTimeDomain::kMusical, first, last);
    BackwardText out(buffer);
    for (int32_t i = last; i >= first; --i) {
        if (i != last) {
            if (const char separator = fields.separatorAfter(i))
                out.put(separator);
        }
        const int64_t shown = fields.getDisplayField(i);
        char digits[24];
        const int32_t count = std::snprintf(digits, sizeof(digits), "%" PRId64, shown);
        int32_t width = fields.fieldWidth(i);
        if (i == first && count > width)
            width = count;
        int32_t written = 0;
        for (int32_t k = count - 1; k >= 0 && written < width; --k, ++written)
            out.put(digits[k]);
        const bool stops = i == first || (format == TTimeDomain::kMusical && compact);
        if (!stops) {
            for (; written < width; ++written)
                out.put(shown < 0 ? ' ' : '0');
        }
    }
    if (fields.showsMinus() && fields.getDisplayField(first) >= 0)
        out.put('-');
    out.finish();
}

void TTimeValueBase::parseFields(const char* text, TTimeFields& fields)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const TTimeDomain::Format format = fields.getFormat();
    if (format == TTimeDomain::kSamples) {
        // Every digit counts; a number beyond 64 bits stays at the largest, which the limits clamp.
        int64_t samples = 0;
        for (int32_t i = 0; i < length; ++i) {
            if (!isDigit(text[i]))
                continue;
            const int64_t digit = text[i] - '0';
            samples = samples > (INT64_MAX - digit) / 10 ? INT64_MAX : samples * 10 + digit;
        }
        fields.setField(0, samples);
        return;
    }
    int32_t first = 0;
    int32_t last = 0;
    fields.visibleRange(true, first, last);
    if (format == TTimeDomain::kMusical) {
        int32_t position = 0;
        for (int32_t i = first; i <= last && position < length; ++i) {
            const int32_t width = fields.fieldWidth(i);
            int64_t number = 0;
            for (int32_t n = 0; n < width && position < length && isDigit(text[position]); ++n, ++position)
                number = number * 10 + (text[position] - '0');
            fields.setDisplayField(i, number);
            if (position < length - 1 && !isDigit(text[position]))
                ++position;
        }
        return;
    }
    int32_t position = length - 1; // the next character to read, leftwards
    for (int32_t i = last; i >= first && position >= 0; --i) {
        const int32_t width = fields.fieldWidth(i);
        int64_t number = 0;
        int64_t weight = 1;
        for (int32_t n = 0; n < width && position >= 0 && isDigit(text[position]); ++n, --position) {
            number += (text[position] - '0') * weight;
            weight *= 10;
        }
        fields.setDisplayField(i, number);
        if (position > 0 && !isDigit(text[position]))
            --position;
    }
}

void TTimeValueBase::setString(const char* text)
{
    if (!text || !*text)
        return;
    TTimeFields fields(getDomain().getFormat());
    // The value's own options decide what can be typed: a hidden subframe field is not typed either.
    applyOptions(fields);
    const bool negative = text[0] == '-';
    parseFields(negative ? text + 1 : text, fields);
    if (negative)
        fields.setNegative(true);
    fromFields(fields, true);
}
