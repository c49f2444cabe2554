#include "foundation/text/fdataresource.h"

#include "platform/ascii.h"

FDataResource::FDataResource(const char* name)
{
    if (!name)
        return;
    for (int32_t i = 0; i < kBuiltinResourceCount; ++i) {
        if (platform::asciiCompareIgnoreCase(kBuiltinResources[i].name, name) == 0) {
            m_data = kBuiltinResources[i].data;
            m_size = kBuiltinResources[i].size;
            return;
        }
    }
}
