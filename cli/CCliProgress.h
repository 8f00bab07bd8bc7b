// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What quorvel-cli tells the user while it works, on stderr: on a terminal one bar redrawn in
// place (files done, the share of the running jobs, their names) with failures and notes printed
// above it; elsewhere one plain line per finished file; with --quiet only the failures. It is
// called from the runner's thread only and writes through the function it is given.

#include <QString>
#include <QStringList>

#include <functional>

struct CliFileResult;

class CCliProgress final {
public:
    enum Style { Bar, Lines, Quiet };
    using Writer = std::function<void(const QString &)>;

    CCliProgress(Style style, Writer write, int columns = 80);
    // The style for stderr: quiet, a bar on a terminal, lines otherwise.
    static Style StyleFor(bool quiet);
    // Width of the terminal on stderr (80 when unknown).
    static int TerminalColumns();

    void Start(int jobs, bool dryRun);
    // `thousandths`: finished jobs count 1000 each, running ones their own share.
    void Update(int finished, int jobs, int64_t thousandths, const QStringList &running);
    void JobFinished(int finished, int jobs, const QString &name, const CliFileResult &result);
    void Finish(int succeeded, int failed, bool stopped);
    // Runs `write` (output on stdout, which may be the same terminal) with the bar taken away
    // first and drawn again after it.
    void Above(const std::function<void()> &write);

    // Columns a text takes on a terminal (CJK characters take two).
    static int DisplayWidth(const QString &text);
    // `text` cut from the left with "…" to at most `columns` columns.
    static QString FitLeft(const QString &text, int columns);

private:
    void Print(const QString &line); // a whole line above the bar
    void ClearBar();

    Style m_style;
    Writer m_write;
    int m_columns;
    bool m_dryRun = false;
    bool m_barShown = false;
    QString m_lastBar;
};
