#include "transport/time/tprerollvalue.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TPrerollValue, 0)

TPrerollValue::TPrerollValue()
{
    assignMirrored(TTime(), 0.0, kMaxPreroll);
    m_options |= kCompact | kRaw | kDuration | kNoSubframes;
    m_flags |= kWholeSteps;
}
