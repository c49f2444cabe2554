#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/funknown.h"
#include "foundation/stream/fstream.h"

class FCompressionEngine;
class IDecompressor;

// Reads the content that a compression engine packed into a source stream: yields at most the
// unpacked size it is told, and fails the read that meets packed data that are corrupt or end early
// (0, and isValid false from then on); the read that reaches the unpacked size also checks that the
// packed stream ends whole.
// Seeking forward unpacks and skips; seeking back starts again from the source's beginning.
// Holds references on the source and the engine. Read-only; one thread at a time.
class FCompressionStream : public FStream {
    CM_DECLARE_CLASS(FCompressionStream, FStream)
public:
    FCompressionStream(FStream* source, FCompressionEngine* engine, int64_t unpackedSize);
    FCompressionStream(const FCompressionStream&) = delete;
    FCompressionStream& operator=(const FCompressionStream&) = delete;
    ~FCompressionStream() override;

    // False when the engine could not start on the source.
    [[nodiscard]] bool start();

    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override { return m_position; }
    void rewind() override { (void)seek(0, kSeekSet); }
    bool isValid() const override { return !m_failed && m_decompressor != nullptr; }

    int64_t getUnpackedSize() const { return m_unpackedSize; }
    FStream* getSource() const { return m_source.get(); }

private:
    Orvantide::IPtr<FStream> m_source;
    Orvantide::IPtr<FCompressionEngine> m_engine;
    std::unique_ptr<IDecompressor> m_decompressor;
    int64_t m_unpackedSize = 0;
    int64_t m_position = 0;
    bool m_failed = false;
};
