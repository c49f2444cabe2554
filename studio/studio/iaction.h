#pragma once

#include "foundation/object/funknown.h"

// An action of the key-command system, as command handlers read it from the "Action" argument of
// "CanInterpret" and "Interpret": a category text and a name text. The command library's action
// objects answer it through queryInterface. No reference is implied by the texts; they live as long
// as the action.
class IAction : public Orvantide::FUnknown {
public:
    virtual const char* getCategory() = 0;
    virtual const char* getName() = 0;

    static const Orvantide::TUID iid; // E0ACDC35 3C2F4753 BBA3198A 0FDFDFC8
};
