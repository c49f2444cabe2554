#pragma once

#include <cstdint>

#include "files/image/udibitmap.h"
#include "foundation/component/ipluginfactory.h"
#include "foundation/component/iplugview.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "foundation/text/itranslationtable.h"

namespace Orvantide {

// Hands the loader a file path: writes at most size - 1 bytes and a terminating zero; kInvalidArgument
// when the path does not fit.
class IBitmapPathProvider : public FUnknown {
public:
    virtual tresult getPath(char* buffer, int32_t size) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x5E0C7A31u, 0x2B9D4F60u, 0x8E13A4C7u, 0x0D62F9B5u);
};

// Reads image files for components and reaches their pixels. The slot order is part of the interface.
class IBitmapLoader : public FUnknown {
public:
    // kInvalidArgument for a null provider; kResultOk when the file was read (it replaces the last
    // picture), kResultFalse when not (the last picture stays).
    virtual tresult load(IBitmapPathProvider* provider, int16_t imageIndex) = 0;
    // No function: kNotImplemented.
    virtual tresult reserved() = 0;
    // kInvalidArgument for null; the record of the last picture, all zero without one.
    virtual tresult getInfo(HostBitmapInfo* info) = 0;
    // Row `row` counted from the top; null without a picture or outside 0 .. height - 1.
    virtual uint8_t* getRow(int32_t row) = 0;
    // The last picture with a reference for the caller and kResultOk, or null and kResultFalse.
    virtual tresult getBitmap(FUnknown** bitmap) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x09DBE9ECu, 0x892B4721u, 0x908E53D0u, 0x941493DFu);
};

} // namespace Orvantide

// The bitmap loader that components create through the host class registry, under its own
// identifier and under the interface's. One thread at a time.
class UBitmapLoader : public CmObject, public Orvantide::IBitmapLoader {
    CM_DECLARE_CLASS(UBitmapLoader, CmObject)
public:
    static constexpr Orvantide::TUID kClassId = WS_IID_BYTES(0x69D88FB6u, 0xBF9E4275u, 0xBDEDF5FCu, 0x15555752u);

    UBitmapLoader() = default;
    UBitmapLoader(const UBitmapLoader&) = delete;
    ~UBitmapLoader() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult load(Orvantide::IBitmapPathProvider* provider, int16_t imageIndex) override;
    Orvantide::tresult reserved() override { return Orvantide::kNotImplemented; }
    Orvantide::tresult getInfo(Orvantide::HostBitmapInfo* info) override;
    uint8_t* getRow(int32_t row) override;
    Orvantide::tresult getBitmap(Orvantide::FUnknown** bitmap) override;

    // The host-class creator: a new loader through its IBitmapLoader.
    static Orvantide::FUnknown* create();

private:
    Orvantide::IPtr<UDIBitmap> m_loaded;
};
