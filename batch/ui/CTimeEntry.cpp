/*
 * Converts typed times to hundredths and back. Parse splits the text on colons and reads the last
 * field as seconds with optional hundredths. It then adds the whole minute and hour fields. Text
 * formats hundredths as HH:MM:SS.cc.
 */
#include "CTimeEntry.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

bool CTimeEntry::Parse(const QString &text, uint32_t &hundredths)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
    static const QRegularExpression seconds(QStringLiteral("^([0-9]{1,9})(?:\\.([0-9]{1,2}))?$"));
    const QStringList fields = text.trimmed().split(QLatin1Char(':'));
    if (fields.size() > 3)
        return false;
    const QRegularExpressionMatch last = seconds.match(fields.last());
    if (!last.hasMatch())
        return false;
    uint64_t total = last.captured(1).toULongLong() * 100;
    const QString decimals = last.captured(2);
    if (!decimals.isEmpty())
        total += decimals.size() == 1 ? decimals.toULongLong() * 10 : decimals.toULongLong();
    // Seconds below a minute field, minutes below an hour field.
    if (fields.size() > 1 && last.captured(1).toULongLong() >= 60)
        return false;
    uint64_t scale = 6000;
    for (int i = int(fields.size()) - 2; i >= 0; --i) {
        if (!whole.match(fields[i]).hasMatch())
            return false;
        const uint64_t value = fields[i].toULongLong();
        // The first field has no upper bound: "90:00" is 90 minutes, 540000 hundredths, and Text
        // writes it as 01:30:00.00.
        if (i > 0 && value >= 60)
            return false;
        total += value * scale;
        scale *= 60;
    }
    // The sum is kept in 64 bits, so even nine-digit fields cannot wrap before this bound is
    // checked.
    if (total > std::numeric_limits<uint32_t>::max())
        return false;
    hundredths = uint32_t(total);
    return true;
}

QString CTimeEntry::Text(uint32_t h)
{
    return QString::asprintf("%02u:%02u:%02u.%02u", h / 360000, h / 6000 % 60, h / 100 % 60, h % 100);
}
