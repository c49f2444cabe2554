#include "project/audio/alsamplerateconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/object/cmclassinfo.h"

// Converters are made by their owners, never by name.
CM_CLASS_WITHOUT_RECORD(ALSampleRateConverter)

namespace {

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 1000; ++k) {
        const double t = (x / 2.0) / k;
        term *= t * t;
        sum += term;
        if (term < 1e-21 * sum)
            break;
    }
    return sum;
}

bool converterRateValid(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

// Four partial sums: the compiler may not reorder a float reduction itself.
float dot(const float* a, const float* b, int32_t n)
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

ALSampleRateConverter::ALSampleRateConverter(int32_t channels, double sourceRate, double targetRate,
                                             int32_t quality)
    : m_sourceRate(sourceRate), m_targetRate(targetRate)
{
    m_quality = -1; // so that setQuality sees a change
    setChannelCount(channels);
    setQuality(quality);
    updateRatio();
    reset();
}

void ALSampleRateConverter::setChannelCount(int32_t channels)
{
    if (channels < 1 || channels > kMaxChannels)
        channels = 0;
    if (channels == m_channels)
        return;
    m_channels = channels;
    allocateHistory();
    reset();
}

void ALSampleRateConverter::setRates(double sourceRate, double targetRate)
{
    if (sourceRate == m_sourceRate && targetRate == m_targetRate)
        return;
    m_sourceRate = sourceRate;
    m_targetRate = targetRate;
    updateRatio();
}

void ALSampleRateConverter::updateRatio()
{
    double ratio = 0.0;
    if (converterRateValid(m_sourceRate) && converterRateValid(m_targetRate)) {
        ratio = m_sourceRate / m_targetRate;
        if (!(ratio >= 0.01 && ratio <= 100.0))
            ratio = 0.0;
    }
    m_ratio = ratio;
    if (m_ratio != 0.0 && m_quality > 0 && m_ratio != m_designedRatio) {
        if (!designFilter(m_ratio > 1.0 ? 0.5 / m_ratio : 0.5))
            m_ratio = 0.0;
    }
}

void ALSampleRateConverter::setQuality(int32_t quality)
{
    quality = quality > 0 ? 3 : 0;
    if (quality == m_quality)
        return;
    m_quality = quality;
    m_taps = quality > 0 ? 16 << (quality - 1) : 16;
    m_designedRatio = 0.0;
    m_table.clear();
    m_diff.clear();
    allocateHistory();
    updateRatio();
    reset();
}

void ALSampleRateConverter::allocateHistory()
{
    m_history.assign(static_cast<size_t>(m_channels), {});
    for (auto& channel : m_history)
        channel.reserve(static_cast<size_t>(kInitialCapacity + 2 * m_taps + 1));
    m_coef.assign(static_cast<size_t>(2 * m_taps), 0.0f);
    m_last.assign(static_cast<size_t>(m_channels), 0.0f);
}

void ALSampleRateConverter::reset()
{
    for (auto& channel : m_history)
        channel.clear();
    m_historyFrames = 0;
    std::fill(m_last.begin(), m_last.end(), 0.0f);
    m_position = m_ratio < 1.0 ? 0.0 : 1.0;
    m_centre = 0;
    m_time = 0.0;
    m_firstBlock = true;
    m_endPadded = false;
    m_inputTotal = 0;
    m_outputTotal = 0;
}

bool ALSampleRateConverter::designFilter(double cutoff)
{
    const int32_t taps = m_taps;
    const int64_t n = int64_t(taps) * kTablePoints;
    std::vector<double> table(static_cast<size_t>(n + 1));
    table[0] = 1.0;
    for (int64_t i = 1; i <= n; ++i) {
        const double g = 2.0 * M_PI * cutoff * double(i) / kTablePoints;
        table[size_t(i)] = std::sin(g) / g;
    }
    const double i0beta = besselI0(m_beta);
    for (int64_t i = 1; i <= n; ++i) {
        const double x = double(i) / double(n);
        table[size_t(i)] *= besselI0(m_beta * std::sqrt(1.0 - x * x)) / i0beta;
    }
    double dc = table[0];
    for (int64_t k = 1; kTablePoints * k <= n; ++k)
        dc += 2.0 * table[size_t(kTablePoints * k)];
    for (auto& v : table)
        v /= dc;
    // Transposed so that one output's coefficients lie side by side.
    m_table.assign(size_t(kTablePoints + 1) * size_t(taps), 0.0f);
    m_diff.assign(m_table.size(), 0.0f);
    for (int32_t row = 0; row <= kTablePoints; ++row) {
        for (int32_t j = 0; j < taps; ++j) {
            const int64_t i = row + int64_t(kTablePoints) * j;
            if (i > n)
                continue;
            const double next = i < n ? table[size_t(i + 1)] : 0.0;
            m_table[size_t(row) * size_t(taps) + size_t(j)] = float(table[size_t(i)]);
            m_diff[size_t(row) * size_t(taps) + size_t(j)] = float(next - table[size_t(i)]);
        }
    }
    m_designedRatio = m_ratio;
    return true;
}

int64_t ALSampleRateConverter::outputBound(int64_t frames, double fromRate, double toRate, int32_t quality)
{
    if (!converterRateValid(fromRate) || !converterRateValid(toRate) || frames < 0)
        return 0;
    const double r = toRate / fromRate;
    const double bound = quality > 0 ? r * double(frames + 64) + 20.0 : r * double(frames + 10);
    return bound >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(bound);
}

int32_t ALSampleRateConverter::processFloat(const float* in, float* out, int32_t frames, int32_t channels,
                                            bool atEnd, int32_t capacity)
{
    return process(in, out, frames, channels, atEnd, capacity, Sample::Float);
}

int32_t ALSampleRateConverter::process16(const int16_t* in, int16_t* out, int32_t frames, int32_t channels,
                                         bool atEnd, int32_t capacity)
{
    if (m_quality == 0 && channels > 2)
        return 0;
    return process(in, out, frames, channels, atEnd, capacity, Sample::Int16);
}

int32_t ALSampleRateConverter::process8(const uint8_t* in, uint8_t* out, int32_t frames, int32_t channels,
                                        int32_t capacity)
{
    if (channels > 2)
        return 0;
    return process(in, out, frames, channels, false, capacity, Sample::UInt8);
}

int32_t ALSampleRateConverter::process(const void* in, void* out, int32_t frames, int32_t channels,
                                       bool atEnd, int32_t capacity, Sample kind)
{
    if (channels != m_channels)
        setChannelCount(channels);
    if (m_ratio == 0.0 || m_channels < 1 || frames < 0 || capacity < 0 || (frames > 0 && in == nullptr) ||
        (capacity > 0 && out == nullptr))
        return 0;
    // 8-bit data always take the linear path.
    const bool sinc = m_quality > 0 && kind != Sample::UInt8;
    if (sinc && m_table.empty())
        return 0;
    if (sinc && m_endPadded && frames > 0)
        reset(); // new data after an end starts a new signal
    append(in, frames, kind);
    if (!sinc)
        return runLinear(out, capacity, kind);
    if (atEnd && !m_endPadded)
        appendEndPadding();
    return runSinc(out, capacity, kind);
}

void ALSampleRateConverter::append(const void* in, int32_t frames, Sample kind)
{
    if (frames <= 0)
        return;
    const bool sinc = m_quality > 0 && kind != Sample::UInt8;
    const int32_t pad = (sinc && m_firstBlock) ? m_taps : 0;
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        auto& h = m_history[size_t(ch)];
        const size_t start = h.size();
        h.resize(start + size_t(pad) + size_t(frames));
        float* dst = h.data() + start + pad;
        const int32_t stride = m_channels;
        switch (kind) {
        case Sample::Float: {
            const auto* src = static_cast<const float*>(in) + ch;
            for (int32_t i = 0; i < frames; ++i)
                dst[i] = src[size_t(i) * size_t(stride)];
            break;
        }
        case Sample::Int16: {
            const auto* src = static_cast<const int16_t*>(in) + ch;
            for (int32_t i = 0; i < frames; ++i)
                dst[i] = float(src[size_t(i) * size_t(stride)]);
            break;
        }
        case Sample::UInt8: {
            const auto* src = static_cast<const uint8_t*>(in) + ch;
            for (int32_t i = 0; i < frames; ++i)
                dst[i] = float(src[size_t(i) * size_t(stride)]);
            break;
        }
        }
        // The first sinc output is centred on the first sample: L copies of it stand to its left.
        std::fill(h.data() + start, dst, dst[0]);
        m_last[size_t(ch)] = dst[frames - 1];
    }
    if (pad > 0)
        m_centre = pad;
    m_firstBlock = false;
    m_historyFrames += pad + frames;
    m_inputTotal += frames;
}

