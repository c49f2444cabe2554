#pragma once

// What the transport device asks of an external machine while machine control drives one: the MIDI
// machine control master installs this face as the device's machine slave. Answers say whether the
// machine took the command. User-interface thread. The slot order is fixed.
class ITransportControlMaster {
public:
    virtual bool shuttle(double speed) = 0;
    // Above 0 forward, below 0 backward, 0 stops the wind.
    virtual bool wind(double speed) = 0;
    // Sends the transport's current position to the machine.
    virtual bool sendPosition() = 0;

protected:
    ~ITransportControlMaster() = default;
};
