#include "ui/text/utexteditorbuffer.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "ui/text/utexteditorview.h"

CM_REGISTER_CLASS(UTextEditorBuffer, 0)
CM_REGISTER_PERSISTENT(UTextEditorBuffer)
CM_CLASS_WITHOUT_RECORD(UTextEditorValue)

namespace texteditorbuffer_detail {

Orvantide::FUnknown* createTextEditorValue()
{
    auto* value = new UTextEditorValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_texteditorvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x9CB036D5, 0xD1F34E26, 0x908E80AD, 0x78962E01), &createTextEditorValue);
});

} // namespace texteditorbuffer_detail

// --- UTextEditorBuffer

std::string UTextEditorBuffer::getText() const
{
    const FByteBuffer& bytes = getBuffer();
    const char* data = reinterpret_cast<const char*>(bytes.getData());
    if (!data || bytes.getLength() == 0)
        return {};
    const size_t length = bytes.getLength();
    const void* nul = std::memchr(data, 0, length);
    return std::string(data, nul ? size_t(static_cast<const char*>(nul) - data) : length);
}

bool UTextEditorBuffer::setText(const char* text)
{
    m_cursor = 0;
    const size_t length = text ? std::strlen(text) : 0;
    FByteBuffer& bytes = getBuffer();
    if (length == 0)
        return bytes.setSize(0);
    FByteBuffer fresh;
    if (!fresh.setSize(uint32_t(length + 1)) || !fresh.setLength(uint32_t(length + 1)))
        return false;
    std::memcpy(fresh.getData(), text, length + 1);
    bytes.takeOver(fresh);
    return true;
}

void UTextEditorBuffer::showInView()
{
    if (m_view)
        m_view->setText(getText().c_str());
}

void UTextEditorBuffer::takeFromView(bool stripCR)
{
    if (!m_view)
        return;
    m_view->getText(this, stripCR);
    m_cursor = 0;
}

bool UTextEditorBuffer::writeObject(FObjectArchiveBase& archive)
{
    takeFromView(true);
    if (!CmBuffer::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_cursor) || !stream->writeInt32(0) || !stream->writeInt32(0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UTextEditorBuffer::readObject(FObjectArchiveBase& archive)
{
    if (!CmBuffer::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t cursor = 0, unused1 = 0, unused2 = 0;
    if (!stream || !stream->readInt32(cursor) || !stream->readInt32(unused1) || !stream->readInt32(unused2)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    m_cursor = cursor;
    showInView();
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UTextEditorBuffer::storeAttributes(FAttributes& attributes)
{
    takeFromView(true);
    const FByteBuffer& bytes = getBuffer();
    // A copy: the bytes may change or go before the attributes are written.
    (void)attributes.setBinary("Data", bytes.getData(), int32_t(bytes.getLength()));
    (void)attributes.setInt64("Cursor", m_cursor);
    return true;
}

bool UTextEditorBuffer::restoreAttributes(FAttributes& attributes)
{
    const int32_t size = attributes.getBinarySize("Data");
    if (size > 0) {
        FByteBuffer fresh;
        if (!fresh.setSize(uint32_t(size)) || !fresh.setLength(uint32_t(size)) ||
            !attributes.getBinary("Data", fresh.getData(), size))
            return false;
        getBuffer().takeOver(fresh);
    }
    int32_t cursor = 0;
    if (attributes.getInt32("Cursor", cursor))
        m_cursor = cursor;
    return true;
}

// --- UTextEditorValue

UTextEditorValue::UTextEditorValue(UTextEditorBuffer* buffer)
{
    setBuffer(buffer);
}

UTextEditorValue::UTextEditorValue(const UTextEditorValue& other) : UValue(other)
{
    setBuffer(other.m_buffer);
}

UTextEditorValue::~UTextEditorValue()
{
    if (m_buffer)
        m_buffer->releaseReference();
}

void UTextEditorValue::setBuffer(UTextEditorBuffer* buffer)
{
    if (buffer)
        buffer->addReference();
    else
        buffer = new UTextEditorBuffer;
    if (m_buffer)
        m_buffer->releaseReference();
    m_buffer = buffer;
}

void UTextEditorValue::toString(Orvantide::String& text) const
{
    text = m_buffer->getText().c_str();
}

void UTextEditorValue::setString(const char* text)
{
    // The buffer keeps the text also while no editor shows it.
    (void)m_buffer->setText(text);
    if (UTextEditorView* view = m_buffer->getView())
        view->setText(text);
}