void ALSampleRateConverter::appendEndPadding()
{
    m_endPadded = true;
    if (m_firstBlock)
        return; // nothing ever came: nothing to flush
    // The last real sample carries on, so that where the signal was cut into blocks never matters.
    for (int32_t ch = 0; ch < m_channels; ++ch)
        m_history[size_t(ch)].insert(m_history[size_t(ch)].end(), size_t(m_taps), m_last[size_t(ch)]);
    m_historyFrames += m_taps;
}

void ALSampleRateConverter::store(void* out, int64_t index, float value, Sample kind, bool sinc)
{
    switch (kind) {
    case Sample::Float:
        static_cast<float*>(out)[index] = value;
        break;
    case Sample::Int16: {
        float v = sinc ? std::round(value) : std::trunc(value);
        if (!(v >= -32768.0f))
            v = v != v ? 0.0f : -32768.0f;
        else if (v > 32767.0f)
            v = 32767.0f;
        static_cast<int16_t*>(out)[index] = static_cast<int16_t>(v);
        break;
    }
    case Sample::UInt8: {
        float v = std::nearbyint(value);
        v = v != v ? 128.0f : std::clamp(v, 0.0f, 255.0f);
        static_cast<uint8_t*>(out)[index] = static_cast<uint8_t>(v);
        break;
    }
    }
}

