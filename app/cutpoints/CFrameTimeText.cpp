// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFrameTimeText.h"

#include "CLabelFile.h"
#include "CMp3File.h"

#include <QStringList>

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

// A null file gives an empty text. Otherwise the std::string from FormatFrameTime is read as
// UTF-8.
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
    // The span runs from the start of `first` to the end of `last`, so both frames are counted.
    const int64_t samples = file->SamplesBefore(last) + file->SamplesBefore(1)
        - file->SamplesBefore(first);
    return samples / rate;
}

bool CFrameTimeText::ParseTime(const QString &text, int64_t *microseconds)
{
    QString t = text.trimmed();
    const QStringList parts = t.split(u':');
    if (parts.size() > 3)
        return false;
    QString seconds = parts.back();
    // With no colon, "90" is refused here as a frame number. "90s" and "1.5" go on to
    // CLabelFile::ParseSeconds.
    if (parts.size() == 1) {
        // Alone, seconds need a mark that tells them from a frame number.
        if (seconds.endsWith(u's') || seconds.endsWith(u'S'))
            seconds.chop(1);
        else if (!seconds.contains(u'.'))
            return false;
    }
    int64_t micro = 0;
    if (!CLabelFile::ParseSeconds(seconds, &micro))
        return false;
    int64_t whole = 0; // hours and minutes as seconds
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString &field = parts[i];
        // Fields of at most 6 digits keep `value` below 10^6, so int cannot overflow. The first
        // field may exceed 59.
        if (field.isEmpty() || field.size() > 6)
            return false;
        int value = 0;
        for (QChar c : field) {
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        // After a colon a field counts within its unit: minutes and seconds below 60.
        if (i > 0 && value >= 60)
            return false;
        whole = whole * 60 + value;
    }
    // With colons, the seconds field must stay below 60. Example: "1:30" gives whole = 1, so the
    // result is 60 s plus the parsed 30.
    if (parts.size() > 1 && micro >= int64_t(60) * 1000000)
        return false;
    *microseconds = whole * 60 * 1000000 + micro;
    return true;
}

QString CFrameTimeText::Duration(CMp3File *file)
{
    if (!file || file->Count() == 0)
        return QStringLiteral("0:00:00.00");
    const double seconds = file->SecondsBefore(file->Count());
    // The cast truncates. Example: 3725.678 s gives 372567 hundredths, shown as "1:02:05.67".
    const int64_t hundredths = static_cast<int64_t>(seconds * 100.0);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hundredths / 360000)
        .arg(hundredths / 6000 % 60, 2, 10, QChar(u'0'))
        .arg(hundredths / 100 % 60, 2, 10, QChar(u'0'))
        .arg(hundredths % 100, 2, 10, QChar(u'0'));
}
