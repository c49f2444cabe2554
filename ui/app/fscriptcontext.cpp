#include "ui/app/fscriptcontext.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/app/fconsole.h"

CM_REGISTER_CLASS(FScriptContext, 0)

FScriptContext::FScriptContext(IScriptContext* engine) : m_engine(engine)
{
    if (m_engine)
        m_engine->setHost(this);
}

FScriptContext::~FScriptContext()
{
    setConsole(nullptr);
    if (m_engine) {
        m_engine->setHost(nullptr);
        m_engine->release();
    }
}

void FScriptContext::setConsole(FConsole* console)
{
    if (console == m_console)
        return;
    if (console)
        console->addReference();
    FConsole* old = m_console;
    m_console = console;
    if (old)
        old->releaseReference();
}

uintptr_t FScriptContext::compile(const char* text, int32_t length, const ScriptSourceInfo* source)
{
    if (!text || !*text || length == 0 || !m_engine)
        return 0;
    if (length < 0) {
        const size_t full = std::strlen(text);
        if (full > static_cast<size_t>(INT32_MAX))
            return 0;
        length = static_cast<int32_t>(full);
    }
    uintptr_t handle = 0;
    if (m_engine->compile(&handle, text, length, 0, source) != 0)
        return 0;
    return handle;
}

void FScriptContext::reportError(int32_t reserved, const ScriptError* error)
{
    (void)reserved;
    if (!m_console || !error)
        return;
    char number[20] = "";
    if (error->errorNumber != 0)
        std::snprintf(number, sizeof number, "%d", error->errorNumber);
    const char* format = FTranslationTable::instance().translateFormat("%s(%d): Error %s: '%s' %s\n");
    const auto orEmpty = [](const char* text) { return text ? text : ""; };
    const int needed = std::snprintf(nullptr, 0, format, orEmpty(error->source), error->line, number,
                                     orEmpty(error->text), orEmpty(error->description));
    if (needed <= 0)
        return;
    std::string message(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(message.data(), message.size(), format, orEmpty(error->source), error->line, number,
                  orEmpty(error->text), orEmpty(error->description));
    message.resize(static_cast<size_t>(needed));
    m_console->write(message.c_str());
}
