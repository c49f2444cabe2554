#include "transport/time/ttempovalue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(TTempoValue, 0)

TTempoValue::TTempoValue()
{
    m_flags = kEnabled | kModeNumeric;
}

void TTempoValue::setTempo(float tempo)
{
    if (std::isnan(tempo))
        return;
    tempo = tempo < kMinTempo ? kMinTempo : (tempo > kMaxTempo ? kMaxTempo : tempo);
    if (tempo == m_tempo)
        return;
    m_tempo = tempo;
    changed(kMessageChanged);
}

void TTempoValue::setValueFloat(float value, bool send)
{
    setTempo(value);
    if (send)
        sendChange();
}

void TTempoValue::toString(Orvantide::String& text) const
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.*f", kPrecision, static_cast<double>(m_tempo));
    text.assign(buffer);
}

void TTempoValue::setString(const char* text)
{
    if (!text)
        return;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    for (char* p = buffer; *p; ++p) {
        if (*p == ',')
            *p = '.';
    }
    char* end = nullptr;
    const double tempo = std::strtod(buffer, &end);
    if (end == buffer)
        return;
    setTempo(static_cast<float>(tempo));
    sendChange();
}
