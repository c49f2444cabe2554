#include "foundation/value/iparametervalues.h"

#include "foundation/value/uvalue.h"

void applyParameterEntry(UValue& value, const FParameterEntryFlags& entry, CmObject* deviceNode)
{
    if (entry.bracketEdits != 0)
        value.setFlagBit13(true);
    if (entry.option2 != 0)
        value.setOption(2, true);
    if (!value.getTarget())
        value.setTarget(deviceNode, entry.parameterNumber, false);
}
