#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/funknown.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"

class FCompressionEngine;
class FComponentRegistry;
class FMemoryStream;
class ICompressor;
class IDecompressor;
class UProgressHook;

// A stream over another one that packs what is written to it, or unpacks what is read from it,
// through a compression engine; the bytes on the underlying stream are exactly the engine's output.
// One direction per stream: beginCompression then writes, or beginDecompression (or start) then reads.
//
// Reading yields at most the unpacked size it is told (none told: up to the end of the packed data)
// and fails the read that meets packed data that are corrupt or end early (0, and isValid false from
// then on); the read that reaches a told size also checks that the packed stream ends whole.
// Seeking forward unpacks and skips; seeking back starts again where the packed data began.
// Writing ends the packed data when endCompression is called or the stream is destroyed.
// Holds references on the underlying stream and the engine. One thread at a time.
class FCompressionStream : public FStream {
    CM_DECLARE_CLASS(FCompressionStream, FStream)
public:
    static constexpr int64_t kUnknownSize = -1;

    // A null engine takes the default engine (findDefaultCompressionEngine).
    FCompressionStream(FStream* stream, FCompressionEngine* engine);
    // The engine made by the global component registry from its identifier, kept only when it is a
    // compression engine.
    FCompressionStream(FStream* stream, const FUID& engineId);
    // For packed entries of a known size, read from the source's beginning after start().
    FCompressionStream(FStream* source, FCompressionEngine* engine, int64_t unpackedSize);
    // A copy shares the stream and the engine and starts in neither direction.
    FCompressionStream(const FCompressionStream& other);
    FCompressionStream& operator=(const FCompressionStream&) = delete;
    ~FCompressionStream() override;

    // Level 0 (fastest) to 1 (smallest). False without engine or when the compressor cannot start.
    [[nodiscard]] bool beginCompression(float level);
    // Finishes the packed data; false when it or any earlier write did not reach the stream.
    [[nodiscard]] bool endCompression();
    // Unpacks from the underlying stream's current position; kUnknownSize reads to the packed end.
    [[nodiscard]] bool beginDecompression(int64_t expectedSize);
    // Starts unpacking from the source's beginning (the size given at construction).
    [[nodiscard]] bool start();

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // -1 for a mode other than 0, 1, 2, a target outside the data, or mode 2 with no size told.
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }
    void rewind() override { (void)seek(0, kSeekSet); }
    bool isValid() const override { return !m_failed && (m_decompressor || m_compressor); }

    // The size told, or kUnknownSize.
    int64_t getUnpackedSize() const { return m_unpackedSize; }
    int64_t getExpectedSize() const { return m_unpackedSize; }
    FStream* getSource() const { return m_source.get(); }
    FCompressionEngine* getEngine() const { return m_engine.get(); }

private:
    bool restart();
    void endAll();

    Orvantide::IPtr<FStream> m_source;
    Orvantide::IPtr<FCompressionEngine> m_engine;
    std::unique_ptr<ICompressor> m_compressor;
    std::unique_ptr<IDecompressor> m_decompressor;
    int64_t m_unpackedSize = 0;
    int64_t m_position = 0;
    int64_t m_sourceStart = 0; // where the packed data begin on the source
    bool m_failed = false;
};

// The first engine of the registry's "Compression Engine" category (the global registry when null)
// that is a compression engine of type 1; null when none is.
[[nodiscard]] Orvantide::IPtr<FCompressionEngine>
findDefaultCompressionEngine(FComponentRegistry* registry = nullptr);

// Packed size over unpacked size of the source's next 8192 bytes or so, counted, never stored;
// 1.0 when nothing could be read or packed. The source is left where the reading stopped.
float estimateCompressionRatio(FStream& source, FCompressionEngine* engine, float level);

// Packs the rest of the source onto the destination in 64 KiB blocks. The hook (may be null) gets
// the bytes read divided by its scale; its cancellation stops the copy (false), and the packed data
// written so far are still ended properly.
[[nodiscard]] bool compressStream(FStream& source, FStream& destination, FCompressionEngine* engine,
                                  float level, UProgressHook* hook);
// Unpacks the source onto the destination in blocks of bufferSize bytes (64 KiB when <= 0). False
// when the packed data are corrupt or cut short, the destination refuses bytes, or the hook cancels.
[[nodiscard]] bool decompressStream(FStream& source, FStream& destination, FCompressionEngine* engine,
                                    UProgressHook* hook, int32_t bufferSize);

// The unpacked content of a compression stream of known size, read into memory at once; any other
// stream is used as it is. The memory grows with the bytes that really arrive, never to the size the
// stream claims in advance, and sizes above kMaxCopySize are not copied.
class FDecompressedCopy {
public:
    static constexpr int64_t kMaxCopySize = int64_t{256} << 20;

    explicit FDecompressedCopy(FStream& stream);
    ~FDecompressedCopy();
    FDecompressedCopy(const FDecompressedCopy&) = delete;
    FDecompressedCopy& operator=(const FDecompressedCopy&) = delete;

    // The memory copy when one was made, else the stream given.
    FStream& getStream();
    bool isCopied() const { return m_memoryStream != nullptr; }

private:
    FStream& m_source;
    Orvantide::IPtr<FMemoryStream> m_memoryStream;
};
