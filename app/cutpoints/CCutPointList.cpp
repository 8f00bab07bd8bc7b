// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutPointList.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdint>

// upper_bound only finds the right place while m_points is ascending, which SetAt can break until
// Sort runs. The full check comes first, so a refused insert leaves the list unchanged.
bool CCutPointList::Insert(int frame)
{
    if (IsFull())
        return false;
    // After every entry <= frame, so a value equal to existing entries goes behind them.
    const auto at = std::upper_bound(m_points.begin(), m_points.end(), frame);
    m_points.insert(at, frame);
    return true;
}

bool CCutPointList::Insert(int frame, int cursorFrame)
{
    // Only -1 stands for the cursor; any other negative value is inserted as given.
    return Insert(frame == -1 ? cursorFrame : frame);
}

std::vector<int> CCutPointList::EqualPartPoints(int parts, int frameCount)
{
    std::vector<int> points;
    if (parts <= 1 || parts > frameCount)
        return points;
    // Example: parts 4, frameCount 10 gives a = 2 and points 1, 3, 5, so the segments are [0,1],
    // [2,3], [4,5] and [6,9]. The last piece keeps the remainder. The parts > frameCount guard
    // keeps a from being 0, which would yield point -1.
    const int a = frameCount / parts;
    points.reserve(static_cast<size_t>(parts - 1));
    for (int k = 1; k < parts; ++k)
        points.push_back(k * a - 1);
    return points;
}

bool CCutPointList::InsertEqualParts(int parts, int frameCount)
{
    const std::vector<int> points = EqualPartPoints(parts, frameCount);
    // The capacity is checked for the whole batch, so the insert is all or nothing. Insert's own
    // full check never refuses inside the loop.
    if (Count() + static_cast<int>(points.size()) > kCapacity)
        return false;
    for (int p : points)
        Insert(p);
    return true;
}

int CCutPointList::InsertValues(const std::vector<int> &values, int cursorFrame)
{
    int refused = 0;
    // Values after the list fills are still tried, and each one is counted as refused.
    for (int v : values) {
        if (!Insert(v, cursorFrame))
            ++refused;
    }
    return refused;
}

int CCutPointList::RemoveAtFrame(int frame)
{
    const auto before = m_points.size();
    // The erase-remove idiom drops every equal entry. It returns 0 when the frame is absent.
    m_points.erase(std::remove(m_points.begin(), m_points.end(), frame), m_points.end());
    return static_cast<int>(before - m_points.size());
}

bool CCutPointList::RemoveAtPosition(int pos)
{
    if (pos < 0 || pos >= Count())
        return false;
    m_points.erase(m_points.begin() + pos);
    return true;
}

bool CCutPointList::SetAt(int pos, int frame)
{
    if (pos < 0 || pos >= Count())
        return false;
    // The frame is not range-checked, and the list may be out of order until Sort.
    m_points[static_cast<size_t>(pos)] = frame;
    return true;
}

void CCutPointList::Sort()
{
    std::stable_sort(m_points.begin(), m_points.end());
}

std::vector<CCutPointList::Range> CCutPointList::Segments(int frameCount) const
{
    std::vector<Range> segments;
    segments.reserve(m_points.size() + 1);
    // Example: points {3, 7} with 10 frames give [0,3], [4,7] and [8,9]. A point at the last frame
    // 9 would leave [10,9] as the final range.
    int start = 0;
    for (int p : m_points) {
        segments.emplace_back(start, p);
        // A point at INT_MAX leaves nothing after it; saturate instead of overflowing.
        start = p == INT_MAX ? INT_MAX : p + 1;
    }
    segments.emplace_back(start, frameCount - 1);
    return segments;
}

std::vector<CCutPointList::Range> CCutPointList::Blocks(int frameCount) const
{
    std::vector<Range> blocks;
    if (m_points.empty()) {
        // Example: points {3, 7} with 10 frames give (0,3), (3,7) and (7,10). Each block starts on
        // a point, while a segment starts one frame after it.
        blocks.emplace_back(0, frameCount);
        return blocks;
    }
    blocks.reserve(m_points.size() + 1);
    blocks.emplace_back(0, m_points.front());
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
        blocks.emplace_back(m_points[i], m_points[i + 1]);
    blocks.emplace_back(m_points.back(), frameCount);
    return blocks;
}

QByteArray CCutPointList::ToFileBytes(const std::vector<int> &points)
{
    QByteArray bytes;
    // Sixteen bytes is the longest line: 2 key bytes, '=', up to 11 characters for a signed 32-bit
    // value, and CR LF.
    bytes.reserve(static_cast<qsizetype>(points.size()) * 16);
    for (int p : points) {
        bytes.append(kFileKey, 2);
        bytes.append('=');
        bytes.append(QByteArray::number(p));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal integer like atoi: leading white space, an optional sign, then digits up to
// the first other character; 0 without digits. Out-of-range values are clamped to 32 bits.
int ParseValue(const char *p, const char *end)
{
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    // kLimit is INT_MAX + 1, so "-2147483648" reaches INT_MIN exactly. Once the value passes
    // kLimit, later digits are skipped, which keeps it far inside 64 bits before the clamp.
    // Example: "  -12x" gives -12.
    constexpr int64_t kLimit = int64_t(INT_MAX) + 1;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (value <= kLimit)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

std::vector<int> CCutPointList::ParseFileBytes(const QByteArray &bytes)
{
    std::vector<int> values;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        const qsizetype lf = bytes.indexOf('\n', lineStart);
        if (lf < 0)
            break; // the last line has no line end: it is not used
        qsizetype lineEnd = lf;
        if (lineEnd > lineStart && data[lineEnd - 1] == '\r')
            --lineEnd; // text mode drops a CR before the LF
        const char *line = data + lineStart;
        const char *end = data + lineEnd;
        const char *eq = std::find(line, end, '=');
        // The '=' must sit right after the two key bytes. eq == end can only pass this test when
        // the line is exactly the key, and then the value is read from the line start.
        if (eq - line == 2 && line[0] == kFileKey[0] && line[1] == kFileKey[1])
            values.push_back(ParseValue(eq == end ? line : eq + 1, end));
        lineStart = lf + 1;
    }
    return values;
}

bool CCutPointList::SaveFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = ToFileBytes(m_points);
    // A short write is caught by the count. close() flushes, so error() is read after close to
    // catch a failed flush.
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

std::vector<int> CCutPointList::LoadFile(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray bytes = file.readAll();
    // An empty but readable file sets ok to true and yields no values. Only a read error gives
    // false.
    const bool readOk = file.error() == QFileDevice::NoError;
    if (ok)
        *ok = readOk;
    return readOk ? ParseFileBytes(bytes) : std::vector<int> {};
}

bool CCutPointList::Assign(const std::vector<int> &points)
{
    // Points are stored as given, with no sorting or order check.
    if (static_cast<int>(points.size()) > kCapacity)
        return false;
    m_points = points;
    return true;
}
