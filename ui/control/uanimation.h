#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "ui/draw/ubitmapkinds.h"

class FMessage;
class UBitmap;
class UTimer;

// A timer-driven animation: every interval `step` moves it on and redraws its view, until `step`
// answers false; then the timer goes, the view receives "AnimationDone" ("Animation": this) and the
// dependents hear a change (1), once. Created stopped; `start` runs it, `stop` lets the current
// cycle end by the kind's rules, `stopNow` ends it at once.
//
// As a frame drawer it paints the current frame over an animated bitmap's place (`draw`).
// Ownership: the view is borrowed and must outlive the animation or stop it first; the timer is
// the window system's, removed with the animation. UI thread.
class UAnimation : public CmObject, public IFrameDrawer {
    CM_DECLARE_CLASS(UAnimation, CmObject)
public:
    enum Flags : uint16_t {
        kLoopMask = 0x000f,          // nonzero: repeat
        kModeMask = 0x00f0,
        kBackward = 0x0020,
        kPingPong = 0x0030,
        kStopAtNextStep = 0x0040,    // once stopped, end at the next step
        kAlternateDrawMode = 0x0100, // film strips draw in mode 0x100 instead of 4
        kDrawNothing = 0x0200,
        kStopped = 0x1000,
    };

    UAnimation() : UAnimation(nullptr, 0) {}
    UAnimation(CmObject* view, int32_t interval);
    // Every field but the timer: a copy runs only once started.
    UAnimation(const UAnimation& other);
    UAnimation& operator=(const UAnimation&) = delete;
    ~UAnimation() override;

    virtual bool draw(IBitmapDevice& device, const URect& source, const URect& destination);
    virtual bool prepare() { return true; }
    virtual bool step() { return false; }

    void start();
    void stop() { m_flags |= kStopped; }
    void stopNow();
    // Invalidates the view (when it is a "UView"); paintNow: its window paints at once.
    void redrawView(bool paintNow);

    // "Timer" from this animation's own timer runs a step.
    int32_t notify(FMessage& message) override;
    bool paintFrame(IBitmapDevice& device, const URect& source, const URect& destination) override
    {
        return draw(device, source, destination);
    }

    int32_t getInterval() const { return m_interval; }
    void setInterval(int32_t interval) { m_interval = interval; }
    CmObject* getView() const { return m_view; }
    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    bool isStopped() const { return (m_flags & kStopped) != 0; }
    bool isRunning() const { return m_timer != nullptr; }
    bool loops() const { return (m_flags & kLoopMask) != 0; }
    // The direction part of the mode: kBackward, kPingPong, or 0 for forward. The stop bit
    // 0x40 that shares the nibble plays no part in it.
    uint16_t direction() const;

private:
    void killTimer();

    int32_t m_interval = 0;
    CmObject* m_view = nullptr; // borrowed
    UTimer* m_timer = nullptr;  // the window system's
    uint16_t m_flags = kStopped;
};

// An animation for an animated bitmap by name: "blend" (mode ping-pong) and "rotate"; null for
// other names and for bitmaps that are not "UAnimatedBitmap"s. The caller then shows the bitmap as
// it is.
Orvantide::IPtr<UAnimation> createBitmapAnimation(const char* name, CmObject* view, UBitmap* bitmap);
