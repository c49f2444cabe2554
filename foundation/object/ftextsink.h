#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/fstring.h"
#include "foundation/object/itextsink.h"

// The program's text sink: usually a local object handed to a component, whose text the caller then
// takes from getString(). One passed on with references is freed by its last release; a local one
// must outlive every reference it gave away. Counts references atomically; the text belongs to one
// thread at a time.
class FTextSink : public Orvantide::ITextSink {
public:
    FTextSink() = default;
    FTextSink(const FTextSink&) = delete;
    FTextSink& operator=(const FTextSink&) = delete;
    virtual ~FTextSink() = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    Orvantide::tresult setText(const char* text) override;

    FString& getString() { return m_string; }
    const FString& getString() const { return m_string; }

private:
    std::atomic<int32_t> m_refCount{1};
    FString m_string;
};
