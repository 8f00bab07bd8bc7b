#include "CBlockRows.h"

#include "CMp3File.h"
#include "CMp3Frame.h"

#include <algorithm>

CBlockRows::CBlockRows(CMp3File *file)
{
    const int count = file ? file->Count() : 0;
    m_prefix.resize(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        m_prefix[size_t(i) + 1] = m_prefix[size_t(i)] + std::max(0, file->Frame(i)->Length(true));
    if (count > 0)
        m_bitrate = file->Frame(0)->Bitrate();
}

int64_t CBlockRows::Bytes(int a, int b) const
{
    const int count = int(m_prefix.size()) - 1;
    const int from = std::clamp(a, 0, count);
    const int to = std::clamp(b + 1, 0, count);
    return to > from ? m_prefix[size_t(to)] - m_prefix[size_t(from)] : 0;
}

int64_t CBlockRows::Seconds(int a, int b) const
{
    return m_bitrate > 0 ? Bytes(a, b) * 8 / m_bitrate : 0;
}

QStringList CBlockRows::Row(int k, int first, int end) const
{
    return {QString::number(k), TimeText(Seconds(0, first)), TimeText(Seconds(0, end)),
            TimeText(Seconds(first, end)), SizeText(Bytes(first, end))};
}

QStringList CBlockRows::Headers()
{
    return {QStringLiteral("No."), QStringLiteral("开始"), QStringLiteral("停止"),
            QStringLiteral("时长"), QStringLiteral("大小")};
}

QString CBlockRows::TimeText(int64_t seconds)
{
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}

QString CBlockRows::SizeText(int64_t bytes)
{
    if (bytes > 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}
