#pragma once

#include <string>

#include "ui/control/utextbutton.h"

// A push button that opens the page of its help topic, or without one its window's. It hears its
// own value as its target, not as an observer. UI thread.
class UHelpButton : public UTextButton {
    CM_DECLARE_CLASS(UHelpButton, UTextButton)
public:
    UHelpButton();
    // A null or empty title shows the translated "Help".
    UHelpButton(const URect& frame, int32_t options, const char* title, const char* topic);

    // In a window, the window's help topic follows.
    void setTopic(const char* topic);
    const std::string& getTopic() const { return m_topic; }

    // A window takes a non-empty topic as its help topic.
    void attached(UView* to) override;
    void update(CmObject* sender, int32_t message) override;

private:
    void becomeOwnTarget();

    std::string m_topic;
};
