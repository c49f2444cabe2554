#pragma once

#include <memory>

#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"
#include "foundation/util/icompressor.h"
#include "foundation/util/idecompressor.h"

// A factory of stream compressors and decompressors. Engines are components of the category
// "Compression Engine"; users find them by category, name or class identifier. The base makes
// nothing. An engine holds no state: any thread may ask it for compressors, each of which then
// belongs to one thread.
class FCompressionEngine : public CmObject {
    CM_DECLARE_CLASS(FCompressionEngine, CmObject)
public:
    static constexpr const char* kCategory = "Compression Engine";

    // A new compressor owned by the caller, or null.
    [[nodiscard]] virtual std::unique_ptr<ICompressor> createCompressor() { return nullptr; }
    // A new decompressor owned by the caller, or null.
    [[nodiscard]] virtual std::unique_ptr<IDecompressor> createDecompressor() { return nullptr; }
    // Sets the engine's class identifier; the base leaves it unchanged.
    virtual void getEngineID(FUID& id) const { (void)id; }
    virtual bool isAvailable() const { return true; }
    // 1 for an engine that compresses streams; only those serve as the default engine.
    virtual int32_t getEngineType() const { return 1; }
};