int32_t ALSampleRateConverter::runLinear(void* out, int32_t capacity, Sample kind)
{
    int32_t produced = 0;
    const int64_t frames = m_historyFrames;
    double pos = m_position;
    while (produced < capacity) {
        const auto i = static_cast<int64_t>(std::floor(pos));
        const double f = pos - double(i);
        if (!(i + 1 < frames || (f == 0.0 && i < frames)))
            break;
        for (int32_t ch = 0; ch < m_channels; ++ch) {
            const float* h = m_history[size_t(ch)].data();
            const float value = f == 0.0 ? h[i] : float((1.0 - f) * h[i] + f * h[i + 1]);
            store(out, int64_t(produced) * m_channels + ch, value, kind, false);
        }
        ++produced;
        pos += m_ratio;
    }
    m_position = pos;
    dropConsumed(static_cast<int64_t>(std::floor(pos)));
    m_outputTotal += produced;
    return produced;
}

bool ALSampleRateConverter::hasPending() const
{
    if (m_ratio == 0.0 || m_channels < 1)
        return false;
    if (m_quality == 0 || m_table.empty()) {
        const auto i = static_cast<int64_t>(std::floor(m_position));
        return i + 1 < m_historyFrames || (m_position == double(i) && i < m_historyFrames);
    }
    if (m_endPadded &&
        m_outputTotal >= static_cast<int64_t>(m_targetRate / m_sourceRate * double(m_inputTotal)))
        return false;
    int64_t centre = m_centre;
    if (m_time >= kTablePoints)
        centre += static_cast<int64_t>(m_time / kTablePoints);
    return centre + m_taps < m_historyFrames;
}

int32_t ALSampleRateConverter::runSinc(void* out, int32_t capacity, Sample kind)
{
    const int32_t taps = m_taps;
    const double step = double(kTablePoints) * m_ratio;
    int64_t allowance = INT64_MAX;
    if (m_endPadded)
        allowance = std::max<int64_t>(
            0, static_cast<int64_t>(m_targetRate / m_sourceRate * double(m_inputTotal)) - m_outputTotal);
    const int64_t limit = std::min<int64_t>(capacity, allowance);
    int32_t produced = 0;
    int64_t centre = m_centre;
    double time = m_time;
    float* coef = m_coef.data();
    while (produced < limit) {
        while (time >= kTablePoints) {
            time -= kTablePoints;
            ++centre;
        }
        if (centre + taps >= m_historyFrames)
            break;
        const auto n = static_cast<int32_t>(time);
        const auto f = static_cast<float>(time - n);
        const double u = kTablePoints - time;
        const auto n2 = static_cast<int32_t>(u);
        const auto f2 = static_cast<float>(u - n2);
        const float* t1 = m_table.data() + size_t(n) * size_t(taps);
        const float* d1 = m_diff.data() + size_t(n) * size_t(taps);
        const float* t2 = m_table.data() + size_t(n2) * size_t(taps);
        const float* d2 = m_diff.data() + size_t(n2) * size_t(taps);
        // coef[k] weighs history sample centre - L + 1 + k.
        for (int32_t j = 0; j < taps; ++j)
            coef[taps - 1 - j] = t1[j] + f * d1[j];
        for (int32_t j = 0; j < taps; ++j)
            coef[taps + j] = t2[j] + f2 * d2[j];
        for (int32_t ch = 0; ch < m_channels; ++ch) {
            const float* x = m_history[size_t(ch)].data() + (centre - taps + 1);
            store(out, int64_t(produced) * m_channels + ch, dot(coef, x, 2 * taps), kind, true);
        }
        ++produced;
        time += step;
    }
    m_time = time;
    m_centre = centre;
    dropConsumed(centre - taps + 1);
    m_outputTotal += produced;
    return produced;
}

void ALSampleRateConverter::dropConsumed(int64_t keepFrom)
{
    const int64_t drop = std::clamp<int64_t>(keepFrom, 0, m_historyFrames);
    if (drop == 0)
        return;
    for (auto& h : m_history)
        h.erase(h.begin(), h.begin() + drop);
    m_historyFrames -= drop;
    m_centre -= drop;
    m_position -= double(drop);
}
