#pragma once

#include <string>

#include "ui/control/utextswitch.h"

// A text switch that opens the page of its help topic: a click sends the maximum and quietly
// returns to the minimum. It hears its own value as its target, not as an observer. UI thread.
class UHelpSwitch : public UTextSwitch {
    CM_DECLARE_CLASS(UHelpSwitch, UTextSwitch)
public:
    UHelpSwitch();
    // A null or empty title shows the translated "Help".
    UHelpSwitch(const URect& frame, const char* title, const char* topic, UBitmap* bitmap);

    void setTopic(const char* topic);
    const std::string& getTopic() const { return m_topic; }

    // The window's help topic becomes the switch's, even an empty one.
    void attached(UView* to) override;
    void update(CmObject* sender, int32_t message) override;

private:
    void becomeOwnTarget();

    std::string m_topic;
};
