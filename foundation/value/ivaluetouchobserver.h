#pragma once

class UValue;

// The one program-wide observer told of every send, edit begin and edit end of every value: a
// subsystem installs it while it wants to learn which value the user touches, and sets it back to null
// when it stops. Called on whichever thread sends or edits; the observer is not owned.
class IValueTouchObserver {
public:
    virtual void valueTouched(UValue* value) = 0;

protected:
    ~IValueTouchObserver() = default;
};

void setValueTouchObserver(IValueTouchObserver* observer);
IValueTouchObserver* getValueTouchObserver();
