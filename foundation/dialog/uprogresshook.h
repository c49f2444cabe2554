#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

// Progress of a long operation (a copy, a file read), reported by the code doing it and shown by
// whoever made the hook: the window system derives a progress dialog from it, a console a line, a
// test keeps the values. This base keeps the values and shows nothing.
//
// Phases nest: begin and end pair up, and the outermost end closes the display. Values are 32-bit;
// callers with larger ranges divide by getScale. Cancellation is a flag the hook shares with the
// caller: the display sets it (from any thread, hence atomic), the caller asks isCanceled.
// A hook is used on one thread, apart from the cancel flag.
class UProgressHook : public CmObject {
    CM_DECLARE_CLASS(UProgressHook, CmObject)
public:
    UProgressHook() = default;
    UProgressHook(const UProgressHook&) = delete;
    UProgressHook& operator=(const UProgressHook&) = delete;

    virtual void begin() { ++m_depth; }
    virtual void end()
    {
        if (m_depth > 0)
            --m_depth;
    }
    virtual void setText(const char* text) { m_text = text ? text : ""; }
    virtual void setMinimum(int32_t value) { m_minimum = value; }
    virtual void setMaximum(int32_t value) { m_maximum = value; }
    virtual void setProgress(int32_t value) { m_progress = value; }
    virtual int32_t getProgress() const { return m_progress; }
    // True when the cancel flag is set.
    virtual bool isCanceled() const { return m_cancelFlag && m_cancelFlag->load(std::memory_order_relaxed); }

    // The caller's flag (null: none); it must outlive its use here.
    void setCancelFlag(std::atomic<bool>* flag) { m_cancelFlag = flag; }
    std::atomic<bool>* getCancelFlag() const { return m_cancelFlag; }
    // The divisor for values beyond 32 bits; 1 by default.
    int64_t getScale() const { return m_scale; }
    void setScale(int64_t scale) { m_scale = scale > 0 ? scale : 1; }

    int32_t getDepth() const { return m_depth; }
    int32_t getMinimum() const { return m_minimum; }
    int32_t getMaximum() const { return m_maximum; }
    const std::string& getText() const { return m_text; }

private:
    std::atomic<bool>* m_cancelFlag = nullptr;
    int64_t m_scale = 1;
    int32_t m_depth = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_progress = 0;
    std::string m_text;
};
