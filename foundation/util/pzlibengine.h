#pragma once

#include "foundation/util/fcompressionengine.h"

class FComponentRegistry;

// The zlib engine: the zlib format (header, deflate data, Adler-32 trailer) with zlib's default
// window, memory level and strategy. Registered as "Zlib Compressor" in the category
// "Compression Engine". It answers to the class name "FCompressionEngine"; it has no record of its
// own. Stateless: any thread.
class PZlibEngine : public FCompressionEngine {
public:
    static constexpr const char* kName = "Zlib Compressor";
    // 443752F1 5680439C AC5CB48A 13A8D6DE
    static const FUID& engineID();
    // Enters the engine into the registry's "Compression Engine" category under its name, once;
    // the program's start does it for the global registry.
    static bool registerIn(FComponentRegistry& registry);

    std::unique_ptr<ICompressor> createCompressor() override;
    std::unique_ptr<IDecompressor> createDecompressor() override;
    void getEngineID(FUID& id) const override { id = engineID(); }
    CmObject* clone() const override { return new PZlibEngine(*this); }
};
