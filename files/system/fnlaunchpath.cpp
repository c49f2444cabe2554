#include "files/system/fnlaunchpath.h"

FNLaunchPath::FNLaunchPath() : m_program(Orvantide::IPtr<FNPath>::adopt(new FNPath(FPath::kFile))) {}

FNLaunchPath::FNLaunchPath(const FNPath& program)
    : m_program(Orvantide::IPtr<FNPath>::adopt(new FNPath(program)))
{
}

FNLaunchPath::~FNLaunchPath()
{
    terminate();
}

std::vector<std::string> FNLaunchPath::splitArguments(const char* text)
{
    std::vector<std::string> arguments;
    if (!text)
        return arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            inArgument = true; // "" is an empty argument
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += *c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

bool FNLaunchPath::launch(const char* arguments)
{
    return launch(splitArguments(arguments));
}

bool FNLaunchPath::launch(const std::vector<std::string>& arguments)
{
    const std::string program = m_program->getSystemText();
    // Only a full path: a bare name would be looked up in PATH, which a stored item never meant.
    if (program.empty() || program[0] != '/')
        return false;
    return m_process.start(program, arguments);
}

bool FNLaunchPath::terminate()
{
    return m_process.terminate();
}

bool FNLaunchPath::bringToFront()
{
    return m_process.isRunning();
}

bool FNLaunchPath::activateOrLaunch(const char* arguments)
{
    return bringToFront() || launch(arguments);
}
