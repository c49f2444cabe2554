#pragma once

#include <string>

#include "foundation/object/cmobject.h"

// The program's text console: what scripts and their error reports write. Keeps the text written so
// far for whatever shows it. UI thread.
class FConsole : public CmObject {
    CM_DECLARE_CLASS(FConsole, CmObject)
public:
    // Nothing for a null or empty text.
    void write(const char* text);
    const std::string& contents() const { return m_contents; }

private:
    std::string m_contents;
};
