#include "files/util/uformatedvalue.h"

#include <limits>

#include "files/util/fformat.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmtime.h"

CM_CLASS_WITHOUT_RECORD(UFormatedValue)

UFormatedValue::UFormatedValue(FFormat::Type type, int32_t minimum, int32_t maximum)
    : UIntValue(type == FFormat::Type::kDateTime ? std::numeric_limits<int32_t>::min() : minimum,
                type == FFormat::Type::kDateTime ? std::numeric_limits<int32_t>::max() : maximum),
      m_type(type)
{
}

void UFormatedValue::toString(Orvantide::String& text) const
{
    FFormat::formatValue(text, getValue(), m_type);
}

void UFormatedValue::setString(const char* text)
{
    if (m_type != FFormat::Type::kDateTime) {
        UIntValue::setString(text);
        return;
    }
    CmTime time;
    if (!text || !time.parse(text))
        return;
    const int64_t seconds = time.seconds();
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return;
    setValue(static_cast<int32_t>(seconds));
}
