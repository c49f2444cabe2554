#include "ui/text/utextmodel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>

namespace textmodel_detail {

// Lower case of the code page's letters (ASCII, Latin-1 and the few letters at 0x8A to 0x9F).
const std::array<uint8_t, 256>& foldTable()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uint8_t(i);
        for (int c = 'A'; c <= 'Z'; ++c)
            t[size_t(c)] = uint8_t(c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                t[size_t(c)] = uint8_t(c + 32);
        t[0x8A] = 0x9A;
        t[0x8C] = 0x9C;
        t[0x8E] = 0x9E;
        t[0x9F] = 0xFF;
        return t;
    }();
    return table;
}

const std::array<bool, 256>& wordTable()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool latin = c >= 0xC0 && c != 0xD7 && c != 0xF7;
            const bool extra = c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E ||
                               c == 0x9F || c == 0xAA || c == 0xB5 || c == 0xBA;
            t[size_t(c)] = ascii || latin || extra;
        }
        return t;
    }();
    return table;
}

uint8_t fold(char c)
{
    return foldTable()[static_cast<uint8_t>(c)];
}

// Horspool's search over folded bytes, with a plain table (the standard searcher would hash).
class FoldedSearcher {
public:
    explicit FoldedSearcher(std::string_view what) : m_pattern(what.size(), '\0')
    {
        const auto& table = foldTable();
        for (size_t i = 0; i < what.size(); ++i)
            m_pattern[i] = char(table[static_cast<uint8_t>(what[i])]);
        m_skip.fill(what.size());
        for (size_t i = 0; i + 1 < what.size(); ++i)
            m_skip[static_cast<uint8_t>(m_pattern[i])] = what.size() - 1 - i;
    }
    template <class It>
    std::pair<It, It> operator()(It first, It last) const
    {
        const auto& table = foldTable();
        const size_t m = m_pattern.size();
        const uint8_t tail = static_cast<uint8_t>(m_pattern[m - 1]);
        for (It at = first; size_t(last - at) >= m;) {
            const uint8_t c = table[static_cast<uint8_t>(at[std::ptrdiff_t(m - 1)])];
            if (c == tail) {
                size_t i = 0;
                while (i + 1 < m && table[static_cast<uint8_t>(at[std::ptrdiff_t(i)])] == static_cast<uint8_t>(m_pattern[i]))
                    ++i;
                if (i + 1 >= m)
                    return {at, at + std::ptrdiff_t(m)};
            }
            at += std::ptrdiff_t(m_skip[c]);
        }
        return {last, last};
    }

private:
    std::string m_pattern;
    std::array<size_t, 256> m_skip{};
};

int32_t clampTo(int32_t value, int32_t high)
{
    return std::clamp(value, 0, std::max(0, high));
}

} // namespace textmodel_detail

UTextModel::UTextModel()
{
    m_lineStarts.push_back(0);
}

// --- the gap buffer

void UTextModel::moveGap(size_t to)
{
    if (to < m_gapStart) {
        const size_t n = m_gapStart - to;
        std::memmove(m_buffer.data() + m_gapEnd - n, m_buffer.data() + to, n);   // n > 0: a buffer exists
        m_gapStart -= n;
        m_gapEnd -= n;
    } else if (to > m_gapStart) {
        const size_t n = to - m_gapStart;
        std::memmove(m_buffer.data() + m_gapStart, m_buffer.data() + m_gapEnd, n);
        m_gapStart += n;
        m_gapEnd += n;
    }
}

void UTextModel::ensureGap(size_t needed)
{
    if (gapLength() >= needed)
        return;
    const size_t used = m_buffer.size() - gapLength();
    const size_t tail = m_buffer.size() - m_gapEnd;
    // Room for the insertion and a quarter more, so that typing seldom moves the tail.
    const size_t size = used + needed + std::max<size_t>(4096, (used + needed) / 4);
    std::vector<char> grown(size);
    if (m_gapStart > 0)
        std::memcpy(grown.data(), m_buffer.data(), m_gapStart);
    if (tail > 0)
        std::memcpy(grown.data() + size - tail, m_buffer.data() + m_gapEnd, tail);
    m_buffer.swap(grown);
    m_gapEnd = size - tail;
}

char UTextModel::at(int32_t index) const
{
    if (index < 0 || index >= length())
        return 0;
    const size_t i = size_t(index);
    return i < m_gapStart ? m_buffer[i] : m_buffer[i + gapLength()];
}

