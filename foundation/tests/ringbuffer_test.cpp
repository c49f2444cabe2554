#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/object/cmqueue.h"
#include "foundation/object/cmringbuffer.h"
#include "foundation/object/fhostclasses.h"

namespace ringbuffer_test {

TEST(RingBuffer, CapacityFourFillsThenWrapsAroundTheStorageEnd)
{
    CmRingBuffer ring(4);
    EXPECT_EQ(ring.getCapacity(), 4);
    const uint8_t first[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(ring.write(first, 5), 4);
    EXPECT_EQ(ring.getFreeSpace(), 0);
    EXPECT_EQ(ring.getUsedSpace(), 4);
    EXPECT_EQ(ring.write(first, 1), 0);

    uint8_t out[8] = {};
    EXPECT_EQ(ring.read(out, 3), 3);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{1, 2, 3}));
    const uint8_t second[] = {6, 7, 8};
    EXPECT_EQ(ring.write(second, 3), 3);
    EXPECT_EQ(ring.getFreeSpace(), 0);
    EXPECT_EQ(ring.read(out, 8), 4);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{4, 6, 7, 8}));
    EXPECT_EQ(ring.getUsedSpace(), 0);
    EXPECT_EQ(ring.read(out, 1), 0);
}

TEST(RingBuffer, ManyUnevenPassesKeepTheByteOrder)
{
    CmRingBuffer ring(7);
    std::vector<uint8_t> written;
    std::vector<uint8_t> readBack;
    uint8_t next = 0;
    for (int32_t pass = 0; pass < 200; ++pass) {
        std::vector<uint8_t> chunk(static_cast<size_t>(pass % 5 + 1));
        for (auto& byte : chunk)
            byte = next++;
        const int32_t took = ring.write(chunk.data(), static_cast<int32_t>(chunk.size()));
        written.insert(written.end(), chunk.begin(), chunk.begin() + took);
        next = static_cast<uint8_t>(next - (static_cast<int32_t>(chunk.size()) - took));
        uint8_t out[8];
        const int32_t got = ring.read(out, pass % 4 + 1);
        readBack.insert(readBack.end(), out, out + got);
        ASSERT_EQ(ring.getUsedSpace() + ring.getFreeSpace(), 7);
    }
    uint8_t rest[8];
    const int32_t got = ring.read(rest, 8);
    readBack.insert(readBack.end(), rest, rest + got);
    EXPECT_EQ(readBack, written);
    EXPECT_GT(written.size(), 100u);
}

TEST(RingBuffer, NothingMovesWithoutDataOrStorage)
{
    const uint8_t bytes[] = {1, 2};
    uint8_t out[2];
    CmRingBuffer empty(0);
    EXPECT_EQ(empty.getCapacity(), 0);
    EXPECT_EQ(empty.write(bytes, 2), 0);
    EXPECT_EQ(empty.fill(9, 2), 0);
    EXPECT_EQ(empty.read(out, 2), 0);
    CmRingBuffer negative(-3);
    EXPECT_EQ(negative.getFreeSpace(), 0);
    CmRingBuffer ring(4);
    EXPECT_EQ(ring.write(bytes, 0), 0);
    EXPECT_EQ(ring.write(nullptr, 2), 0);
    EXPECT_EQ(ring.getUsedSpace(), 0);
}

TEST(RingBuffer, FillResizeResetAndCopy)
{
    CmRingBuffer ring(3);
    EXPECT_EQ(ring.fill(0xAB, 5), 3);
    CmRingBuffer copy(ring);
    uint8_t out[3] = {};
    EXPECT_EQ(copy.read(out, 3), 3);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 3)), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB}));
    EXPECT_EQ(ring.getUsedSpace(), 3);
    EXPECT_EQ(ring.setSize(10), Orvantide::kResultOk);
    EXPECT_EQ(ring.getCapacity(), 10);
    EXPECT_EQ(ring.getUsedSpace(), 0);
    EXPECT_EQ(ring.fill(1, 2), 2);
    ring.reset();
    EXPECT_EQ(ring.getFreeSpace(), 10);
}

TEST(RingBuffer, ComponentsGetAnEmptyOneByItsInterface)
{
    registerRingBuffer();
    Orvantide::FUnknown* made = createHostClassObject(Orvantide::IRingBuffer::iid);
    ASSERT_NE(made, nullptr);
    Orvantide::IRingBuffer* ring = nullptr;
    ASSERT_EQ(made->queryInterface(Orvantide::IRingBuffer::iid, reinterpret_cast<void**>(&ring)), Orvantide::kResultOk);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getCapacity(), 0);
    EXPECT_EQ(ring->setSize(16), Orvantide::kResultOk);
    const char text[] = "abc";
    EXPECT_EQ(ring->write(text, 3), 3);
    EXPECT_EQ(ring->getUsedSpace(), 3);
    ring->release();
    made->release();
}

TEST(RingBuffer, OneWriterAndOneReaderOnTwoThreadsKeepTheByteOrder)
{
    CmRingBuffer ring(61);
    constexpr int32_t kTotal = 200000;
    std::thread writer([&ring] {
        int32_t sent = 0;
        uint8_t chunk[17];
        while (sent < kTotal) {
            const int32_t n = std::min<int32_t>(17, kTotal - sent);
            for (int32_t i = 0; i < n; ++i)
                chunk[i] = static_cast<uint8_t>((sent + i) * 7);
            int32_t done = 0;
            while (done < n) {
                const int32_t took = ring.write(chunk + done, n - done);
                if (took == 0)
                    std::this_thread::yield();
                done += took;
            }
            sent += n;
        }
    });
    int32_t received = 0;
    int32_t wrong = 0;
    uint8_t out[23];
    while (received < kTotal) {
        const int32_t got = ring.read(out, 23);
        if (got == 0)
            std::this_thread::yield();
        for (int32_t i = 0; i < got; ++i)
            if (out[i] != static_cast<uint8_t>((received + i) * 7))
                ++wrong;
        received += got;
    }
    writer.join();
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ring.getUsedSpace(), 0);
}

TEST(Queue, FirstInFirstOutWithoutReleasingWhatItHandsOut)
{
    CmQueue queue;
    ASSERT_TRUE(queue.setOwnership(CmContainer::kCounted));
    EXPECT_EQ(queue.dequeue(), nullptr);
    EXPECT_EQ(queue.peek(), nullptr);
    auto a = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    auto b = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    ASSERT_TRUE(queue.enqueue(a.get()));
    ASSERT_TRUE(queue.enqueue(b.get()));
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(queue.peek(), a.get());
    CmObject* taken = queue.dequeue();
    EXPECT_EQ(taken, a.get());
    EXPECT_EQ(a->getRefCount(), 2);
    taken->releaseReference();
    EXPECT_EQ(queue.dequeue(), b.get());
    b->releaseReference();
    EXPECT_EQ(queue.dequeue(), nullptr);
    EXPECT_TRUE(queue.isA("CmLinkedList"));
}

} // namespace ringbuffer_test
