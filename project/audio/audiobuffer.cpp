#include "project/audio/audiobuffer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(AudioBuffer)

uint8_t* AudioBuffer::allocateBlock(uint64_t bytes)
{
    if (bytes == 0 || bytes > (uint64_t(1) << 40))
        return nullptr;
    return static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(bytes)));
}

void AudioBuffer::freeBlock(uint8_t* data)
{
    std::free(data);
}

AudioBuffer::AudioBuffer(uint64_t bytes)
{
    if (bytes > 0) {
        m_data = allocateBlock(bytes);
        m_capacity = m_data ? bytes : 0;
    }
}

AudioBuffer::AudioBuffer(const AudioBuffer& other) : CmObject(other)
{
    if (other.m_capacity > 0 && (m_data = allocateBlock(other.m_capacity)) != nullptr) {
        std::memcpy(m_data, other.m_data, static_cast<size_t>(other.m_capacity));
        m_capacity = other.m_capacity;
    }
}

AudioBuffer::~AudioBuffer()
{
    free();
}

bool AudioBuffer::reserve(uint64_t bytes)
{
    if (m_capacity >= bytes)
        return true;
    free();
    m_data = allocateBlock(bytes);
    m_capacity = m_data ? bytes : 0;
    return m_data != nullptr;
}

void AudioBuffer::adopt(AudioBuffer& other)
{
    if (&other == this)
        return;
    free();
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    other.m_data = nullptr;
    other.m_capacity = 0;
}

uint8_t* AudioBuffer::detach(uint64_t& capacity)
{
    uint8_t* data = m_data;
    capacity = m_capacity;
    m_data = nullptr;
    m_capacity = 0;
    return data;
}

void AudioBuffer::attach(uint8_t* data, uint64_t capacity)
{
    free();
    m_data = data;
    m_capacity = data ? capacity : 0;
}

void AudioBuffer::free()
{
    freeBlock(m_data);
    m_data = nullptr;
    m_capacity = 0;
}
