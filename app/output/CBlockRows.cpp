// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBlockRows.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <algorithm>
#include <climits>

CBlockRows::CBlockRows(const CMp3File *file) : m_file(file)
{
    const int count = file ? file->Count() : 0;
    // The table has one entry more than the file has frames, with entry 0 at 0, and a negative
    // frame length counts as 0; for lengths 417 and 418 it reads 0, 417, 835, so Bytes(0, 1) is
    // 835 - 0.
    m_prefix.resize(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        m_prefix[size_t(i) + 1] = m_prefix[size_t(i)] + std::max(0, file->Frame(i)->Length(true));
}

int64_t CBlockRows::Bytes(int a, int b) const
{
    const int count = int(m_prefix.size()) - 1;
    const int from = std::clamp(a, 0, count);
    // An end of INT_MAX is taken as it is, because b + 1 would overflow, and the clamp then turns
    // it into "up to the last frame"; every other b becomes the end just past it.
    const int to = std::clamp(b == INT_MAX ? b : b + 1, 0, count);
    return to > from ? m_prefix[size_t(to)] - m_prefix[size_t(from)] : 0;
}

int64_t CBlockRows::Seconds(int a, int b) const
{
    const int rate = m_file ? m_file->SampleRate() : 0;
    // A reversed range, or a file with no rate, counts as 0 seconds, which also keeps the division
    // from being by zero.
    if (rate <= 0 || b < a)
        return 0;
    const int after = b == INT_MAX ? b : b + 1;
    return (m_file->SamplesBefore(after) - m_file->SamplesBefore(a)) / rate;
}

int64_t CBlockRows::SecondsBefore(int n) const
{
    const int rate = m_file ? m_file->SampleRate() : 0;
    return rate > 0 ? m_file->SamplesBefore(n) / rate : 0;
}

QStringList CBlockRows::Row(int k, int first, int end) const
{
    return {QString::number(k), TimeText(SecondsBefore(first)), TimeText(SecondsBefore(end)),
            TimeText(Seconds(first, end - 1)), SizeText(Bytes(first, end))};
}

QStringList CBlockRows::Headers()
{
    return {QStringLiteral("序号"), QStringLiteral("开始"), QStringLiteral("停止"),
            QStringLiteral("时长"), QStringLiteral("大小")};
}

QString CBlockRows::TimeText(int64_t seconds)
{
    // The fields are not zero-padded, so 3725 seconds reads "1:2:5".
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}

QString CBlockRows::SizeText(int64_t bytes)
{
    // Exactly 1024 bytes still reads "1024 字节", and 1536 bytes truncates to "1 KB".
    if (bytes > 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}
