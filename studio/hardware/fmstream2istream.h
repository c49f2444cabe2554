#pragma once

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/hardware/ihm2host.h"

// The stream interface handed to the studio-manager host for one Load or Save: a memory stream of
// the program behind it, held by one reference. Made with one reference.
class FMStream2IStream final : public CmObject {
public:
    explicit FMStream2IStream(FMemoryStream* stream);
    FMStream2IStream(const FMStream2IStream&) = delete;
    FMStream2IStream& operator=(const FMStream2IStream&) = delete;

    // FUnknown and IStream only.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    CmObject* clone() const override { return nullptr; }

    Orvantide::IStream* stream() { return &m_face; }

private:
    class Face final : public Orvantide::InnerInterface<Orvantide::IStream> {
    public:
        Face(FMStream2IStream& owner) : InnerInterface(owner), m_owner(owner) {}
        Orvantide::tresult read(void* buffer, uint32_t count, uint32_t* done) override;
        Orvantide::tresult write(const void* buffer, uint32_t count, uint32_t* done) override;
        Orvantide::tresult seek(int64_t move, int32_t origin, uint64_t* position) override;
        Orvantide::tresult setSize(uint64_t size) override;
        Orvantide::tresult copyTo(Orvantide::IStream*, uint64_t, uint64_t*, uint64_t*) override;
        Orvantide::tresult commit(uint32_t) override;
        Orvantide::tresult revert() override;
        Orvantide::tresult lockRegion(uint64_t, uint64_t, uint32_t) override;
        Orvantide::tresult unlockRegion(uint64_t, uint64_t, uint32_t) override;
        Orvantide::tresult stat(Orvantide::StreamStat* out, uint32_t flags) override;
        Orvantide::tresult clone(Orvantide::IStream**) override;

    private:
        FMStream2IStream& m_owner;
    };

    Orvantide::IPtr<FMemoryStream> m_stream;
    Face m_face{*this};
};
