#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/text/ftranslationtable.h"
#include "foundation/text/ulanguageinfo.h"

// For a test that loads the program's translation table, or points XDG_CONFIG_HOME or the locale at
// something of its own: at the end the table is empty again and the language record and those
// variables are as before, so the next test of the process shows no other language.
class ProgramLanguageScope {
public:
    ProgramLanguageScope() : m_record(ULanguageInfo::instance())
    {
        for (size_t i = 0; i < kVariableCount; ++i)
            if (const char* value = std::getenv(kVariables[i]))
                m_saved[i] = value;
    }
    ~ProgramLanguageScope()
    {
        FTranslationTable::instance().clear();
        ULanguageInfo::instance() = m_record;
        for (size_t i = 0; i < kVariableCount; ++i) {
            if (m_saved[i])
                ::setenv(kVariables[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kVariables[i]);
        }
    }
    ProgramLanguageScope(const ProgramLanguageScope&) = delete;
    ProgramLanguageScope& operator=(const ProgramLanguageScope&) = delete;

private:
    static constexpr size_t kVariableCount = 2;
    static constexpr const char* kVariables[kVariableCount] = {"XDG_CONFIG_HOME", "LC_ALL"};

    ULanguageInfo::Record m_record;
    std::optional<std::string> m_saved[kVariableCount];
};
