// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliApp.h"

#include "CCliArguments.h"
#include "CCliCommand.h"
#include "CCliHelp.h"
#include "CCliJson.h"
#include "CCliProgress.h"
#include "CCliRunner.h"
#include "COutputClaims.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Drives one run from the argument list to an exit status. The parsed action either prints help,
// the version or a usage error, or it builds the command over a shared output-claims object and
// hands the command's jobs to the runner, together with the progress display and a stop flag.
// While jobs run, each finished result is printed on stdout as it arrives, unless JSON was asked
// for; in that case one document is written after all jobs end. g_stop is set by the signal
// handler and polled by the runner, and its final value picks the interrupted status over the
// failure count.
std::atomic<bool> g_stop{false};

// Installed for SIGINT and SIGTERM. exchange returns the old value, so the first signal only
// raises the flag and leaves the jobs to notice it. A flag that was already true means a repeat,
// so the default action is restored and the signal is raised again, ending the process the usual
// way for that signal.
extern "C" void OnStopSignal(int signal)
{
    // A second interrupt ends the program at once.
    if (g_stop.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// Interrupts ask the jobs to stop while the run lasts. A reader of stdout that goes away (a
// pipe into head) must not kill the program in the middle of a piece: SIGPIPE is ignored and
// the results simply go nowhere.
class StopOnSignals final {
public:
    StopOnSignals()
    {
        // Cleared here so that a flag left set by an earlier run in the same process does not stop
        // this one at once.
        g_stop.store(false);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // The previous dispositions go into the members so that the destructor can put them back.
        sigaction(SIGINT, &action, &m_int);
        sigaction(SIGTERM, &action, &m_term);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &m_pipe);
    }
    // Restores the three saved dispositions when the run ends, so the process handles these
    // signals as before once Run returns.
    ~StopOnSignals()
    {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGPIPE, &m_pipe, nullptr);
    }

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
    struct sigaction m_pipe {};
};

// Encodes to UTF-8 and flushes at once, so each piece of text leaves the process before the next
// progress update is drawn.
void Write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// True for a name ending in a slash even when no such folder exists yet, or for an existing
// directory.
bool NamesFolder(const QString &output)
{
    return output.endsWith(QLatin1Char('/')) || QFileInfo(output).isDir();
}

// The lines a result puts on stdout without --json: the info lines, or the files written.
QString TextOf(const CliRequest &request, int index, const CliFileResult &result)
{
    // A failed result prints nothing on stdout.
    if (!result.ok)
        return QString();
    QString text;
    if (request.command == CliRequest::Info) {
        // Every file but index 0 starts with a blank line, which separates the info blocks of
        // successive files.
        if (index > 0)
            text += QLatin1Char('\n');
        for (const QString &line : result.text)
            text += line + QLatin1Char('\n');
        return text;
    }
    for (const CliOutput &output : result.outputs)
        text += output.path + QLatin1Char('\n');
    return text;
}

} // namespace

int CCliApp::Run(const QStringList &arguments)
{
    // mid(1) drops the program name, because Parse expects the arguments without it.
    const CCliArguments::Parsed parsed = CCliArguments::Parse(arguments.mid(1));
    const CliRequest &request = parsed.request;
    switch (parsed.action) {
    case CCliArguments::ShowHelp:
        Write(stdout, parsed.hasCommand ? CCliHelp::ForCommand(request.command)
                                        : CCliHelp::General());
        return kAllDone;
    case CCliArguments::ShowVersion:
        Write(stdout, CCliHelp::Version());
        return kAllDone;
    case CCliArguments::UsageError:
        Write(stderr, CCliHelp::UsageError(parsed.error, parsed.hasCommand, request.command));
        return kBadUsage;
    case CCliArguments::RunCommand:
        break;
    }
    // One output name for several inputs would make them overwrite each other.
    if (request.command == CliRequest::Wav && request.inputs.size() > 1
        && !request.output.isEmpty() && !NamesFolder(request.output)) {
        // For example, wav a.mp3 b.mp3 -o out.wav is refused here, while -o out/ or an existing
        // folder passes.
        Write(stderr, CCliHelp::UsageError(
                              QStringLiteral("有多个输入文件时，-o 必须是已存在的目录"
                                             "（或以 / 结尾）"),
                              true, request.command));
        return kBadUsage;
    }

    // The claims are built before the command and destroyed after it, because the command keeps a
    // reference to them.
    COutputClaims claims(request.inputs, request.force);
    const std::unique_ptr<CCliCommand> command = CCliCommand::Make(request, claims);
    CCliProgress progress(CCliProgress::StyleFor(request.quiet),
                          [](const QString &text) { Write(stderr, text); },
                          CCliProgress::TerminalColumns());
    // Handlers are installed only after setup, and they are removed when this object leaves scope
    // at the end of Run, so they cover the runner and the final output.
    const StopOnSignals stopOnSignals;
    const int jobs = command->JobCount();
    progress.Start(jobs, request.dryRun);
    // The runner gets the job count, the -j limit, callbacks that run and name a job, the progress
    // display, the stop flag and a callback for each finished result.
    const std::vector<CliFileResult> results = CCliRunner::Run(
            jobs, request.jobs,
            [&](int index, CJobProgress &share) { return command->RunJob(index, share); },
            [&](int index) { return command->JobName(index); }, progress, &g_stop,
            [&](int index, const CliFileResult &result) {
                if (!request.json)
                    progress.Above([&] { Write(stdout, TextOf(request, index, result)); });
            });
    const bool stopped = g_stop.load();
    int failed = 0;
    // Results with ok false count as failed and the rest as done; for example, 5 results with 2
    // failures finish as 3 done and 2 failed.
    for (const CliFileResult &result : results)
        failed += result.ok ? 0 : 1;
    progress.Finish(int(results.size()) - failed, failed, stopped);
    // The JSON document is written even after a stop, carrying the stopped flag and whatever
    // results came back.
    if (request.json)
        Write(stdout, QString::fromUtf8(CCliJson::Document(request, results, stopped).toJson()));
    // An interrupt takes precedence over failures, so a stopped run exits with kInterrupted even
    // if some jobs failed.
    if (stopped)
        return kInterrupted;
    return failed ? kSomeFailed : kAllDone;
}
