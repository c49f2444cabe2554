#pragma once

class GAction;

// A predicate over edit actions, with which the history finds an action of its own making. The
// editing framework derives its identifiers from it.
class GActionIdentifier {
public:
    virtual ~GActionIdentifier() = default;
    virtual bool matches(GAction* action) = 0;
};
