#include "files/component/fhostfilesystem.h"

#include <cstring>

#include "files/component/fhostpath.h"
#include "files/component/hostiid.h"
#include "files/system/fnfilesystem.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/cmtime.h"
#include "platform/ascii.h"
#include "platform/volumes.h"

using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

const Orvantide::TUID Orvantide::IHostFileSystem::iid =
    FILES_HOST_IID(0xE75C4FCC, 0x3E32494D, 0x85F22763, 0x851CEED4);
const Orvantide::TUID Orvantide::IHostFileSystem::alternateIid =
    FILES_HOST_IID(0xA1EBF758, 0x29F542BB, 0x8C3F6165, 0xA2284D4B);

namespace {

// The object behind an interface pointer when it is-a the class, used without a reference.
CmObject* objectOf(Orvantide::FUnknown* unknown, const char* className)
{
    return castByClassName(className, cmObjectOf(unknown));
}

tresult answer(bool ok)
{
    return ok ? kResultOk : kResultFalse;
}

bool isSchemeChar(char c)
{
    return platform::asciiIsAlnum(c) || c == '+' || c == '-' || c == '.';
}

Orvantide::FUnknown* createFileSystemInterface()
{
    return &FHostFileSystem::instance();
}

void registerFileSystemHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IHostFileSystem::iid), &createFileSystemInterface);
    (void)registerHostClass(FUID(Orvantide::IHostFileSystem::alternateIid), &createFileSystemInterface);
}

[[maybe_unused]] const int32_t s_fhostfilesystemRegistration = registerStartupFunction(0, &registerFileSystemHostClasses);

} // namespace

FHostFileSystem& FHostFileSystem::instance()
{
    static FHostFileSystem s_instance;
    return s_instance;
}

tresult FHostFileSystem::queryInterface(const Orvantide::TUID iid, void** obj)
{
    // The global file system is never released through this interface, so hand out nothing that
    // would have to be: only the all-zero identifier, which adds no reference.
    if (iid && obj && Orvantide::sameIid(iid, CmObject::cmObjectIid))
        return FNFileSystem::global().queryInterface(iid, obj);
    auto* self = static_cast<Orvantide::IHostFileSystem*>(this);
    return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                      {{Orvantide::IHostFileSystem::iid, self},
                                       {Orvantide::IHostFileSystem::alternateIid, self},
                                       {Orvantide::FUnknown::iid, self}});
}

tresult FHostFileSystem::openOrCreate(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream,
                                      bool create)
{
    if (!stream)
        return kInvalidArgument;
    *stream = nullptr;
    FNPath* native = FHostPath::pathOf(path);
    if (!native)
        return kInvalidArgument;
    const uint32_t passed = static_cast<uint32_t>(mode) & 0x0Fu;
    int32_t error = 0;
    Orvantide::IPtr<FStream> opened = create ? FNFileSystem::global().createFile(*native, passed, &error)
                                             : FNFileSystem::global().openFile(*native, passed, &error);
    if (!opened)
        return kResultFalse;
    *stream = opened.take()->ibStream();
    return kResultOk;
}

tresult FHostFileSystem::createFile(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream)
{
    return openOrCreate(path, mode, stream, true);
}

tresult FHostFileSystem::openFile(Orvantide::FUnknown* path, int32_t mode, Orvantide::IBStream** stream)
{
    return openOrCreate(path, mode, stream, false);
}

tresult FHostFileSystem::closeStream(Orvantide::FUnknown* stream)
{
    auto* object = static_cast<FStream*>(objectOf(stream, FStream::kClassName));
    if (!object)
        return kInvalidArgument;
    (void)FNFileSystem::global().closeStream(*object);
    return kResultOk;
}

tresult FHostFileSystem::remove(Orvantide::FUnknown* path)
{
    FNPath* native = FHostPath::pathOf(path);
    if (!native)
        return kInvalidArgument;
    FNFileSystem& system = FNFileSystem::global();
    return answer(native->isFolder() ? system.removeFolder(*native, true) : system.removeFile(*native));
}

tresult FHostFileSystem::exists(Orvantide::FUnknown* path, bool* exists)
{
    FNPath* native = FHostPath::pathOf(path);
    if (!native)
        return kInvalidArgument;
    const bool found = FNFileSystem::global().fileExists(*native);
    if (exists)
        *exists = found;
    return answer(found);
}

tresult FHostFileSystem::rename(Orvantide::FUnknown* path, const char* newName)
{
    FNPath* native = FHostPath::pathOf(path);
    if (!native || !newName)
        return kInvalidArgument;
    return answer(FNFileSystem::global().renameEntry(*native, newName));
}

tresult FHostFileSystem::move(Orvantide::FUnknown* source, Orvantide::FUnknown* destination, int32_t adopt)
{
    FNPath* from = FHostPath::pathOf(source);
    FNPath* to = FHostPath::pathOf(destination);
    if (!from || !to)
        return kInvalidArgument;
    return answer(FNFileSystem::global().moveFile(*from, *to, adopt != 0));
}

