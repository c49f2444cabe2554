#pragma once

// Wildcard matching for the "=~" expression operator. The matcher lives in the files library, above
// the foundation, which registers it during static initialisation. Until one is registered a pattern
// must equal the whole text, ignoring case: the rule the matcher itself applies to patterns it
// cannot take.
// Register before other threads start; matching may then run on any thread.

// True when the text matches the pattern; both are never null.
using FPatternMatcher = bool (*)(const char* pattern, const char* text);

// Null restores the whole-text rule. Answers the matcher registered before.
FPatternMatcher setPatternMatcher(FPatternMatcher matcher);
// Null texts count as empty. Case is ignored.
bool matchPattern(const char* pattern, const char* text);
