// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliProgress.h"

#include "CliResult.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Number of cells between the brackets; Update maps the permille onto this many '#' or '.'
// characters.
constexpr int kBarCells = 24;

// Code points in the listed ranges count as two terminal columns; every other character, combining
// marks included, counts as one.
bool Wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF)
            || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
            || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The short outcome printed after a finished file in Lines style: the error on failure, the path
// when there is one output, a count when there are several, and empty when there are none.
QString Outcome(const CliFileResult &result)
{
    if (!result.ok)
        return result.error;
    if (result.outputs.size() == 1)
        return QStringLiteral("→ %1").arg(result.outputs.front().path);
    if (result.outputs.size() > 1)
        return QStringLiteral("→ %1 个文件").arg(result.outputs.size());
    return QString();
}

} // namespace

// A width of 20 or fewer columns is treated as unknown and replaced by 80, which keeps Update's
// room for names meaningful.
CCliProgress::CCliProgress(Style style, Writer write, int columns)
    : m_style(style), m_write(std::move(write)), m_columns(columns > 20 ? columns : 80)
{
}

CCliProgress::Style CCliProgress::StyleFor(bool quiet)
{
    if (quiet)
        return Quiet;
    // Only a terminal on stderr gets the bar redrawn in place with carriage returns and escape
    // sequences. Pipes and files get one line per finished file.
    return ::isatty(STDERR_FILENO) ? Bar : Lines;
}

int CCliProgress::TerminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

int CCliProgress::DisplayWidth(const QString &text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += Wide(c) ? 2 : 1;
    return width;
}

// Keeps the end of the text by walking characters from the last one backwards. Each character is
// added while its width plus one column for the ellipsis still fits. For example, "abcdef" with 4
// columns gives "…def".
QString CCliProgress::FitLeft(const QString &text, int columns)
{
    if (DisplayWidth(text) <= columns)
        return text;
    const QList<uint> chars = text.toUcs4();
    QString tail;
    int width = 1; // the ellipsis
    for (qsizetype i = chars.size() - 1; i >= 0; --i) {
        const int w = Wide(chars[i]) ? 2 : 1;
        if (width + w > columns)
            break;
        width += w;
        const char32_t c = chars[i];
        tail.prepend(QString::fromUcs4(&c, 1));
    }
    return QStringLiteral("…") + tail;
}

void CCliProgress::Start(int jobs, bool dryRun)
{
    m_dryRun = dryRun;
    // The dry-run banner is printed in both Bar and Lines styles, but not in Quiet.
    if (dryRun && m_style != Quiet)
        Print(QStringLiteral("试运行：只列出将要写入的文件，不写入任何文件"));
    // Draws an empty bar at once, so the terminal shows it before the first refresh.
    if (m_style == Bar)
        Update(0, jobs, 0, {});
}

void CCliProgress::Update(int finished, int jobs, int64_t thousandths, const QStringList &running)
{
    if (m_style != Bar || jobs <= 0)
        return;
    // Converts to permille of all work, clamped so the bar never passes 100%. For example, 3 jobs
    // with 1500 thousandths give whole 3000 and permille 500, shown as 12 of 24 cells and " 50%".
    const int64_t whole = int64_t(jobs) * 1000;
    const int permille = int(std::min<int64_t>(thousandths, whole) * 1000 / whole);
    const int filled = permille * kBarCells / 1000;
    QString line = QStringLiteral("[") + QString(filled, QLatin1Char('#'))
            + QString(kBarCells - filled, QLatin1Char('.')) + QStringLiteral("] ")
            + QStringLiteral("%1%").arg(permille / 10, 3) + QStringLiteral("  %1/%2").arg(finished).arg(jobs);
    if (!running.isEmpty()) {
        // Room for the running names is the width less one column, less the bar, less the two
        // separating spaces. Names are added only when more than 8 columns remain, cut from the
        // left to fit.
        const int room = m_columns - 1 - DisplayWidth(line) - 2;
        if (room > 8)
            line += QStringLiteral("  ") + FitLeft(running.join(QStringLiteral(", ")), room);
    }
    // Skips the write when the text is unchanged and already on screen, so each refresh does not
    // rewrite identical text.
    if (line == m_lastBar && m_barShown)
        return;
    m_lastBar = line;
    m_write(QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
    m_barShown = true;
}

void CCliProgress::JobFinished(int finished, int jobs, const QString &name,
                               const CliFileResult &result)
{
    const QString count = QStringLiteral("[%1/%2] ").arg(finished).arg(jobs);
    // Failures are printed in every style, Quiet included; everything after this is skipped in
    // Quiet.
    if (!result.ok) {
        Print(count + QStringLiteral("失败：") + result.error);
        return;
    }
    if (m_style == Quiet)
        return;
    // In Bar style no per-file line is printed, since the bar's count shows it. Only the notes
    // below appear above the bar.
    if (m_style == Lines) {
        const QString outcome = Outcome(result);
        Print(count + QStringLiteral("完成：") + name
              + (outcome.isEmpty() ? QString() : QStringLiteral(" ") + outcome));
    }
    for (const QString &note : result.notes)
        Print(QStringLiteral("  注意（%1）：%2").arg(name, note));
}

void CCliProgress::Finish(int succeeded, int failed, bool stopped)
{
    // The bar is removed for good before the summary. m_barShown is cleared, so Print's call to
    // Above has nothing to redraw.
    ClearBar();
    if (m_style == Quiet)
        return;
    QString line = failed ? QStringLiteral("共 %1 个文件：%2 个完成，%3 个失败")
                                    .arg(succeeded + failed)
                                    .arg(succeeded)
                                    .arg(failed)
                          : QStringLiteral("共 %1 个文件，全部完成").arg(succeeded);
    if (stopped)
        line += QStringLiteral("（已中断）");
    if (m_dryRun)
        line += QStringLiteral("（试运行，未写入任何文件）");
    Print(line);
}

void CCliProgress::Above(const std::function<void()> &write)
{
    // Records whether the bar was visible before clearing it, so a bar that was never drawn (Lines
    // or Quiet) is not drawn by this call.
    const bool redraw = m_barShown;
    ClearBar();
    write();
    if (redraw) {
        m_write(QStringLiteral("\r") + m_lastBar + QStringLiteral("\x1b[K"));
        m_barShown = true;
    }
}

void CCliProgress::ClearBar()
{
    if (m_barShown) {
        m_write(QStringLiteral("\r\x1b[K"));
        m_barShown = false;
    }
}

void CCliProgress::Print(const QString &line)
{
    Above([&] { m_write(line + QLatin1Char('\n')); });
}
