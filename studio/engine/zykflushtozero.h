#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Flush-to-zero and denormals-are-zero for the engine's threads while the guard lives: denormal
// samples would otherwise slow the block loops by orders of magnitude. Restores the thread's former
// mode, so a thread the engine only borrows (the driver's, a test's) is left as it was.
class ZykFlushToZero {
public:
#if defined(__SSE__) || defined(__x86_64__)
    ZykFlushToZero() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | 0x8040u); }
    ~ZykFlushToZero() { _mm_setcsr(m_saved); }

private:
    unsigned int m_saved;
#else
    ZykFlushToZero() = default;
#endif
public:
    ZykFlushToZero(const ZykFlushToZero&) = delete;
    ZykFlushToZero& operator=(const ZykFlushToZero&) = delete;
};
