#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/funknown.h"

class UProgressDialog;

// The progress dialog as components see it: made through the host classes by the identifier
// below (which is also the interface its query answers). Results: 0 done, 1 not for this kind of
// dialog, kFailed when no dialog can be made, kNoDialog when none exists. UI thread.
class IProgressService : public Orvantide::FUnknown {
public:
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kNotApplicable = 1;
    static constexpr int32_t kFailed = static_cast<int32_t>(0x80004005u);
    static constexpr int32_t kNoDialog = static_cast<int32_t>(0x8000FFFFu);

    // Types: 1 with the remaining-time line, 2 multi-step, 3 work of unknown length; others make
    // nothing and answer 1. Fails while a dialog exists or the window system shows another
    // progress window.
    virtual int32_t create(int32_t type, const char* title, std::atomic<bool>* cancelFlag) = 0;
    // The step bar of a multi-step dialog, else the bar.
    virtual int32_t setMinimum(int32_t value) = 0;
    virtual int32_t setMaximum(int32_t value) = 0;
    virtual int32_t setValue(int32_t value) = 0;
    // The step line of a multi-step dialog, else the information line.
    virtual int32_t setText(const char* text) = 0;
    // Multi-step only: the number the overall bar counts to.
    virtual int32_t setProgressMaximum(int32_t value) = 0;
    // The overall bar moves on by the amount.
    virtual int32_t advance(int32_t amount) = 0;
    // Multi-step only: the information line.
    virtual int32_t setInfo(const char* text) = 0;
    virtual int32_t open() = 0;
    // Closes the dialog; a new one may be made afterwards.
    virtual int32_t close() = 0;

    static const Orvantide::TUID iid; // EC01E581 CC4E4A06 AFD4AD62 BDBDBE15
};

// One service object per creation, reference counted; its dialog closes with it.
class UProgressService final : public IProgressService {
public:
    UProgressService() = default;
    UProgressService(const UProgressService&) = delete;
    UProgressService& operator=(const UProgressService&) = delete;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    int32_t create(int32_t type, const char* title, std::atomic<bool>* cancelFlag) override;
    int32_t setMinimum(int32_t value) override;
    int32_t setMaximum(int32_t value) override;
    int32_t setValue(int32_t value) override;
    int32_t setText(const char* text) override;
    int32_t setProgressMaximum(int32_t value) override;
    int32_t advance(int32_t amount) override;
    int32_t setInfo(const char* text) override;
    int32_t open() override;
    int32_t close() override;

    UProgressDialog* dialog() const { return m_dialog; }
    static void registerHostClass();

private:
    ~UProgressService();

    std::atomic<uint32_t> m_references{1};
    UProgressDialog* m_dialog = nullptr; // closed (and so released) by close or the end
    bool m_multiStep = false;
};
