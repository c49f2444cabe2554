#include "foundation/util/cmvariant.h"

#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/attributevariant.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fstring.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uvalue.h"

CM_REGISTER_CLASS(CmVariant, 0)
CM_REGISTER_PERSISTENT(CmVariant)

namespace {

// Truncation toward zero that stays defined for every double: NaN gives 0, the rest saturates.
template <class Int> Int truncateSaturated(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^63 (or 2^31) exactly: every double below it converts.
    constexpr double high = -low;
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

int32_t clampToInt32(int64_t value)
{
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// A leading decimal integer as the C library reads it; 0 when there is none.
int64_t parseInt64(const char* text)
{
    if (!text)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(value);
}

double parseDouble(const char* text)
{
    if (!text)
        return 0.0;
    return std::strtod(text, nullptr);
}

bool isEmptyText(const char* text)
{
    return !text || !*text;
}

} // namespace

CmVariant::CmVariant(int64_t value) : m_type(kInteger)
{
    m_value.integer = value;
}

CmVariant::CmVariant(double value) : m_type(kFloat)
{
    m_value.floating = value;
}

CmVariant::CmVariant(const char* text) : m_type(kString)
{
    m_value.text = const_cast<char*>(text);
}

CmVariant::CmVariant(CmObject* object) : m_type(kObject)
{
    m_value.object = object;
}

CmVariant::CmVariant(Orvantide::FUnknown* unknown)
{
    setInterface(unknown);
}

CmVariant::CmVariant(const AttributeVariant& value)
{
    fromAttributeVariant(value);
}

CmVariant::CmVariant(const CmVariant& other) : CmObject(other)
{
    assign(other);
}

CmVariant& CmVariant::operator=(const CmVariant& other)
{
    if (&other != this)
        assign(other);
    return *this;
}

CmVariant::~CmVariant()
{
    clear();
}

void CmVariant::clear()
{
    if (isOwned()) {
        if (getKind() == kString && m_value.text) {
            std::free(m_value.text);
            m_value.text = nullptr;
        } else if (getKind() == kObject && m_value.object) {
            CmObject* object = m_value.object;
            m_value.object = nullptr;
            object->releaseReference();
        }
    }
    m_type = kEmpty;
}

void CmVariant::setOwned(bool owned)
{
    if (owned)
        m_type = static_cast<uint16_t>(m_type | kOwned);
    else
        m_type = static_cast<uint16_t>(m_type & ~kOwned);
}

void CmVariant::setString(const char* text)
{
    if (!text) {
        setBorrowedString(text);
        return;
    }
    // Copied before clearing: the text may be this variant's own.
    char* owned = duplicateText(text);
    clear();
    m_type = kString | kOwned;
    m_value.text = owned;
}

void CmVariant::setBorrowedString(const char* text)
{
    clear();
    m_type = kString;
    m_value.text = const_cast<char*>(text);
}

void CmVariant::setObject(Orvantide::IPtr<CmObject> object)
{
    clear();
    m_type = static_cast<uint16_t>(kObject | kOwned);
    m_value.object = object.take();
}

void CmVariant::makeOwned()
{
    if (m_type == kString && m_value.text) {
        m_value.text = duplicateText(m_value.text);
        m_type = kString | kOwned;
    }
}

void CmVariant::setInterface(Orvantide::FUnknown* unknown)
{
    clear();
    m_type = kObject;
    m_value.object = nullptr;
    if (!unknown)
        return;
    void* behind = nullptr;
    if (unknown->queryInterface(CmObject::cmObjectIid, &behind) == Orvantide::kResultOk && behind) {
        m_value.object = static_cast<CmObject*>(behind);
        return;
    }
    unknown->addRef(); // the wrapper's own reference
    m_value.object = new CmDelegatingUnknown(unknown, nullptr);
    m_type = kObject | kOwned;
}

int64_t CmVariant::getInt64() const
{
    switch (getKind()) {
    case kInteger:
        return m_value.integer;
    case kFloat:
        return truncateSaturated<int64_t>(m_value.floating);
    case kString:
        return parseInt64(m_value.text);
    default:
        return 0;
    }
}

double CmVariant::getFloat() const
{
    switch (getKind()) {
    case kFloat:
        return m_value.floating;
    case kInteger:
        return static_cast<double>(m_value.integer);
    case kString:
        return parseDouble(m_value.text);
    default:
        return 0.0;
    }
}

CmObject* CmVariant::getObject(const char* className) const
{
    if (getKind() != kObject || !m_value.object)
        return nullptr;
    return castByClassName(className, m_value.object);
}

bool CmVariant::toString(Orvantide::String& text) const
{
    switch (getKind()) {
    case kString:
        text = m_value.text ? m_value.text : "";
        return true;
    case kInteger:
        text.printf("%lld", static_cast<long long>(m_value.integer));
        return true;
    case kFloat:
        text.printf("%.2f", m_value.floating);
        return true;
    case kObject:
        break;
    default:
        return false;
    }
    if (const auto* string = castTo<CmString>(m_value.object)) {
        text = string->getText() ? string->getText() : "";
        return true;
    }
    if (const auto* time = castTo<CmTime>(m_value.object)) {
        Orvantide::String date;
        Orvantide::String clock;
        // A date the calendar cannot show leaves its part empty rather than dropping the time.
        if (!time->date().format(date, CmDate::Style::kShortDate))
            date = "";
        time->formatTime(clock, false);
        text = date;
        text.append(" ");
        text.append(clock.getText());
        return true;
    }
    return false;
}

void CmVariant::assignToValue(UValue& value) const
{
    switch (getKind()) {
    case kInteger:
        value.setValue(clampToInt32(getInt64()));
        return;
    case kFloat:
        if (auto* floatValue = castTo<UFloatValue>(&value))
            floatValue->setFloat(static_cast<float>(getFloat()));
        else
            value.setValue(truncateSaturated<int32_t>(getFloat()));
        return;
    case kString:
        value.setString(m_value.text ? m_value.text : "");
        return;
    default: {
        Orvantide::String text;
        if (!toString(text))
            text = "";
        value.setString(text.getText() ? text.getText() : "");
        return;
    }
    }
}

void CmVariant::assign(const CmVariant& other)
{
    if (&other == this)
        return;
    const uint16_t kind = other.getKind();
    if (kind == kString && other.m_value.text) {
        setString(other.m_value.text);
        return;
    }
    if (kind == kObject && other.m_value.object) {
        CmObject* copy = other.m_value.object->clone();
        clear();
        m_type = kObject;
        m_value.object = copy;
        // A class that cannot be copied leaves a null object, not a borrowed one.
        if (copy)
            m_type = kObject | kOwned;
        return;
    }
    clear();
    m_type = kind;
    m_value = other.m_value;
}

void CmVariant::toAttributeVariant(AttributeVariant& value) const
{
    switch (getKind()) {
    case kInteger:
        value.setInt(getInt64());
        break;
    case kFloat:
        value.setFloat(getFloat());
        break;
    case kString:
        value.setString(m_value.text);
        break;
    case kObject:
        if (m_value.object)
            value.setObject(m_value.object);
        else
            value.clear();
        break;
    default:
        value.clear();
        break;
    }
}

void CmVariant::assignToAttributeVariant(AttributeVariant& value) const
{
    if (getKind() == kObject && !m_value.object)
        return;
    value.clear();
    toAttributeVariant(value);
}

void CmVariant::fromAttributeVariant(const AttributeVariant& value)
{
    clear();
    m_value.integer = 0;
    switch (value.getType() & ~AttributeVariant::kOwned) {
    case AttributeVariant::kInteger:
        m_type = kInteger;
        m_value.integer = value.getInt();
        break;
    case AttributeVariant::kFloat:
        m_type = kFloat;
        m_value.floating = value.getFloat();
        break;
    case AttributeVariant::kString:
        setString(value.getString());
        break;
    case AttributeVariant::kObject:
        setInterface(value.getObject());
        break;
    default:
        break;
    }
}

bool CmVariant::isEqualVariant(const CmVariant& other) const
{
    if (other.m_type == kEmpty)
        return m_type == kEmpty;
    if (m_type == kEmpty)
        return false;
    const uint16_t kind = getKind();
    if (kind != other.getKind())
        return getFloat() == other.getFloat();
    switch (kind) {
    case kFloat:
        return m_value.floating == other.m_value.floating;
    case kInteger:
        return m_value.integer == other.m_value.integer;
    case kString:
        if (m_value.text && other.m_value.text)
            return std::strcmp(m_value.text, other.m_value.text) == 0;
        return isEmptyText(m_value.text) && isEmptyText(other.m_value.text);
    case kObject:
        return m_value.object && other.m_value.object && m_value.object->isEqual(other.m_value.object);
    default:
        return getFloat() == other.getFloat();
    }
}

int32_t CmVariant::compareVariant(const CmVariant& other) const
{
    const uint16_t kind = getKind();
    if (kind == other.getKind()) {
        if (kind == kString && m_value.text && other.m_value.text) {
            const int result = std::strcmp(m_value.text, other.m_value.text); // unsigned bytes
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        // Doubles cannot tell integers above 2^53 apart; equality already uses all 64 bits.
        if (kind == kInteger) {
            if (m_value.integer == other.m_value.integer)
                return 0;
            return m_value.integer > other.m_value.integer ? 1 : -1;
        }
        if (kind == kObject && m_value.object && other.m_value.object) {
            const int32_t result = m_value.object->compare(other.m_value.object);
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
    }
    const double left = getFloat();
    const double right = other.getFloat();
    if (left == right)
        return 0;
    return left > right ? 1 : -1;
}

bool CmVariant::isEqual(const CmObject* other) const
{
    if (other && other->isA(kClassName))
        return isEqualVariant(*static_cast<const CmVariant*>(other));
    return CmObject::isEqual(other);
}

int32_t CmVariant::compare(const CmObject* other) const
{
    if (other && other->isA(kClassName))
        return compareVariant(*static_cast<const CmVariant*>(other));
    return CmObject::compare(other);
}

bool CmVariant::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("type", m_type);
    switch (getKind()) {
    case kObject:
        if (m_value.object)
            attributes.setPlainObject("obj", m_value.object);
        break;
    case kFloat:
        attributes.setDouble("fValue", m_value.floating);
        break;
    case kString:
        attributes.setBorrowedText("str", m_value.text);
        break;
    default:
        attributes.setInt64("lValue", m_value.integer);
        break;
    }
    return true;
}

bool CmVariant::restoreAttributes(FAttributes& attributes)
{
    clear();
    m_value.integer = 0;
    int64_t type = 0;
    if (!attributes.getInt64("type", type))
        return false;
    switch (type & kKindMask) {
    case kObject:
        // The archive hands over a reference, which this variant now owns.
        setObject(attributes.getObject("obj"));
        break;
    case kFloat:
        m_type = kFloat;
        m_value.floating = attributes.getDoubleValue("fValue");
        break;
    case kString:
        setString(attributes.getText("str"));
        break;
    case kEmpty:
        // The stored word decides emptiness; the value is kept as it was written.
        m_value.integer = attributes.getInt64Value("lValue");
        break;
    default:
        // Unknown kinds from outside become integers, so that the type word always names a kind.
        m_type = kInteger;
        m_value.integer = attributes.getInt64Value("lValue");
        break;
    }
    return true;
}
