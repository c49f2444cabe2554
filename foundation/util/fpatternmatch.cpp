#include "foundation/util/fpatternmatch.h"

#include <atomic>

#include "foundation/object/fstring.h"

namespace {

bool matchWholeText(const char* pattern, const char* text)
{
    return Orvantide::String(pattern).compare(text, Orvantide::kCompareIgnoreCase) == 0;
}

// Constant-initialised, so registration from another library's static initialiser needs no order.
std::atomic<FPatternMatcher> s_matcher{nullptr};

} // namespace

FPatternMatcher setPatternMatcher(FPatternMatcher matcher)
{
    return s_matcher.exchange(matcher);
}

bool matchPattern(const char* pattern, const char* text)
{
    if (!pattern)
        pattern = "";
    if (!text)
        text = "";
    const FPatternMatcher matcher = s_matcher.load();
    return matcher ? matcher(pattern, text) : matchWholeText(pattern, text);
}
