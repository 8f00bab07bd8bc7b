// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliTime.h"

#include "CFrameGrid.h"
#include "CFrameTimeText.h"
#include "CMp3File.h"

#include <QStringList>

namespace {

// Longer times are typing errors; the limit keeps the grid's arithmetic far inside 64 bits.
constexpr int64_t kMaxMicroseconds = int64_t(100000) * 3600 * 1000000;
// Compared case-insensitively, so "fr=3445" and "FR=3445" both read as frame 3445.
const QString kFramePrefix = QStringLiteral("fr=");

// Refuses empty text and more than 12 digits, so converting a plain number stays far inside 64
// bits.
bool AllDigits(const QString &text)
{
    if (text.isEmpty() || text.size() > 12)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

bool CCliTime::Parse(const QString &text, Value &value)
{
    // A full-width colon, as Chinese input methods type it, reads as ':'.
    QString t = text.trimmed();
    // Only the trimmed copy is changed; value.text keeps the text as typed, for messages.
    t.replace(QChar(0xFF1A), QLatin1Char(':'));
    value.text = text;
    if (t.startsWith(kFramePrefix, Qt::CaseInsensitive)) {
        const QString digits = t.mid(kFramePrefix.size());
        // Frame numbers are limited to 9 digits, so the largest, 999999999, still fits in an int.
        if (!AllDigits(digits) || digits.size() > 9)
            return false;
        value.kind = Frame;
        value.value = digits.toLongLong();
        return true;
    }
    int64_t microseconds = 0;
    // The windows read whole numbers as frame numbers; here they are seconds, marked as such
    // for the windows' parser.
    const bool read = AllDigits(t) ? CFrameTimeText::ParseTime(t + QLatin1Char('s'), &microseconds)
                                   : CFrameTimeText::ParseTime(t, &microseconds);
    // A plain whole number is passed as "90s", so "90" reads as 90 seconds and not frame 90; any
    // other form goes to the parser as typed. Results below 0 or above the limit are refused.
    if (!read || microseconds < 0 || microseconds > kMaxMicroseconds)
        return false;
    value.kind = Microseconds;
    value.value = microseconds;
    return true;
}

bool CCliTime::ParseList(const QString &text, std::vector<Value> &values, QString &error)
{
    values.clear();
    // Stops at the first part that fails and names it in the error; values then holds only the
    // parts before it.
    for (const QString &part : text.split(QLatin1Char(','))) {
        Value value;
        if (!Parse(part, value)) {
            error = Unreadable(part);
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool CCliTime::ParseDuration(const QString &text, int64_t minMicroseconds, int64_t &microseconds,
                             QString &error)
{
    Value value;
    // A frame number is refused here even though Parse reads it, because a duration must be a
    // time.
    if (!Parse(text, value) || value.kind != Microseconds) {
        error = Unreadable(text);
        return false;
    }
    if (value.value < minMicroseconds) {
        // The minimum is shown in seconds, so 500000 microseconds prints as 0.5.
        error = QStringLiteral("时长“%1”太短：至少 %2 秒")
                        .arg(text)
                        .arg(double(minMicroseconds) / 1e6);
        return false;
    }
    microseconds = value.value;
    return true;
}

int64_t CCliTime::FrameOf(const CMp3File &file, const Value &value)
{
    if (value.kind == Frame)
        return value.value;
    // Frame numbers are returned as typed, without a check against Count; times go through the
    // file's frame grid.
    return CFrameGrid::Of(file).FrameOfMicroseconds(value.value);
}

double CCliTime::SecondsOf(const CMp3File &file, int frame)
{
    return file.SecondsBefore(frame);
}

QString CCliTime::Format(double seconds)
{
    // Truncates to hundredths, adding a tiny epsilon so that 1.15, whose product is stored just
    // below 115, still gives 115. Values of zero or below show as 0:00:00.00. For example, 3723.5
    // s gives 372350 hundredths, which formats as "1:02:03.50".
    const int64_t hundredths = seconds > 0 ? static_cast<int64_t>(seconds * 100.0 + 1e-6) : 0;
    return QStringLiteral("%1:%2:%3.%4")
            .arg(hundredths / 360000)
            .arg(hundredths / 6000 % 60, 2, 10, QLatin1Char('0'))
            .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
            .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString CCliTime::Unreadable(const QString &text)
{
    return QStringLiteral("无法识别的时间“%1”：可写作 90（秒）、90.5、90s、1:30、1:02:03.5，"
                          "或帧号 fr=3445")
            .arg(text);
}
