#pragma once

#include <cstdint>
#include <vector>

class ASpeakerArrangement;
class ZykAudioComponent;
class ZykEventList;
class ZykParameterChanges;

// What an effect operator asks of its slot's effect controller (the slot fills it): the parameter
// changes and events of a block, taking the plug-in's output changes, hearing of arrangement
// changes, and for an external effect the process mode and time offset.
//
// Threads: collect*, the output lists and applyOutputChanges on an engine thread (never allocating:
// the lists are kept by the controller); the rest on the configuration thread.
class IZykEffectController {
public:
    virtual ~IZykEffectController() = default;
    virtual void addControllerReference() = 0;
    virtual void releaseControllerReference() = 0;

    // 4: offline.
    virtual int32_t getState() = 0;
    // The plug-in component the controller talks to, or null.
    virtual ZykAudioComponent* getControllerComponent() = 0;
    // Null when there are none. Times in seconds; the window is [start, end).
    virtual ZykParameterChanges* collectParameterChanges(double start, double end, int64_t systemTime,
                                                         double timeOffset) = 0;
    virtual ZykParameterChanges* getOutputParameterChanges() = 0;
    virtual ZykEventList* collectEvents(double start, double end, bool playing, int32_t flags) = 0;
    virtual ZykEventList* getOutputEvents() = 0;
    virtual void applyOutputChanges(int64_t samplePosition, int64_t systemTime, double timeOffset) = 0;
    virtual void arrangementWillChange(const ASpeakerArrangement& input, const ASpeakerArrangement& output) = 0;
    virtual void arrangementListsWillChange(const std::vector<const ASpeakerArrangement*>& inputs,
                                            const std::vector<const ASpeakerArrangement*>& outputs) = 0;
    virtual void arrangementsChanged(const std::vector<const ASpeakerArrangement*>& inputs,
                                     const std::vector<const ASpeakerArrangement*>& outputs) = 0;
    // The controller's condition check ("isExternalEffect").
    virtual bool checkCondition(const char* name) = 0;
    // An external effect's controller hears these.
    virtual void setOfflineProcessing(bool offline) { (void)offline; }
    virtual void setTimeOffsetSeconds(double seconds) { (void)seconds; }
};
