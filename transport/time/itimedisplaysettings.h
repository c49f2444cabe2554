#pragma once

#include <cstdint>

class CmObject;
class TTime;

// What time values need of the transport device, which lives in a higher library and installs itself
// here when it is built: the display offsets that positions are shown with, and its "timeFormat"
// parameter, whose changes redraw every value that follows the display format.
//
// Called on the user-interface thread only.
class ITimeDisplaySettings {
public:
    static constexpr int32_t kTimeFormatTag = 4025;

    // The time that the display shows at the project's zero.
    virtual void getDisplayOffset(TTime& offset) = 0;
    // Whole bars added to the bar field.
    virtual int32_t getBarOffset() = 0;
    // The "timeFormat" parameter (not counted); null when there is none.
    virtual CmObject* getTimeFormatParameter() = 0;

    // The installed settings, or null: then no offsets apply and no parameter is followed.
    static ITimeDisplaySettings* installed();
    // Null uninstalls. The device uninstalls itself before it goes.
    static void install(ITimeDisplaySettings* settings);

protected:
    ~ITimeDisplaySettings() = default;
};
