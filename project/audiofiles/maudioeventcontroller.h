#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "project/meventinfocontroller.h"

class FComponentRegistry;

// The info-line controller of audio events: to the values of every event it adds the description,
// the volume in dB, the fade lengths and the fine tune. With several events selected an edit of the
// volume, a fade or the tune moves every event by the edited event's difference from its own value.
// User-interface thread.
class MAudioEventController : public MEventInfoController {
    CM_DECLARE_CLASS(MAudioEventController, MEventInfoController)
public:
    enum AudioTag : int32_t {
        kEventName = 141425,
        kVolume = 141427,
        kFadeIn = 141428,
        kFadeOut = 141429,
        kFollowGlobalTranspose = 141430,
        kTune = 141432,
    };
    static constexpr const char* kViewName = "AudioEventInfoView";

    // Selection mode.
    MAudioEventController() = default;
    MAudioEventController(MEvent* event, MContext* context);
    ~MAudioEventController() override;

    // Creators under "MAudioEvent": "EventController" (order 1) for one audio event and
    // "MultiEventController" (order last) for a selection; each makes nothing for other objects.
    static void registerController(FComponentRegistry& registry);
    const char* getViewTemplateName() const { return kViewName; }

    UValue* findValue(const char* name) override;
    const char* getValueDescription(int32_t tag) const override;
    void showValue(int32_t tag, MEvent* event, MContext* context) override;
    [[nodiscard]] Orvantide::IPtr<MCommand> makeEditCommand(int32_t tag, MEvent* event, MContext* context,
                                                            bool& error, MEvent* reference,
                                                            MContext* referenceContext) override;

private:
    UValue* ownValue(int32_t tag) const;

    std::vector<std::pair<int32_t, Orvantide::IPtr<UValue>>> m_audioValues;
};
