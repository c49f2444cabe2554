#pragma once

#include <cstdint>

#include "foundation/dialog/uprogresshook.h"

// The hook used while one file is packed or extracted: forwards everything to the caller's hook
// (when there is one) and shares its cancel flag, so cancelling the outer display stops the file.
// Not owning; the caller's hook must outlive it. One thread, as the caller's hook.
class UFileArchiveLocalHook : public UProgressHook {
    CM_DECLARE_CLASS(UFileArchiveLocalHook, UProgressHook)
public:
    explicit UFileArchiveLocalHook(UProgressHook* outer);

    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setMinimum(int32_t value) override;
    void setMaximum(int32_t value) override;
    void setProgress(int32_t value) override;
    int32_t getProgress() const override;
    bool isCanceled() const override;

    UProgressHook* getOuter() const { return m_outer; }

private:
    UProgressHook* m_outer = nullptr;
};
