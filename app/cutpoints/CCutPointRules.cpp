// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutPointRules.h"

#include <algorithm>

// Negative inputs are clamped to 0. With the default object, Lowest() is 1 and Highest() is -2, so
// nothing passes. Example: first 1 and end 100 allow points 2 to 98.
CCutPointRules::CCutPointRules(int firstAudio, int audioEnd)
    : m_first(std::max(firstAudio, 0)), m_end(std::max(audioEnd, 0))
{
}

CCutPointRules::Verdict CCutPointRules::Check(const std::vector<int> &points, int frame) const
{
    // A point is the last frame of its segment and the first frame of the next block: the
    // first segment [0, p] and block [0, p) need an audio frame before p, the last segment
    // [p + 1, N - 1] one after it.
    if (frame < Lowest())
        return Verdict::TooEarly;
    if (frame > Highest())
        return Verdict::TooLate;
    // binary_search needs `points` ascending, and it reports only an exactly equal entry.
    if (std::binary_search(points.begin(), points.end(), frame))
        return Verdict::Duplicate;
    return Verdict::Allowed;
}

CCutPointRules::Verdict CCutPointRules::FindFault(const std::vector<int> &points, int *frame) const
{
    for (size_t i = 0; i < points.size(); ++i) {
        const int p = points[i];
        Verdict verdict = Verdict::Allowed;
        if (p < Lowest())
            verdict = Verdict::TooEarly;
        else if (p > Highest())
            verdict = Verdict::TooLate;
        else if (i > 0 && points[i - 1] >= p)
            verdict = Verdict::Duplicate;
        if (verdict != Verdict::Allowed) {
            if (frame)
                *frame = p;
            return verdict;
        }
    }
    if (frame)
        *frame = -1;
    return Verdict::Allowed;
}

std::vector<int> CCutPointRules::Merge(std::vector<int> points, const std::vector<int> &values,
                                       int *dropped) const
{
    int left = 0;
    for (int value : values) {
        if (Check(points, value) != Verdict::Allowed) {
            ++left;
            continue;
        }
        // upper_bound keeps `points` ascending for the next Check's binary_search. A value
        // repeated in `values` is therefore dropped the second time as Duplicate.
        points.insert(std::upper_bound(points.begin(), points.end(), value), value);
    }
    if (dropped)
        *dropped = left;
    return points;
}

QString CCutPointRules::Message(Verdict verdict, int frame)
{
    switch (verdict) {
    case Verdict::Duplicate:
        return QStringLiteral("未添加分割点：帧 %1 已有分割点，两个分割点之间会没有音频帧")
            .arg(frame);
    case Verdict::TooEarly:
        return QStringLiteral("未添加分割点：帧 %1 在文件开头，第一段会没有音频帧").arg(frame);
    case Verdict::TooLate:
        return QStringLiteral("未添加分割点：帧 %1 在文件末尾或之后，最后一段会没有音频帧")
            .arg(frame);
    case Verdict::Allowed:
        break;
    }
    return QString();
}

QString CCutPointRules::DroppedMessage(int dropped)
{
    // Zero or negative counts give an empty text, so the caller has nothing to show.
    if (dropped <= 0)
        return QString();
    return QStringLiteral("已舍去 %1 个分割点：它们与其他分割点重合，或在文件开头、末尾，"
                          "会产生没有音频帧的片段")
        .arg(dropped);
}
