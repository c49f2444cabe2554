#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "foundation/object/cmobject.h"

class UBitmap;
class UDrawPort;
class UView;

// A small picture floating over a view during a drag: drawn straight into the view through a port,
// it keeps a copy of the pixels it covers and puts them back when it moves or hides, so the view is
// not redrawn. With kFastMove, a move to an overlapping place uncovers only the strips it leaves and
// saves only the strips it enters, through a second buffer. The owner makes a port around each call.
// UI thread.
class USprite : public CmObject {
    CM_DECLARE_CLASS(USprite, CmObject)
public:
    static constexpr int32_t kFastMove = 0x01;
    using DrawFunction = void (*)(UDrawPort* port, USprite* sprite);

    // The owner view is not kept.
    USprite(UView* owner, const URect& frame, int32_t flags, DrawFunction drawFunction, const UPoint& grabPoint,
            void* userData = nullptr);
    // All rectangles and points zero, no buffers.
    USprite();
    USprite(const USprite& other);
    USprite& operator=(const USprite&) = delete;
    ~USprite() override;

    virtual void moveTo(UDrawPort* port, const UPoint& point);
    // Saves what lies under frame ∩ clip ∩ the port's clip, then draws the picture there.
    virtual void show(UDrawPort* port, const URect* clip);
    virtual void hide(UDrawPort* port);
    // False, and nothing changed, when the new frame does not overlap the old one.
    bool moveFast(UDrawPort* port, const UPoint& point);

    void makeBuffers();
    void setSize(const UPoint& size);
    // Moves the frame only; nothing is drawn.
    void setPosition(const UPoint& point);
    void setDrawFunction(DrawFunction function) { m_drawFunction = function; }
    void setFlags(int32_t flags) { m_flags = flags; }
    void setLimits(const URect& limits) { m_limits = limits; }
    const URect& getLimits() const { return m_limits; }
    const URect& getFrame() const { return m_frame; }
    const UPoint& getPosition() const { return m_position; }
    UBitmap* getBackground() const { return m_background; }
    void* getUserData() const { return m_userData; }
    bool isShown() const { return m_shown; }

    // For two rectangles of one size: the strips of a outside b and their overlap. Rectangles that
    // do not overlap or share their corner give empty strips and the overlap a.
    static void splitSpriteRects(const URect& a, const URect& b, URect& strip1, URect& strip2, URect& overlap);

private:
    void releaseBuffers();

    DrawFunction m_drawFunction = nullptr;
    URect m_frame;
    URect m_limits{-1000000, -1000000, 1000000, 1000000};
    UPoint m_grabOffset;
    UPoint m_position;
    UBitmap* m_background = nullptr; // one reference
    UBitmap* m_spare = nullptr;      // one reference, kFastMove only
    void* m_userData = nullptr;
    bool m_shown = false;
    int32_t m_flags = 0;
};
