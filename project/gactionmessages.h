#pragma once

#include <cstdint>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"

// How an undoable operation (an executor or a project command) answers the messages of the action
// that holds it under `key`: "Execute", "Undo", "Redo", "UniteActions" and "Get Action
// Description"; 0 for any other. It merges only with an earlier operation of exactly its own class:
// a derived operation may carry more than its base knows how to merge. User-interface thread.
template <class Operation>
int32_t answerActionMessage(Operation& self, FMessage& message, const char* key)
{
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    if (message.hasName("Execute")) {
        self.execute();
        if (action && self.hasFlag(Operation::kUndoable))
            action->setPerformed(true);
        self.setState(Operation::kDone);
        return 1;
    }
    if (message.hasName("Undo")) {
        self.undo();
        self.setState(Operation::kUndone);
        return 1;
    }
    if (message.hasName("Redo")) {
        self.redo();
        self.setState(Operation::kDone);
        return 1;
    }
    if (message.hasName("UniteActions")) {
        auto* previous = castTo<GAction>(message.getObjectArg("PrevAction"));
        auto* earlier = previous ? castTo<Operation>(previous->getObjectAttribute(key)) : nullptr;
        return earlier && earlier != &self && earlier->isClass(self.getClassName()) && earlier->uniteWith(&self)
                   ? 1
                   : 0;
    }
    if (message.hasName("Get Action Description")) {
        auto* text = castTo<CmString>(message.getObjectArg("String"));
        return text && self.getDescription(*text) ? 1 : -1;
    }
    return 0;
}
