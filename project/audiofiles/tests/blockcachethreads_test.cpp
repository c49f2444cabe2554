#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/audiofileaccessstream.h"
#include "project/audiofiles/tests/audiofiletestutil.h"

namespace blockcachethreads_test {

using namespace aftest;

// Block streams of one file read on several threads at once share the file's cache; each gets
// exactly its own bytes.
TEST(BlockCacheThreads, ReadersOnSeveralThreadsGetTheirOwnBytes)
{
    ScratchFolder folder;
    const int32_t frames = 700000;
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < frames; ++i)
        put16(data, static_cast<uint16_t>(i));
    const std::string path = folder.file("t.wav");
    ASSERT_TRUE(writeWave(path, 16, 1, 44100, data));
    auto file = openFile(path);
    ASSERT_TRUE(file->isAvailable());
    std::vector<AudioAccessStream*> streams;
    for (int t = 0; t < 4; ++t)
        streams.push_back(file->openAccess(5 | 0x20));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<uint16_t> buffer(1024);
            AudioAccessStream* stream = streams[static_cast<size_t>(t)];
            for (int64_t start = t * 1000; start + 1024 < frames; start += 37 * 1024) {
                stream->seek(start);
                if (stream->read(1024, buffer.data()) != 1024)
                    ++wrong;
                for (int32_t i = 0; i < 1024; ++i)
                    if (buffer[static_cast<size_t>(i)] != static_cast<uint16_t>(start + i))
                        ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    for (auto* s : streams)
        s->releaseAccess();
    AudioBlockBuffers::resetForTests();
}

} // namespace blockcachethreads_test
