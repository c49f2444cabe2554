#pragma once

#include "foundation/object/cmlinkedlist.h"

// The program's script engines. The first list made becomes the program's list until it goes.
// UI thread.
class ScriptEngineList : public CmLinkedList {
    CM_DECLARE_CLASS(ScriptEngineList, CmLinkedList)
public:
    ScriptEngineList();
    ScriptEngineList(const ScriptEngineList&) = delete;
    ScriptEngineList& operator=(const ScriptEngineList&) = delete;
    ~ScriptEngineList() override;

    // The registered list, or null.
    static ScriptEngineList* instance();
};
