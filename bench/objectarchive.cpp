#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"

#include "warmheap.h"

namespace objectarchive {

namespace {

// A small persistent object: one int32 of data.
class BenchArchiveItem : public CmObject {
    CM_DECLARE_CLASS(BenchArchiveItem, CmObject)
public:
    bool writeObject(FObjectArchiveBase& archive) override { return archive.getStream()->writeInt32(m_value); }
    bool readObject(FObjectArchiveBase& archive) override { return archive.getStream()->readInt32(m_value); }
    int32_t m_value = 0;
};

constexpr int32_t kObjects = 100000;

// 100,000 shared objects, each written once and referred to once more.
const std::vector<uint8_t>& archiveBytes()
{
    static const std::vector<uint8_t> s_bytes = [] {
        std::vector<BenchArchiveItem*> items;
        FMemoryStream stream;
        {
            FObjectArchive archive(&stream, true);
            for (int32_t i = 0; i < kObjects; ++i) {
                items.push_back(new BenchArchiveItem);
                items.back()->m_value = i;
                (void)archive.writeObject(items.back());
            }
            for (BenchArchiveItem* item : items)
                (void)archive.writeObject(item);
        }
        for (BenchArchiveItem* item : items)
            item->releaseReference();
        return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
    }();
    return s_bytes;
}

void BM_ReadArchive_ours(benchmark::State& state)
{
    std::vector<uint8_t> bytes = archiveBytes();
    std::vector<Orvantide::IPtr<CmObject>> read(2 * kObjects);
    for (auto _ : state) {
        FMemoryStream stream;
        stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
        FObjectArchive archive(&stream, false);
        for (auto& object : read)
            object = archive.readObject(nullptr);
        if (archive.getError() != 0)
            state.SkipWithError("archive error");
        for (auto& object : read)
            object = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjects);
}

// The anchor: the same bytes walked by a plain loop that knows the layout, creating the objects
// with new and keeping the first occurrences in a vector for the references.
void BM_ReadArchive_plain_loop(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = archiveBytes();
    std::vector<CmObject*> read(2 * kObjects);
    std::vector<std::pair<int32_t, BenchArchiveItem*>> table;
    table.reserve(kObjects);
    for (auto _ : state) {
        table.clear();
        size_t pos = 0;
        auto i32 = [&] {
            int32_t v;
            std::memcpy(&v, bytes.data() + pos, 4);
            pos += 4;
            return v;
        };
        for (CmObject*& object : read) {
            int32_t tag = i32();
            if (tag > 0) {
                auto it = std::lower_bound(table.begin(), table.end(), tag,
                                           [](const auto& e, int32_t o) { return e.first < o; });
                (*it).second->addReference();
                object = it->second;
                continue;
            }
            while (tag == -2 || tag == -1) {   // class records, met once
                pos += static_cast<size_t>(i32());
                pos += 2;
                if (tag == -1)
                    break;
                tag = i32();
            }
            const int32_t offset = static_cast<int32_t>(pos);
            pos += 4;   // size
            auto* item = new BenchArchiveItem;
            item->m_value = i32();
            table.emplace_back(offset, item);
            object = item;
        }
        for (CmObject* object : read)
            object->releaseReference();
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kObjects);
}

} // namespace

CM_REGISTER_CLASS(BenchArchiveItem, 0)
CM_REGISTER_PERSISTENT(BenchArchiveItem)

BENCHMARK(BM_ReadArchive_ours)->Name("BM_ReadArchive/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadArchive_plain_loop)->Name("BM_ReadArchive/plain_loop")->Unit(benchmark::kMillisecond);

}  // namespace objectarchive
