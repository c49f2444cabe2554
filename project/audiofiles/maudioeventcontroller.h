#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "project/meventinfocontroller.h"

class FComponentRegistry;
class MAudioEvent;
class PAudioClip;

// The info-line controller of audio events: to the values of every event it adds the description,
// the volume in dB, the fade lengths and the fine tune. With several events selected an edit of the
// volume, a fade or the tune moves every event by the edited event's difference from its own value.
// User-interface thread.
class MAudioEventController : public MEventInfoController {
    CM_DECLARE_CLASS(MAudioEventController, MEventInfoController)
public:
    enum AudioTag : int32_t {
        kFileName = 141424,
        kEventName = 141425,
        kSnapPoint = 141426,
        kVolume = 141427,
        kFadeIn = 141428,
        kFadeOut = 141429,
        kFollowGlobalTranspose = 141430,
        kTune = 141432,
    };
    static constexpr const char* kViewName = "AudioEventInfoView";

    // What the info line needs of the layers above: renaming a clip in its pool (false when the clip
    // is in none), and showing a time on the transport display while the transport is in edit mode
    // (false otherwise). Installed at start-up by the pool and the transport; absent, nothing happens.
    using ClipRenamer = bool (*)(PAudioClip* clip, const char* name);
    using PositionDisplay = bool (*)(double seconds);
    static void setClipRenamer(ClipRenamer renamer);
    static void setPositionDisplay(PositionDisplay display);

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

    // The file name is renamed at once, not through a command.
    bool appliesDirectly(int32_t tag) const { return tag == kFileName; }
    // Snap point by the time value's own step, volume by 0.1 dB, fades as relative times, tune by
    // cents; the other values as every event's.
    void stepValue(const char* name, int32_t steps) override;
    // While the transport is in edit mode, its display shows the snap point, where the fade-in ends
    // or where the fade-out begins; false otherwise and for other values.
    bool showValuePosition(int32_t tag);

private:
    UValue* ownValue(int32_t tag) const;
    // The offset within the clip and the clip's root key, for audio events.
    Orvantide::IPtr<MCommand> makeOffsetCommand(MAudioEvent& event, MContext* context, bool& error, MAudioEvent* master,
                                                MContext* masterContext);
    double snapSeconds(MAudioEvent& event, MContext& context) const;

    std::vector<std::pair<int32_t, Orvantide::IPtr<UValue>>> m_audioValues;
};
