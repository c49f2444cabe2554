#include "files/path/ffiletyperegistry.h"

#include <mutex>
#include <vector>

#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fstream.h"

namespace {

struct FileTypeTable {
    std::mutex lock;
    std::vector<const FFileType*> types;
    std::vector<FFileTypeDetector> detectors;
};

FileTypeTable& fileTypeTable()
{
    static FileTypeTable s_registry;
    return s_registry;
}

} // namespace

void registerFileType(const FFileType* type)
{
    if (type == nullptr)
        return;
    FileTypeTable& r = fileTypeTable();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.types.push_back(type);
}

void registerFileTypeDetector(FFileTypeDetector detector)
{
    if (detector == nullptr)
        return;
    FileTypeTable& r = fileTypeTable();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.detectors.push_back(detector);
}

const FFileType* findFileType(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    const FFileType probe(nullptr, nullptr, text, text, text, nullptr);
    FileTypeTable& r = fileTypeTable();
    const std::lock_guard<std::mutex> guard(r.lock);
    for (const FFileType* type : r.types) {
        if (type->isSameType(probe))
            return type;
    }
    return nullptr;
}

const FFileType* detectFileType(FStream& stream)
{
    uint8_t buffer[kFileTypeDetectionSize];
    const int64_t count = stream.read(buffer, kFileTypeDetectionSize);
    if (count <= 0)
        return nullptr;
    std::vector<FFileTypeDetector> detectors;
    {
        FileTypeTable& r = fileTypeTable();
        const std::lock_guard<std::mutex> guard(r.lock);
        detectors = r.detectors;
    }
    for (FFileTypeDetector detector : detectors) {
        if (const FFileType* type = detector(buffer, static_cast<int32_t>(count)))
            return type;
    }
    return nullptr;
}
