#pragma once

// What the time transformers read of the transport engine: its running (eternal) time, position,
// locators and cycle switch, all in seconds, and its listener lock, which is taken before a change of
// transformer so that no notification runs while the mapping changes. The engine implements it and
// registers itself with TEternalToProjectTransformer::setEngine; tests inject their own.
// Called from the timer thread, players' threads and the user-interface thread, with the
// transformer's lock held: getTransformerState reads the fields whole and takes no lock of its own.
class ITransformerEngine {
public:
    struct State {
        double eternalTime = 0.0;
        double position = 0.0;
        double leftLocator = 0.0;
        double rightLocator = 0.0;
        bool cycleOn = false; // the cycle switch, and not offline
    };

    virtual void getTransformerState(State& state) = 0;
    virtual void lockListeners() = 0;
    virtual void unlockListeners() = 0;

protected:
    ~ITransformerEngine() = default;
};
