#include "ui/draw/ucursor.h"

#include <array>
#include <cstring>
#include <vector>

#include "files/system/fnfilesystem.h"
#include "files/ui/uresourceref.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "platform/display.h"

CM_REGISTER_CLASS(UCursor, 0)

namespace {

constexpr std::array<const char*, UCursor::kCursorCount> kCursorNames = {
    "arrow",         "thin-cross",     "beam",  "cross",  "pointhand", "movehand", "size-horizontal",
    "size-vertical", "split-horizontal", "split-vertical", "wait", "pencil", "erasor", "scissor",
    "brush",         "magnifier",      "paint", "mute",   "speaker"};

// The system shapes live for the whole run; cursors refer to them without owning them.
std::shared_ptr<const platform::Cursor> systemShape(int32_t index)
{
    static std::array<std::unique_ptr<platform::Cursor>, platform::kSystemCursorCount> s_shapes;
    auto& slot = s_shapes[static_cast<size_t>(index)];
    if (!slot)
        slot = std::make_unique<platform::Cursor>(static_cast<platform::SystemCursor>(index));
    return std::shared_ptr<const platform::Cursor>(slot.get(), [](const platform::Cursor*) {});
}

struct CursorCacheEntry {
    uint32_t first;
    uintptr_t second;
    UCursor* cursor;   // one reference; null once released
};

// Never destroyed: cached cursors live until releaseCachedCursors, whenever the run ends.
std::vector<CursorCacheEntry>& cursorCache()
{
    static auto* s_cache = new std::vector<CursorCacheEntry>;
    return *s_cache;
}

CursorCacheEntry* findCached(uint32_t first, uintptr_t second)
{
    for (CursorCacheEntry& entry : cursorCache())
        if (entry.first == first && entry.second == second)
            return &entry;
    return nullptr;
}

} // namespace

UCursor::UCursor() : m_cursor(systemShape(0)) {}

UCursor::UCursor(std::shared_ptr<const platform::Cursor> cursor, bool created)
    : m_cursor(std::move(cursor)), m_created(created)
{
}

UCursor::~UCursor() = default;

const platform::Cursor& UCursor::cursor() const
{
    return m_cursor ? *m_cursor : *systemShape(0);
}

void UCursor::set(platform::Display& display) const
{
    display.setCursor(&cursor());
}

const char* UCursor::cursorName(int32_t identifier)
{
    return identifier >= 0 && identifier < kCursorCount ? kCursorNames[static_cast<size_t>(identifier)] : nullptr;
}

int32_t UCursor::cursorIdentifier(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kCursorCount; ++i)
        if (std::strcmp(kCursorNames[static_cast<size_t>(i)], name) == 0)
            return i;
    return -1;
}

UCursor* UCursor::getFromModule(int32_t number, const FBuiltinResource* module)
{
    const auto moduleKey = reinterpret_cast<uintptr_t>(module);
    CursorCacheEntry* entry = findCached(static_cast<uint32_t>(number), moduleKey);
    if (!entry || !entry->cursor) {
        UCursor* made;
        if (!module && number == kResourceBase) {
            made = new UCursor(systemShape(0), false);
        } else {
            UResourceRef resource(UResourceRef::kCursor, number, module);
            std::unique_ptr<platform::Cursor> shape = resource.loadCursor();
            made = new UCursor(std::shared_ptr<const platform::Cursor>(std::move(shape)), true);
            if (!made->m_cursor)
                made->m_created = false;
        }
        if (entry)
            entry->cursor = made;
        else
            cursorCache().push_back({static_cast<uint32_t>(number), moduleKey, made});
        made->addReference();
        return made;
    }
    entry->cursor->addReference();
    return entry->cursor;
}

UCursor* UCursor::get(int32_t identifier)
{
    return getFromModule(kResourceBase + identifier, nullptr);
}

UCursor* UCursor::getByName(const char* name)
{
    const int32_t identifier = cursorIdentifier(name);
    return identifier < 0 ? nullptr : get(identifier);
}

UCursor* UCursor::getSystem(int32_t index)
{
    if (index < 0 || index >= platform::kSystemCursorCount)
        return nullptr;
    return new UCursor(systemShape(index), false);
}

void UCursor::setCached(int32_t identifier, UCursor* cursor)
{
    const auto key = static_cast<uint32_t>(kResourceBase + identifier);
    auto& cache = cursorCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key && it->second == 0) {
            if (it->cursor)
                it->cursor->releaseReference();
            cache.erase(it);
            break;
        }
    }
    if (!cursor)
        return;
    cursor->addReference();
    cache.push_back({key, 0, cursor});
}

void UCursor::releaseCachedCursors()
{
    for (CursorCacheEntry& entry : cursorCache()) {
        if (entry.cursor)
            entry.cursor->releaseReference();
        entry.cursor = nullptr;
    }
}

UCursor* UCursor::fromStream(FStream& stream)
{
    std::unique_ptr<platform::Cursor> shape = UResourceRef::readCursorFile(stream);
    if (!shape)
        return new UCursor(systemShape(0), false);
    return new UCursor(std::shared_ptr<const platform::Cursor>(std::move(shape)), true);
}

UCursor* UCursor::fromFile(const FPath& path)
{
    auto stream = FNFileSystem::global().openFile(path, FFileSystem::kInternalRead, nullptr);
    if (!stream)
        return nullptr;
    UCursor* cursor = fromStream(*stream);
    (void)FNFileSystem::global().closeStream(*stream);
    return cursor;
}

UCursor* UCursor::systemCursor(int32_t index)
{
    if (index < 0 || index >= platform::kSystemCursorCount)
        return nullptr;
    static std::array<UCursor*, platform::kSystemCursorCount> s_cursors{};
    UCursor*& slot = s_cursors[static_cast<size_t>(index)];
    if (!slot)
        slot = new UCursor(systemShape(index), false);   // lives for the run
    return slot;
}

UCursor* UCursor::fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width, int32_t height,
                            platform::Point hotSpot, std::string& error)
{
    std::unique_ptr<platform::Cursor> cursor = platform::Cursor::fromMasks(andMask, xorMask, width, height, hotSpot, error);
    return cursor ? new UCursor(std::shared_ptr<const platform::Cursor>(std::move(cursor)), true) : nullptr;
}
