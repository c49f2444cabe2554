#include "ui/app/scriptvariant.h"

#include <cstddef>

static_assert(offsetof(ScriptVariant, owner) == 16, "the engine finds the allocator 16 bytes in");

ScriptVariant::~ScriptVariant()
{
    const uint16_t type = value.getType();
    const uint16_t engineString = kEngineString | AttributeVariant::kString;
    if ((type & engineString) == engineString && owner) {
        // Taken out before the clear, which leaves a string without the owned bit alone.
        owner->free(const_cast<char*>(value.getString()));
    }
    value.clear();
}
