#include "foundation/value/uyesnovalue.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"

CM_CLASS_WITHOUT_RECORD(UYesNoValue)

namespace {

TranslatedText s_yesText{"Yes"};
TranslatedText s_noText{"No"};

} // namespace

void UYesNoValue::toString(Orvantide::String& text) const
{
    text.assign(getTranslatedText(UValue::getValue() ? s_yesText : s_noText));
}
