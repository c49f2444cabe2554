#include "files/filter/ufilefilter.h"

#include <cstring>
#include <string>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/util/uclipboard.h"

CM_REGISTER_CLASS(UFileFilter, 0)
CM_REGISTER_CLASS(UTextFilter, 0)

UFileFilter::UFileFilter(FStream* context, const char* className, const FFileType& fileType)
    : m_context(context), m_fileType(fileType), m_className(className)
{
}

bool UFileFilter::read(CmObject* object)
{
    (void)object;
    return false;
}

bool UFileFilter::write(CmObject* object)
{
    (void)object;
    return false;
}

bool UFileFilter::handles(const CmObject* object) const
{
    return object && object->isClass(getObjectClass());
}

bool UFileFilter::exportToFile(CmObject* object, const FNPath* file)
{
    if (!canWrite())
        return false;
    FNPath chosen;
    if (file)
        chosen = *file;
    else {
        if (!s_saveSelector)
            return false;
        std::string title = translateText("Export");
        title += ' ';
        title += m_fileType.getDescription() ? m_fileType.getDescription() : "";
        if (!s_saveSelector(m_fileType, title.c_str(), chosen))
            return false;
    }

    FNFileSystem& system = FNFileSystem::global();
    bool written = false;
    if (auto stream = system.createFile(chosen, FNFileSystem::kWrite, nullptr)) {
        stream->setFileType(m_fileType);
        FStream* previous = m_context;
        setContext(stream.get());
        try {
            written = write(object) && stream->isValid();
        } catch (...) {
            written = false;
        }
        setContext(previous);
        written = system.closeStream(*stream) && written;
    }
    if (!written) {
        (void)system.removeFile(chosen);
        std::string message = translateText("Could not export");
        message += ' ';
        message += chosen.getSystemText();
        runWarningAlert(message.c_str());
    }
    return written;
}

// --- plain text

UTextFilter::UTextFilter() : UFileFilter(nullptr, CmString::kClassName, textFileType())
{
}

const FFileType& UTextFilter::textFileType()
{
    return UClipboard::textFileType();
}

bool UTextFilter::read(CmObject* object)
{
    if (!m_context || !object || !object->isA(CmString::kClassName))
        return false;
    auto* string = static_cast<CmString*>(object);
    // The text ends at its first zero byte; what follows is read but not kept. Collected first, so
    // that a long text is not copied once per round.
    std::string text;
    bool ended = false;
    char block[255];
    for (;;) {
        const int64_t got = m_context->read(block, sizeof block);
        if (got <= 0)
            break;
        if (ended)
            continue;
        const void* zero = std::memchr(block, 0, static_cast<size_t>(got));
        const size_t keep = zero ? static_cast<size_t>(static_cast<const char*>(zero) - block) : static_cast<size_t>(got);
        text.append(block, keep);
        ended = zero != nullptr;
    }
    if (!text.empty())
        string->append(text.data(), static_cast<int32_t>(text.size()));
    return true;
}

bool UTextFilter::write(CmObject* object)
{
    if (!m_context || !object || !object->isA(CmString::kClassName))
        return false;
    const char* text = static_cast<CmString*>(object)->getText();
    const int64_t length = text ? static_cast<int64_t>(std::strlen(text)) : 0;
    const char zero = 0;
    return (length == 0 || m_context->write(text, length) == length) && m_context->write(&zero, 1) == 1;
}
