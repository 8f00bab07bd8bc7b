// SPDX-License-Identifier: GPL-3.0-or-later
#include "CNamePattern.h"

#include <QStringList>

#include <functional>

namespace {

// The widest zero padding {n:W} accepts; W runs from 1 to this value.
constexpr int kMaxWidth = 9;

// Text from a sheet stays inside the output folder and on one line.
QString Safe(const QString &text)
{
    // Each slash, backslash and control character becomes one underscore, so the length stays the
    // same: "AC/DC" gives "AC_DC".
    QString safe = text;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return safe;
}

// Walks the pattern: `literal` gets plain text, `field` each field's inside; false at the
// first fault, with `error` set.
bool Walk(const QString &pattern, const std::function<void(const QString &)> &literal,
          const std::function<bool(const QString &)> &field, QString &error)
{
    // A doubled brace is one literal brace and a lone "}" is an error. A "{" runs to the next "}"
    // with no nesting. "{n:2}-{{x}}" gives the field "n:2", then the texts "-", "{", "x" and "}".
    // "{a{b}" gives the unknown field "a{b".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            if (i + 1 < pattern.size() && pattern[i + 1] == c) {
                literal(QString(c));
                ++i;
                continue;
            }
            if (c == QLatin1Char('}')) {
                error = QStringLiteral("命名模板中有多余的“}”（要写括号本身请用“}}”）");
                return false;
            }
            const qsizetype close = pattern.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0) {
                error = QStringLiteral("命名模板中的“{”没有闭合");
                return false;
            }
            const QString inside = pattern.mid(i + 1, close - i - 1);
            if (!field(inside)) {
                error = QStringLiteral("命名模板中有未知字段“{%1}”：可用 {name}、{file}、{n}、"
                                       "{n:宽度}、{count}、{title}、{artist}、{album}")
                                .arg(inside);
                return false;
            }
            // The loop's increment then steps past the closing brace.
            i = close;
            continue;
        }
        literal(QString(c));
    }
    return true;
}

// The zero-padded width of "n:W"; 0 for plain "n", -1 when it is not a number field.
int NumberWidth(const QString &inside)
{
    // The width must parse as a whole number from 1 to kMaxWidth. "n:03" gives 3, while "n:0" and
    // "n:10" are not number fields at all.
    if (inside == QLatin1String("n"))
        return 0;
    if (!inside.startsWith(QLatin1String("n:")))
        return -1;
    bool ok = false;
    const int width = inside.mid(2).toInt(&ok);
    return ok && width >= 1 && width <= kMaxWidth ? width : -1;
}

bool KnownText(const QString &inside)
{
    static const QStringList names = {QStringLiteral("name"),  QStringLiteral("file"),
                                      QStringLiteral("count"), QStringLiteral("title"),
                                      QStringLiteral("artist"), QStringLiteral("album")};
    return names.contains(inside);
}

} // namespace

// The empty and separator checks run before the walk, so a pattern with a slash is refused even
// when all its fields are known.
bool CNamePattern::Check(const QString &pattern, QString &error)
{
    if (pattern.trimmed().isEmpty()) {
        error = QStringLiteral("命名模板不能为空");
        return false;
    }
    if (pattern.contains(QLatin1Char('/')) || pattern.contains(QLatin1Char('\\'))) {
        error = QStringLiteral("命名模板只给出文件名，不能包含路径分隔符（输出目录用 -o 指定）");
        return false;
    }
    return Walk(
            pattern, [](const QString &) {},
            [](const QString &inside) { return KnownText(inside) || NumberWidth(inside) >= 0; },
            error);
}

// Expand never reports an error. An unknown field adds nothing, and a faulty brace stops the walk,
// leaving the text built so far. Check() keeps both cases out.
QString CNamePattern::Expand(const QString &pattern, const Fields &fields)
{
    QString out;
    QString unused;
    Walk(
            pattern, [&](const QString &text) { out += text; },
            [&](const QString &inside) {
                const int width = NumberWidth(inside);
                // The width is a minimum, not a limit. Number 7 with {n:3} gives "007", 1234 gives
                // "1234", and plain {n} (width 0) adds no zeros. Numbers skip Safe(), since they
                // hold no separators.
                if (width >= 0)
                    out += QStringLiteral("%1").arg(fields.number, width, 10, QLatin1Char('0'));
                else if (inside == QLatin1String("name"))
                    out += Safe(fields.name);
                else if (inside == QLatin1String("file"))
                    out += Safe(fields.file);
                else if (inside == QLatin1String("count"))
                    out += QString::number(fields.count);
                else if (inside == QLatin1String("title"))
                    out += Safe(fields.title);
                else if (inside == QLatin1String("artist"))
                    out += Safe(fields.artist);
                else if (inside == QLatin1String("album"))
                    out += Safe(fields.album);
                return true;
            },
            unused);
    return out;
}
