// Lends the foundation's "=~" expression operator this library's wildcard matching.

#include "files/ui/cmregularexpression.h"
#include "foundation/util/fpatternmatch.h"

namespace {

bool matchWithRegularExpression(const char* pattern, const char* text)
{
    return CmRegularExpression(pattern, false).matches(text);
}

const bool s_registered = (setPatternMatcher(&matchWithRegularExpression), true);

} // namespace
