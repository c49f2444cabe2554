#include "files/system/ffilesystem.h"

#include <atomic>
#include <vector>

#include "files/path/fpath.h"
#include "files/system/ffileiterator.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_ABSTRACT_CLASS(FFileSystem, 0)

Orvantide::IPtr<FStream> FFileSystem::createFile(const FPath&, uint32_t, int32_t*)
{
    return {};
}

Orvantide::IPtr<FStream> FFileSystem::openFile(const FPath&, uint32_t, int32_t*)
{
    return {};
}

bool FFileSystem::closeStream(FStream&)
{
    return false;
}

bool FFileSystem::removeFile(const FPath&)
{
    return false;
}

bool FFileSystem::fileExists(const FPath&)
{
    return false;
}

bool FFileSystem::renameEntry(FPath&, const char*)
{
    return false;
}

bool FFileSystem::moveFile(FPath&, const FPath&, bool)
{
    return false;
}

Orvantide::IPtr<FPath> FFileSystem::copyFile(const FPath& source, const FPath& destination, UProgressHook* progress,
                                             uint32_t openFlags)
{
    return copyBetween(source, *this, destination, progress, openFlags, false);
}

bool FFileSystem::createFolder(FPath&)
{
    return false;
}

bool FFileSystem::removeFolder(const FPath&, bool)
{
    return false;
}

bool FFileSystem::getFileTimes(const FPath&, int64_t*, int64_t*)
{
    return true;
}

int64_t FFileSystem::getStreamSize(FStream&)
{
    return 0;
}

int64_t FFileSystem::getFileSize(const FPath&)
{
    return 0;
}

bool FFileSystem::makeValidFileName(Orvantide::String& name, char replacement)
{
    (void)name;
    (void)replacement;
    return true;
}

Orvantide::IPtr<FFileIterator> FFileSystem::newIterator(const FPath&, int32_t)
{
    return {};
}

int64_t FFileSystem::countEntries(const FPath&, bool, bool, int64_t*)
{
    return 0;
}

void FFileSystem::notifyChange(int32_t kind, const FPath& path, const FPath* secondPath)
{
    (void)kind;
    (void)path;
    (void)secondPath;
}

Orvantide::IPtr<FPath> FFileSystem::copyBetween(const FPath& source, FFileSystem& destinationSystem,
                                                const FPath& destination, UProgressHook* progress,
                                                uint32_t openFlags, bool overwrite)
{
    if (!fileExists(source) || (!overwrite && destinationSystem.fileExists(destination)))
        return {};

    std::atomic<bool> localCancel{false};
    bool lentCancel = false;
    int64_t scale = 1;
    if (progress) {
        const int64_t total = getFileSize(source);
        scale = progress->getScale();
        if (total >= (int64_t{1} << 31) && scale == 1) {
            scale = total / 0x7FFFFFFF + 1;
            progress->setScale(scale);
        }
        if (!progress->getCancelFlag()) {
            progress->setCancelFlag(&localCancel);
            lentCancel = true;
        }
        progress->begin();
        progress->setMinimum(0);
        progress->setMaximum(static_cast<int32_t>(total / scale));
        progress->setProgress(0);
        FString text(translateText("Copying File: "));
        text.append(source.getName().getText());
        progress->setText(text.getText());
    }

    bool ok = false;
    bool created = false;
    Orvantide::IPtr<FStream> in = openFile(source, kInternalRead | openFlags, nullptr);
    if (in) {
        const uint32_t createMode = kWrite | openFlags | (overwrite ? 0u : kExclusive);
        Orvantide::IPtr<FStream> out = destinationSystem.createFile(destination, createMode, nullptr);
        if (out) {
            created = true;
            ok = true;
            std::vector<uint8_t> block(kCopyBlockSize);
            int64_t copied = 0;
            for (;;) {
                const int64_t got = in->read(block.data(), kCopyBlockSize);
                if (got < 0)
                    ok = false;   // a read error or a cancel is no end of file
                if (got <= 0)
                    break;
                if (out->write(block.data(), got) != got) {
                    ok = false;
                    break;
                }
                copied += got;
                if (progress) {
                    progress->setProgress(static_cast<int32_t>(copied / scale));
                    if (progress->isCanceled()) {
                        ok = false;
                        break;
                    }
                }
            }
            ok = ok && in->isValid() && out->isValid();
            ok = destinationSystem.closeStream(*out) && ok;
        }
        (void)closeStream(*in);
    }

    if (progress) {
        if (lentCancel)
            progress->setCancelFlag(nullptr);
        progress->end();
    }
    if (!ok) {
        if (created)
            (void)destinationSystem.removeFile(destination);
        return {};
    }
    return Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(destination.clone()));
}

namespace {

FFileSystem::DialogHook* s_fileDialogHook = nullptr;

} // namespace

void FFileSystem::setDialogHook(DialogHook* hook)
{
    s_fileDialogHook = hook;
}

Orvantide::IPtr<FPath> FFileSystem::openFileDialog(const char* title, const CmContainer* fileTypes)
{
    return s_fileDialogHook ? s_fileDialogHook->openFileDialog(title, fileTypes) : Orvantide::IPtr<FPath>();
}

Orvantide::IPtr<FPath> FFileSystem::saveFileDialog(const char* title, const FFileType* fileType,
                                                   const char* proposedName)
{
    return s_fileDialogHook ? s_fileDialogHook->saveFileDialog(title, fileType, proposedName)
                            : Orvantide::IPtr<FPath>();
}
