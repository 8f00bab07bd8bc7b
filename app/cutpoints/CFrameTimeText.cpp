#include "CFrameTimeText.h"

#include "CMp3File.h"

#include <string>

namespace {

QString Format(int64_t seconds, int n)
{
    return QStringLiteral("%1:%2:%3(fr=%4)")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60)
        .arg(seconds % 60)
        .arg(n);
}

} // namespace

QString CFrameTimeText::Start(CMp3File *file, int n)
{
    if (!file)
        return QString();
    std::string text;
    file->FormatFrameTime(n, text);
    return QString::fromStdString(text);
}

QString CFrameTimeText::End(CMp3File *file, int n)
{
    const int rate = file ? file->SampleRate() : 0;
    if (!file || file->Count() == 0 || rate <= 0)
        return QString();
    // Computed as n + 1 frames in 64 bits, so the largest frame number cannot overflow.
    const int64_t samples = file->SamplesBefore(n) + file->SamplesBefore(1);
    return Format(samples / rate, n);
}

int64_t CFrameTimeText::Seconds(CMp3File *file, int first, int last)
{
    const int rate = file ? file->SampleRate() : 0;
    if (!file || file->Count() == 0 || rate <= 0)
        return 0;
    const int64_t samples = file->SamplesBefore(last) + file->SamplesBefore(1)
        - file->SamplesBefore(first);
    return samples / rate;
}
