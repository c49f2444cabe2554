#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

// The program's alerts as components see them: made through the host classes by the identifier
// below. Any thread: from a worker the alert is carried to the user-interface thread.
class IAlertService : public Orvantide::FUnknown {
public:
    // A warning alert without a check box; the button number, 0 when closed without one.
    virtual int32_t warning(const char* message, const char* button1, const char* button2, const char* button3) = 0;
    virtual int32_t alert(const char* message, const char* button1, const char* button2, const char* button3,
                          uint8_t* checkTarget) = 0;

    static const Orvantide::TUID iid; // C0FD6F81 9CA111D5 BECC00A0 C9A636BC
};

// The one alert service: a program-wide object whose references count nothing. Registered as a
// host class at start-up.
class UAlertService : public IAlertService {
public:
    static UAlertService& instance();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t warning(const char* message, const char* button1, const char* button2, const char* button3) override;
    int32_t alert(const char* message, const char* button1, const char* button2, const char* button3,
                  uint8_t* checkTarget) override;

    static void registerHostClass();

private:
    UAlertService() = default;
};
