#include "ui/app/fconsole.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FConsole, 0)

void FConsole::write(const char* text)
{
    if (text && *text)
        m_contents += text;
}
