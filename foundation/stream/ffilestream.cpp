#include "foundation/stream/ffilestream.h"

#include <cerrno>

#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(FFileStream, 0)

namespace {

// Progress values are 32-bit; the low bits of large counts wrap as the hook expects.
int32_t addLow32(int32_t value, int64_t count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(count));
}

} // namespace

FFileStream::~FFileStream()
{
    if (m_file.isOpen())
        (void)m_file.close();
    setPathObject(nullptr);
}

void FFileStream::setPathObject(CmObject* path)
{
    if (path)
        path->addReference();
    if (m_pathObject)
        m_pathObject->releaseReference();
    m_pathObject = path;
}

bool FFileStream::open(const std::string& path, platform::OpenMode mode)
{
    if (m_file.isOpen())
        (void)m_file.close();
    m_writeFailed = false;
    m_lastError = 0;
    m_path = path;
    if (m_mode == 0)
        m_mode = mode == platform::OpenMode::Read ? kModeRead : kModeRead | kModeWrite;
    if (!m_file.open(path, mode)) {
        recordError();
        return false;
    }
    return true;
}

bool FFileStream::close()
{
    if (!m_file.isOpen())
        return false;
    const bool closed = m_file.close();
    if (!closed)
        recordError();
    const bool ok = closed && !m_writeFailed;
    m_writeFailed = false;
    return ok;
}

bool FFileStream::sync()
{
    if (!m_file.isOpen() || m_writeFailed)
        return false;
    if (!m_file.sync()) {
        recordError();
        return false;
    }
    return true;
}

void FFileStream::recordError()
{
    setError(m_file.lastError() ? m_file.lastError() : EIO);
}

void FFileStream::setError(int code)
{
    if (code != 0 && m_lastError == 0)
        m_lastError = code;
}

int32_t FFileStream::getError(bool raw) const
{
    return raw ? m_lastError : platform::fileErrorCode(m_lastError);
}

void FFileStream::getErrorText(Orvantide::String& text) const
{
    if (m_lastError == 0)
        text.assign(translateText("No error occurred."));
    else
        text.assign(platform::errorText(m_lastError).c_str());
}

bool FFileStream::isCanceled() const
{
    return m_progressHook && m_progressHook->isCanceled();
}

int64_t FFileStream::read(void* buffer, int64_t count)
{
    if (isCanceled())
        return -1;
    if (m_progressHook)
        m_progressHook->setProgress(addLow32(m_progressHook->getProgress(), count));
    if (!m_file.isOpen() || !buffer || count <= 0)
        return 0;
    const int64_t done = m_file.read(buffer, count);
    if (done < 0) {
        recordError();
        return 0;
    }
    return done;
}

int64_t FFileStream::write(const void* buffer, int64_t count)
{
    if (isCanceled())
        return -1;
    if (m_progressHook)
        m_progressHook->setProgress(addLow32(m_progressHook->getProgress(), count));
    if (count <= 0)
        return 0;
    if (!m_file.isOpen() || !buffer) {
        m_writeFailed = true;
        setError(EBADF);
        return 0;
    }
    if (!m_file.write(buffer, count)) {
        m_writeFailed = true;
        recordError();
        return 0;
    }
    return count;
}

int64_t FFileStream::seek(int64_t offset, int32_t mode)
{
    if (m_progressHook) {
        if (mode == kSeekSet)
            m_progressHook->setProgress(static_cast<int32_t>(static_cast<uint32_t>(offset)));
        else if (mode == kSeekCurrent)
            m_progressHook->setProgress(addLow32(m_progressHook->getProgress(), offset));
    }
    if (!m_file.isOpen()) {
        setError(EBADF);
        return -1;
    }
    const int64_t position = m_file.seek(offset, mode);
    if (position < 0)
        recordError();
    return position;
}

int64_t FFileStream::tell()
{
    if (!m_file.isOpen())
        return 0;
    const int64_t position = m_file.tell();
    if (position < 0) {
        recordError();
        return 0;
    }
    return position;
}

void FFileStream::rewind()
{
    if (m_progressHook)
        m_progressHook->setProgress(0);
    if (m_file.isOpen() && m_file.seek(0, kSeekSet) < 0)
        recordError();
}

void FFileStream::flush()
{
    if (isOpenedForWriting() && m_file.isOpen() && !m_file.sync())
        recordError();
}

int32_t FFileStream::isAtEnd()
{
    const int64_t size = getSize();
    return size >= 0 && size <= tell() ? 1 : 0;
}

int64_t FFileStream::getSize()
{
    if (!m_file.isOpen()) {
        setError(EBADF);
        return -1;
    }
    const int64_t size = m_file.size();
    if (size < 0)
        recordError();
    return size;
}

bool FFileStream::setSize(int64_t size)
{
    if (!m_file.isOpen()) {
        setError(EBADF);
        return false;
    }
    // ftruncate leaves the position alone, as the contract wants.
    if (!m_file.truncate(size)) {
        recordError();
        return false;
    }
    return true;
}
