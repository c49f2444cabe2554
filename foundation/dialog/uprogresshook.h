#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

class UValue;

// Progress of a long operation (a copy, a file read), reported by the code doing it and shown by
// whoever made the hook: the window system derives a progress dialog from it, a console a line, a
// test keeps the values. This base keeps the values and passes them to the values it is given: the
// progress value (limits and progress) and the information target (the text); it shows nothing.
//
// Phases nest: begin and end pair up, and the outermost end closes the display. Values are 32-bit;
// callers with larger ranges pick a scale before begin (say the smallest power of ten that brings
// the total below 2^31) and divide minimum, maximum and progress by getScale. Cancellation is a
// flag the hook shares with the caller: the display sets it (from any thread, hence atomic), the
// caller asks isCanceled. A hook is used on one thread, apart from the cancel flag.
class UProgressHook : public CmObject {
    CM_DECLARE_CLASS(UProgressHook, CmObject)
public:
    // Makes the on/off value that says whether the display animates.
    UProgressHook();
    ~UProgressHook() override;
    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;

    virtual void begin() { ++m_depth; }
    virtual void end()
    {
        if (m_depth > 0)
            --m_depth;
    }
    // The information line; the information target takes it too.
    virtual void setText(const char* text);
    virtual void setMinimum(int32_t value);
    virtual void setMaximum(int32_t value);
    virtual void setProgress(int32_t value);
    // The progress value's state when there is one, else the last progress set.
    virtual int32_t getProgress() const;
    // progress = current + delta, kept within the 32-bit range.
    virtual void addProgress(int32_t delta);
    // True when the cancel flag is set.
    virtual bool isCanceled() const { return m_cancelFlag && m_cancelFlag->load(std::memory_order_relaxed); }
    // Work of unknown length: the display shows movement instead of a fill.
    virtual void setAnimated(bool animated);
    virtual bool isAnimated() const;

    void setInfo(const char* text) { setText(text); }
    bool isCancelled() const { return isCanceled(); }
    bool isActive() const { return m_depth > 0; }
    // Sets the caller's flag, when there is one.
    void requestCancel();

    // The caller's flag (null: none); it must outlive its use here.
    void setCancelFlag(std::atomic<bool>* flag)
    {
        m_cancelFlag = flag;
        cancelFlagChanged();
    }
    std::atomic<bool>* getCancelFlag() const { return m_cancelFlag; }
    // The divisor for values beyond 32 bits; 1 by default.
    int64_t getScale() const { return m_scale; }
    void setScale(int64_t scale) { m_scale = scale > 0 ? scale : 1; }

    // The integer value the limits and the progress go to (not owned; null: none). It must outlive
    // its use here.
    void setProgressValue(UValue* value) { m_progressValue = value; }
    UValue* getProgressValue() const { return m_progressValue; }
    // The string value whose text setText sets (not owned; null: none).
    void setInfoTarget(UValue* value) { m_infoTarget = value; }
    UValue* getInfoTarget() const { return m_infoTarget; }
    UValue* getAnimatedValue() const { return m_animated; }

    int32_t getDepth() const { return m_depth; }
    int32_t getMinimum() const { return m_minimum; }
    int32_t getMaximum() const { return m_maximum; }
    const std::string& getText() const { return m_text; }

protected:
    // Derived hooks pass a new flag on to their display.
    virtual void cancelFlagChanged() {}

private:
    std::atomic<bool>* m_cancelFlag = nullptr;
    UValue* m_progressValue = nullptr; // not owned
    UValue* m_infoTarget = nullptr;    // not owned
    UValue* m_animated = nullptr;      // owned
    int64_t m_scale = 1;
    int32_t m_depth = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_progress = 0;
    std::string m_text;
};