tresult FHostFileSystem::makeValidFileName(char* text)
{
    if (!text)
        return kInvalidArgument;
    Orvantide::String name(text);
    if (!FNFileSystem::global().makeValidFileName(name, 0))
        return kResultFalse;
    // The rule only replaces characters and cuts, so the changed text fits where the old one was.
    std::memcpy(text, name.getText(), static_cast<size_t>(name.length()) + 1);
    return kResultOk;
}

FString FHostFileSystem::pathTextFromUrl(const char* text)
{
    if (!text)
        return FString();
    // A scheme of two characters or more, so that a drive letter ("C:\x") is no URL.
    int32_t colon = 0;
    while (text[colon] != 0 && isSchemeChar(text[colon]))
        ++colon;
    const bool hasScheme = colon >= 2 && text[colon] == ':' && platform::asciiIsAlpha(text[0]);
    if (!hasScheme)
        return FString(text);
    const char* rest = text + colon + 1;
    if (rest[0] == '/' && rest[1] == '/') {
        rest += 2;
        while (*rest != 0 && *rest != '/' && *rest != '?' && *rest != '#')
            ++rest;
    }
    int32_t end = 0;
    while (rest[end] != 0 && rest[end] != '?' && rest[end] != '#')
        ++end;
    if (end == 0)
        return FString(text);
    FString result;
    for (int32_t i = 0; i < end; ++i) {
        char c = rest[i];
        const int high = c == '%' && i + 2 < end ? platform::asciiHexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? platform::asciiHexValue(rest[i + 2]) : -1;
        if (low >= 0) {
            const int32_t value = high * 16 + low;
            // An escaped zero would cut the text short; it stays as written.
            if (value != 0) {
                c = static_cast<char>(value);
                i += 2;
            }
        }
        if (c == '/')
            c = '\\';
        const char one[2] = {c, 0};
        result.appendString(Orvantide::String(one, 1));
    }
    return result;
}

tresult FHostFileSystem::pathFromUrl(const char* text, Orvantide::IHostPath** path)
{
    if (!text || !path)
        return kInvalidArgument;
    // The component's text is code page; its escapes stand for the file system's bytes.
    const FString pathText = pathTextFromUrl(FNPath::fromCodePage(text).getText());
    auto* made = new FHostPath(FPath::kFile);
    made->setFullPath(pathText.getText(), FPath::kFile);
    *path = made->getInterface();
    return kResultOk;
}

tresult FHostFileSystem::selectFile(int32_t save, const char* title, const FFileType::ComponentRecord* type,
                                    Orvantide::IHostPath** path)
{
    (void)save;
    (void)title;
    (void)type;
    if (!path)
        return kInvalidArgument;
    *path = nullptr;
    return kResultFalse;
}

tresult FHostFileSystem::folderExists(Orvantide::FUnknown* path)
{
    FNPath* native = FHostPath::pathOf(path);
    if (!native)
        return kInvalidArgument;
    return answer(FNFileSystem::global().folderExists(*native));
}

tresult FHostFileSystem::createFolder(Orvantide::FUnknown* path)
{
    FNPath* native = FHostPath::pathOf(path);
    if (!native)
        return kInvalidArgument;
    return answer(FNFileSystem::global().createFolder(*native));
}

tresult FHostFileSystem::getVolumeSerialNumber(Orvantide::FUnknown* path, uint32_t* number)
{
    if (!number)
        return kInvalidArgument;
    *number = 0;
    if (FNPath* native = FHostPath::pathOf(path))
        *number = static_cast<uint32_t>(platform::volumeSerial(native->getSystemText()) & 0xFFFFFFFFu);
    return kResultOk;
}

tresult FHostFileSystem::selectFolder(int32_t create, const char* title, Orvantide::FUnknown* startPath,
                                      Orvantide::IHostPath** path)
{
    (void)create;
    (void)title;
    (void)startPath;
    if (!path)
        return kInvalidArgument;
    *path = nullptr;
    return kResultFalse;
}

tresult FHostFileSystem::getFileTime(Orvantide::FUnknown* path, int32_t which, Orvantide::FUnknown* time)
{
    FNPath* native = FHostPath::pathOf(path);
    auto* target = static_cast<CmTime*>(objectOf(time, CmTime::kClassName));
    if (!native || !target || (which != 0 && which != 1))
        return kInvalidArgument;
    int64_t modified = 0;
    int64_t created = 0;
    if (!FNFileSystem::global().getFileTimes(*native, &modified, &created))
        return kResultFalse;
    const int64_t nanoseconds = which == 0 ? modified : created;
    constexpr int64_t kNanosecondsPerSecond = 1000000000;
    int64_t seconds = nanoseconds / kNanosecondsPerSecond;
    if (nanoseconds % kNanosecondsPerSecond < 0)
        --seconds;
    target->setSeconds(seconds + CmTime::kUnixEpoch);
    return kResultOk;
}

tresult FHostFileSystem::selectFiles(const char* title, const FFileType::ComponentRecord* types, int32_t typeCount,
                                     Orvantide::FUnknown* selectorObject, Orvantide::FUnknown* startPath,
                                     int32_t flags, Orvantide::FUnknown** list)
{
    (void)title;
    (void)typeCount;
    (void)selectorObject;
    (void)startPath;
    (void)flags;
    if (!list || !types)
        return kInvalidArgument;
    *list = nullptr;
    return kResultFalse;
}