std::string UTextModel::textRange(int32_t from, int32_t to) const
{
    from = textmodel_detail::clampTo(from, length());
    to = textmodel_detail::clampTo(to, length());
    if (to <= from)
        return {};
    std::string out;
    out.reserve(size_t(to - from));
    const size_t a = size_t(from), b = size_t(to);
    if (a < m_gapStart)
        out.append(m_buffer.data() + a, std::min(b, m_gapStart) - a);
    if (b > m_gapStart) {
        const size_t s = std::max(a, m_gapStart);
        out.append(m_buffer.data() + s + gapLength(), b - s);
    }
    return out;
}

std::string UTextModel::text() const
{
    return textRange(0, length());
}

std::string_view UTextModel::contiguous()
{
    moveGap(m_buffer.size() - gapLength());
    return {m_buffer.data(), size_t(length())};
}

std::string UTextModel::normaliseLineEnds(std::string_view text)
{
    if (text.find('\r') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

void UTextModel::setText(std::string_view text)
{
    const int32_t before = length();
    std::string clean = normaliseLineEnds(text);
    m_buffer.assign(clean.begin(), clean.end());
    m_gapStart = m_gapEnd = m_buffer.size();
    m_caret = m_anchor = 0;
    m_undo.clear();
    m_redo.clear();
    m_typingRun = false;
    rebuildLineIndex();
    ++m_revision;
    if (m_editHook)
        m_editHook(0, before, length());
}

void UTextModel::rebuildLineIndex()
{
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    const std::string_view all = contiguous();
    const char* base = all.data();
    const char* p = base;
    const char* end = base + all.size();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        if (!lf)
            break;
        p = static_cast<const char*>(lf) + 1;
        m_lineStarts.push_back(int32_t(p - base));
    }
}

// --- lines

int32_t UTextModel::lineFromChar(int32_t position) const
{
    position = textmodel_detail::clampTo(position, length());
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    return int32_t(it - m_lineStarts.begin()) - 1;
}

int32_t UTextModel::lineStart(int32_t line) const
{
    if (line < 0)
        return 0;
    if (line >= lineCount())
        return length();
    return m_lineStarts[size_t(line)];
}

int32_t UTextModel::lineEnd(int32_t line) const
{
    if (line + 1 >= lineCount())
        return length();
    return std::max(0, m_lineStarts[size_t(std::max(0, line) + 1)] - 1);
}

// --- editing

void UTextModel::select(int32_t anchor, int32_t caret)
{
    m_anchor = textmodel_detail::clampTo(anchor, length());
    m_caret = textmodel_detail::clampTo(caret, length());
    m_typingRun = false;
}

void UTextModel::apply(int32_t position, int32_t removeCount, std::string_view insert)
{
    const size_t pos = size_t(position);
    const size_t removed = size_t(removeCount);
    moveGap(pos);
    m_gapEnd += removed;   // the removed bytes join the gap
    ensureGap(insert.size());
    if (!insert.empty())
        std::memcpy(m_buffer.data() + m_gapStart, insert.data(), insert.size());
    m_gapStart += insert.size();

    // Line starts after the edit: those inside the removed range go, the rest move, the
    // insertion's own line feeds add theirs.
    const int32_t delta = int32_t(insert.size()) - removeCount;
    auto first = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    auto last = std::upper_bound(first, m_lineStarts.end(), position + removeCount);
    for (auto it = last; it != m_lineStarts.end(); ++it)
        *it += delta;
    std::vector<int32_t> added;
    for (const char* p = insert.data(), *end = insert.data() + insert.size(); p < end;) {
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        if (!lf)
            break;
        p = static_cast<const char*>(lf) + 1;
        added.push_back(position + int32_t(p - insert.data()));
    }
    if (size_t(last - first) == added.size()) {
        std::copy(added.begin(), added.end(), first);
    } else {
        const auto at = m_lineStarts.erase(first, last);
        m_lineStarts.insert(at, added.begin(), added.end());
    }
    ++m_revision;
    if (m_editHook)
        m_editHook(position, removeCount, int32_t(insert.size()));
}

void UTextModel::record(Step step, bool typing)
{
    m_redo.clear();
    if (typing && m_typingRun && !m_undo.empty()) {
        Step& last = m_undo.back();
        if (step.removed.empty() && step.position == last.position + int32_t(last.inserted.size())) {
            last.inserted += step.inserted;
            last.caretAfter = step.caretAfter;
            last.anchorAfter = step.anchorAfter;
            return;
        }
    }
    m_undo.push_back(std::move(step));
    if (int32_t(m_undo.size()) > kUndoLimit)
        m_undo.pop_front();
}

bool UTextModel::replaceSelection(std::string_view text, bool typing)
{
    const std::string clean = normaliseLineEnds(text);
    const int32_t from = selectionStart();
    const int32_t to = selectionEnd();
    if (clean.empty() && from == to)
        return false;
    Step step;
    step.position = from;
    step.removed = textRange(from, to);
    step.inserted = clean;
    step.caretBefore = m_caret;
    step.anchorBefore = m_anchor;
    const bool joins = typing && m_typingRun && from == to;
    apply(from, to - from, clean);
    m_caret = m_anchor = from + int32_t(clean.size());
    step.caretAfter = step.anchorAfter = m_caret;
    m_typingRun = joins;
    record(std::move(step), typing);
    m_typingRun = typing;
    return true;
}

bool UTextModel::deleteBackward()
{
    if (!hasSelection()) {
        if (m_caret == 0)
            return false;
        m_anchor = m_caret - 1;
    }
    m_typingRun = false;
    return replaceSelection({}, false);
}

bool UTextModel::deleteForward()
{
    if (!hasSelection()) {
        if (m_caret >= length())
            return false;
        m_anchor = m_caret + 1;
    }
    m_typingRun = false;
    return replaceSelection({}, false);
}

bool UTextModel::undo()
{
    m_typingRun = false;
    if (m_undo.empty())
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    apply(step.position, int32_t(step.inserted.size()), step.removed);
    m_caret = step.caretBefore;
    m_anchor = step.anchorBefore;
    m_typingRun = false;
    m_redo.push_back(std::move(step));
    return true;
}

bool UTextModel::redo()
{
    m_typingRun = false;
    if (m_redo.empty())
        return false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    apply(step.position, int32_t(step.removed.size()), step.inserted);
    m_caret = step.caretAfter;
    m_anchor = step.anchorAfter;
    m_typingRun = false;
    m_undo.push_back(std::move(step));
    return true;
}

// --- words

bool UTextModel::isWordCharacter(char c)
{
    return textmodel_detail::wordTable()[static_cast<uint8_t>(c)];
}

int32_t UTextModel::wordLeft(int32_t from) const
{
    int32_t i = textmodel_detail::clampTo(from, length());
    while (i > 0 && !isWordCharacter(at(i - 1)))
        --i;
    while (i > 0 && isWordCharacter(at(i - 1)))
        --i;
    return i;
}

int32_t UTextModel::wordRight(int32_t from) const
{
    const int32_t n = length();
    int32_t i = textmodel_detail::clampTo(from, n);
    while (i < n && isWordCharacter(at(i)))
        ++i;
    while (i < n && !isWordCharacter(at(i)) && at(i) != '\n')
        ++i;
    // A line end is a stop of its own.
    if (i == from && i < n)
        ++i;
    return i;
}

void UTextModel::wordAround(int32_t position, int32_t& start, int32_t& end) const
{
    const int32_t n = length();
    position = textmodel_detail::clampTo(position, n);
    if (position == n || at(position) == '\n') {
        if (position > 0 && at(position - 1) != '\n')
            --position;
        else {
            start = end = position;
            return;
        }
    }
    const bool word = isWordCharacter(at(position));
    start = end = position;
    while (start > 0 && at(start - 1) != '\n' && isWordCharacter(at(start - 1)) == word)
        --start;
    while (end < n && at(end) != '\n' && isWordCharacter(at(end)) == word)
        ++end;
}

// --- search

bool UTextModel::matchesAt(std::string_view text, size_t at, std::string_view what, int32_t flags) const
{
    if (!(flags & kWholeWord))
        return true;
    if (at > 0 && isWordCharacter(text[at - 1]) && isWordCharacter(what.front()))
        return false;
    const size_t end = at + what.size();
    return !(end < text.size() && isWordCharacter(text[end]) && isWordCharacter(what.back()));
}

int32_t UTextModel::find(std::string_view what, int32_t from, int32_t to, int32_t flags, bool down)
{
    if (what.empty())
        return -1;
    const std::string_view all = contiguous();
    const int32_t n = length();
    from = textmodel_detail::clampTo(from, n);
    to = to < 0 ? n : textmodel_detail::clampTo(to, n);
    if (to - from < int32_t(what.size()))
        return -1;
    const auto first = all.begin() + from;
    const auto last = all.begin() + to;
    int32_t found = -1;
    const auto scan = [&](auto searcher) {
        auto it = first;
        while (it != last) {
            const auto hit = searcher(it, last).first;
            if (hit == last)
                break;
            const size_t at = size_t(hit - all.begin());
            if (matchesAt(all, at, what, flags)) {
                found = int32_t(at);
                if (down)
                    return;
            }
            it = hit + 1;
        }
    };
    if (flags & kMatchCase)
        scan(std::boyer_moore_horspool_searcher(what.begin(), what.end()));
    else
        scan(textmodel_detail::FoldedSearcher(what));
    return found;
}
