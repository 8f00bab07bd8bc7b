// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliArguments.h"

#include "CNamePattern.h"

#include <optional>

namespace {

// Turns the word list into a CliRequest in two passes. The first pass walks the words and matches
// long and short options against one table, collecting them with their raw values; plain words are
// kept as positionals, and only the first problem met is remembered. Help and version then take
// precedence over any such problem. The second pass runs only when a command was named and no
// error was found: it checks each option against the command's bit mask, allows only one split
// method, applies and validates the values, and lets the command check its positionals. Bit n of a
// mask stands for the Command value n.
enum CommandBit : unsigned {
    kInfo = 1u << CliRequest::Info,
    kSplit = 1u << CliRequest::Split,
    kCut = 1u << CliRequest::Cut,
    kJoin = 1u << CliRequest::Join,
    kWav = 1u << CliRequest::Wav,
    kAll = kInfo | kSplit | kCut | kJoin | kWav,
    kWriters = kSplit | kCut | kJoin | kWav,
};

enum OptionId {
    OptHelp, OptVersion, OptJson, OptQuiet, OptDryRun, OptForce, OptJobs, OptOutput, OptPlain,
    OptAt, OptCue, OptLabels, OptSilence, OptThreshold, OptMin, OptEvery, OptParts, OptName,
    OptTags
};

// One table row: the long name matched after "--", an optional short letter, whether a value
// follows, and the mask of commands that accept the option.
struct OptionKind {
    const char *longName;
    char shortName; // 0: none
    bool takesValue;
    // Bitwise OR of CommandBit values; an option given with any other command is rejected once the
    // command is known.
    unsigned commands;
    OptionId id;
};

// Searched front to back. The two "version" rows differ only in their short letter, so both -V and
// -v find a row, and FindLong returns the first of them.
constexpr OptionKind kOptions[] = {
    {"help", 'h', false, kAll, OptHelp},
    {"version", 'V', false, kAll, OptVersion},
    {"version", 'v', false, kAll, OptVersion}, // as quorvel and tamsor spell it
    {"json", 0, false, kAll, OptJson},
    {"quiet", 'q', false, kAll, OptQuiet},
    {"jobs", 'j', true, kAll, OptJobs},
    {"dry-run", 'n', false, kWriters, OptDryRun},
    {"force", 'f', false, kWriters, OptForce},
    {"output", 'o', true, kWriters, OptOutput},
    {"plain", 0, false, kSplit | kCut | kJoin, OptPlain},
    {"at", 0, true, kSplit, OptAt},
    {"cue", 0, true, kSplit, OptCue},
    {"labels", 0, true, kSplit, OptLabels},
    {"silence", 0, false, kSplit, OptSilence},
    {"threshold", 0, true, kSplit, OptThreshold},
    {"min", 0, true, kSplit, OptMin},
    {"every", 0, true, kSplit, OptEvery},
    {"parts", 0, true, kSplit, OptParts},
    {"name", 0, true, kSplit, OptName},
    {"tags", 0, true, kSplit, OptTags},
};

// One option as met in the words, kept until the command is known so it can be checked against
// that command.
struct Given {
    const OptionKind *option;
    QString value;
    // Holds the form actually typed, such as -o or --output, so that messages quote the user's own
    // spelling.
    QString spelled; // as typed, for messages
};

// Exact, case-sensitive match on the whole name, so abbreviations such as --out are unknown.
const OptionKind *FindLong(const QString &name)
{
    for (const OptionKind &option : kOptions) {
        if (name == QLatin1String(option.longName))
            return &option;
    }
    return nullptr;
}

// Rows with shortName 0 are skipped, so a NUL character never matches a row.
const OptionKind *FindShort(QChar c)
{
    for (const OptionKind &option : kOptions) {
        if (option.shortName && c == QLatin1Char(option.shortName))
            return &option;
    }
    return nullptr;
}

// Always the long form, even when the user typed a short letter.
QString Spelled(const OptionKind &option)
{
    return QStringLiteral("--") + QLatin1String(option.longName);
}

// Surrounding spaces are allowed. Anything toInt rejects (a fraction, trailing text, overflow) or
// anything outside [min, max] gives nullopt; for example, " 8 " with 1..256 gives 8, and "0" gives
// nullopt.
std::optional<int> WholeNumber(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// Only the split-method options yield a mode. --threshold, --min and the rest yield NoMode, which
// is how Parse tells whether an option chooses a split method.
CliRequest::SplitMode ModeOf(OptionId id)
{
    switch (id) {
    case OptAt: return CliRequest::At;
    case OptCue: return CliRequest::Cue;
    case OptLabels: return CliRequest::Labels;
    case OptSilence: return CliRequest::Silence;
    case OptEvery: return CliRequest::Every;
    case OptParts: return CliRequest::Parts;
    default: return CliRequest::NoMode;
    }
}

// Applies one option's value to the request; false with the message when the value is unusable.
bool Apply(const Given &given, CliRequest &request, QString &error)
{
    const QString &v = given.value;
    switch (given.option->id) {
    case OptJson: request.json = true; return true;
    case OptQuiet: request.quiet = true; return true;
    case OptDryRun: request.dryRun = true; return true;
    case OptForce: request.force = true; return true;
    case OptPlain: request.plain = true; return true;
    // --silence carries no value, and Parse has already set the mode through ModeOf, so nothing is
    // left to store.
    case OptSilence: return true;
    case OptOutput:
        if (v.isEmpty()) {
            error = QStringLiteral("-o 后面需要一个路径");
            return false;
        }
        request.output = v;
        return true;
    case OptJobs: {
        const auto jobs = WholeNumber(v, 1, CCliArguments::kMaxJobs);
        if (!jobs) {
            error = QStringLiteral("-j 需要 1 到 %1 之间的整数，而不是“%2”")
                            .arg(CCliArguments::kMaxJobs)
                            .arg(v);
            return false;
        }
        request.jobs = *jobs;
        return true;
    }
    case OptAt:
        // ParseList reads the list into request.at and sets the error message itself when a time
        // is unreadable.
        return CCliTime::ParseList(v, request.at, error);
    case OptCue:
    case OptLabels:
        if (v.isEmpty()) {
            error = QStringLiteral("%1 后面需要一个文件").arg(Spelled(*given.option));
            return false;
        }
        // --cue and --labels share one field; splitMode, set in Parse, tells which kind of sheet
        // it holds.
        request.sheet = v;
        return true;
    case OptThreshold: {
        QString text = v.trimmed();
        // A trailing "dB" in any letter case is dropped before the number is read, so "-45dB" and
        // "-45" give the same value.
        if (text.endsWith(QLatin1String("db"), Qt::CaseInsensitive))
            text.chop(2);
        bool ok = false;
        const double db = text.toDouble(&ok);
        // Accepts -120 up to but not including 0, and !(db < 0.0) also rejects NaN; for example,
        // -45 passes, while 0 and -121 fail.
        if (!ok || !(db < 0.0) || db < -120.0) {
            error = QStringLiteral("--threshold 需要 -120 到 0 之间的分贝值（如 -45），"
                                   "而不是“%1”")
                            .arg(v);
            return false;
        }
        request.thresholdDb = db;
        return true;
    }
    case OptMin: {
        int64_t microseconds = 0;
        // 10000 microseconds (0.01 s) is the lower bound, as kMinEveryMicroseconds is for --every.
        // The result is kept in seconds, so 1500000 microseconds becomes 1.5.
        if (!CCliTime::ParseDuration(v, 10000, microseconds, error))
            return false;
        request.minPauseSeconds = double(microseconds) / 1e6;
        return true;
    }
    case OptEvery:
        return CCliTime::ParseDuration(v, CCliArguments::kMinEveryMicroseconds,
                                       request.everyMicroseconds, error);
    case OptParts: {
        const auto parts = WholeNumber(v, 1, CCliArguments::kMaxParts);
        if (!parts) {
            error = QStringLiteral("--parts 需要 1 到 %1 之间的整数，而不是“%2”")
                            .arg(CCliArguments::kMaxParts)
                            .arg(v);
            return false;
        }
        request.parts = *parts;
        return true;
    }
    case OptName:
        // The template is checked now, so a bad one fails as a usage error before any file is
        // opened.
        if (!CNamePattern::Check(v, error))
            return false;
        request.namePattern = v;
        return true;
    case OptTags: {
        // Accepts the names or the TagMode numbers 0, 1 and 2, ignoring letter case and
        // surrounding spaces.
        const QString mode = v.trimmed().toLower();
        if (mode == QLatin1String("piece") || mode == QLatin1String("0"))
            request.tagMode = CliRequest::PieceTags;
        else if (mode == QLatin1String("source") || mode == QLatin1String("1"))
            request.tagMode = CliRequest::SourceTag;
        else if (mode == QLatin1String("none") || mode == QLatin1String("2"))
            request.tagMode = CliRequest::NoTag;
        else {
            error = QStringLiteral("--tags 只接受 piece、source 或 none，而不是“%1”").arg(v);
            return false;
        }
        return true;
    }
    // Not reached in practice, because Parse returns before applying any option once help or
    // version was given.
    case OptHelp:
    case OptVersion:
        return true;
    }
    return true;
}

// The command's own checks of its files and options.
bool Complete(CliRequest &request, const QStringList &positional, QString &error)
{
    // Runs after all options are applied, which is why the Join case can test request.output here.
    switch (request.command) {
    case CliRequest::Info:
    case CliRequest::Wav:
        request.inputs = positional;
        if (request.inputs.isEmpty()) {
            error = QStringLiteral("缺少输入文件");
            return false;
        }
        return true;
    case CliRequest::Split:
        request.inputs = positional;
        if (request.inputs.isEmpty()) {
            error = QStringLiteral("缺少输入文件");
            return false;
        }
        if (request.splitMode == CliRequest::NoMode) {
            error = QStringLiteral("请选择一种分割方式：--at、--cue、--labels、--silence、"
                                   "--every 或 --parts");
            return false;
        }
        return true;
    case CliRequest::Cut:
        // Exactly three words are needed (file, start, end); too few and too many get different
        // messages.
        if (positional.size() != 3) {
            error = positional.size() < 3 ? QStringLiteral("cut 需要文件、开始时间和结束时间")
                                          : QStringLiteral("cut 一次只切一个文件");
            return false;
        }
        // Only the first word is a file; the other two are read as times into start and end.
        request.inputs = {positional[0]};
        if (!CCliTime::Parse(positional[1], request.start)) {
            error = CCliTime::Unreadable(positional[1]);
            return false;
        }
        if (!CCliTime::Parse(positional[2], request.end)) {
            error = CCliTime::Unreadable(positional[2]);
            return false;
        }
        return true;
    case CliRequest::Join:
        request.inputs = positional;
        // A missing -o is reported before missing inputs.
        if (request.output.isEmpty()) {
            error = QStringLiteral("join 需要用 -o 指定输出文件");
            return false;
        }
        if (request.inputs.isEmpty()) {
            error = QStringLiteral("缺少要合并的输入文件");
            return false;
        }
        return true;
    }
    return true;
}

} // namespace

// Indexed by the Command value, so the names must follow the enum order Info, Split, Cut, Join,
// Wav.
QString CCliArguments::CommandName(CliRequest::Command command)
{
    static const char *const names[] = {"info", "split", "cut", "join", "wav"};
    return QLatin1String(names[command]);
}

bool CCliArguments::CommandOf(const QString &name, CliRequest::Command &command)
{
    // Tries each command from Info to Wav by its exact name.
    for (int c = CliRequest::Info; c <= CliRequest::Wav; ++c) {
        if (name == CommandName(CliRequest::Command(c))) {
            command = CliRequest::Command(c);
            return true;
        }
    }
    return false;
}

CCliArguments::Parsed CCliArguments::Parse(const QStringList &arguments)
{
    Parsed parsed;
    std::vector<Given> given;
    QStringList positional;
    QString error; // the first problem met while reading the words
    bool help = false;
    bool version = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        // A lone "--" ends option reading: every later word is positional, even one that starts
        // with a dash, such as a file named -x.mp3.
        if (word == QLatin1String("--")) {
            positional += arguments.mid(i + 1);
            break;
        }
        if (word.startsWith(QLatin1String("--"))) {
            // For "--jobs=4", eq is 6, so the name is the four characters "jobs" and the value is
            // "4".
            const qsizetype eq = word.indexOf(QLatin1Char('='));
            const QString name = word.mid(2, eq < 0 ? -1 : eq - 2);
            const OptionKind *option = FindLong(name);
            if (!option) {
                // An unknown option is skipped rather than fatal, so reading goes on and a later
                // --help or the command name is still found.
                if (error.isEmpty())
                    error = QStringLiteral("未知选项“%1”").arg(word.left(eq < 0 ? -1 : eq));
                continue;
            }
            Given g{option, QString(), QStringLiteral("--") + name};
            if (option->takesValue) {
                // The value follows "=" or is the next word; the next word is taken even if it
                // begins with a dash, so --output -x uses "-x" as the path.
                if (eq >= 0)
                    g.value = word.mid(eq + 1);
                else if (i + 1 < arguments.size())
                    g.value = arguments[++i];
                else if (error.isEmpty())
                    error = QStringLiteral("选项 %1 缺少值").arg(g.spelled);
            } else if (eq >= 0 && error.isEmpty()) {
                // A flag written with "=", such as --json=1, is an error, but the flag is still
                // recorded.
                error = QStringLiteral("选项 %1 不带值").arg(g.spelled);
            }
            help = help || option->id == OptHelp;
            version = version || option->id == OptVersion;
            given.push_back(g);
            continue;
        }
        // A lone "-" has size 1, so it falls through as a positional word.
        if (word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
            // Short options, several flags may share one dash; a value follows its letter
            // directly or as the next word.
            for (qsizetype k = 1; k < word.size(); ++k) {
                const OptionKind *option = FindShort(word[k]);
                // On an unknown letter, the rest of that word is abandoned.
                if (!option) {
                    if (error.isEmpty())
                        error = QStringLiteral("未知选项“-%1”").arg(word[k]);
                    break;
                }
                Given g{option, QString(), QStringLiteral("-") + word[k]};
                help = help || option->id == OptHelp;
                version = version || option->id == OptVersion;
                // A value-taking letter ends the word. For example, "-j4" takes "4", "-qj4" sets
                // quiet and then takes "4", and "-j" alone takes the next word.
                if (option->takesValue) {
                    if (k + 1 < word.size())
                        g.value = word.mid(k + 1);
                    else if (i + 1 < arguments.size())
                        g.value = arguments[++i];
                    else if (error.isEmpty())
                        error = QStringLiteral("选项 %1 缺少值").arg(g.spelled);
                    given.push_back(g);
                    break;
                }
                given.push_back(g);
            }
            continue;
        }
        positional << word;
    }

    // The first plain word names the command.
    if (!positional.isEmpty()) {
        // Only the first positional is tried as a command, so a file named before the command
        // makes it an unknown command.
        if (CommandOf(positional.front(), parsed.request.command)) {
            parsed.hasCommand = true;
            positional.removeFirst();
        } else if (!help && !version && error.isEmpty()) {
            error = QStringLiteral("未知命令“%1”").arg(positional.front());
        }
    }
    // Help is checked before version, and both come before any error found so far.
    if (help) {
        parsed.action = ShowHelp;
        return parsed;
    }
    if (version) {
        parsed.action = ShowVersion;
        return parsed;
    }
    if (error.isEmpty() && !parsed.hasCommand)
        error = QStringLiteral("缺少命令");
    if (!error.isEmpty()) {
        parsed.error = error;
        return parsed;
    }

    CliRequest &request = parsed.request;
    // Same layout as CommandBit; for example, Cut (2) gives 4.
    const unsigned bit = 1u << request.command;
    // Options are applied in the order given, and the first failure ends parsing with its message.
    // A repeated plain option overwrites its earlier value (-j 2 -j 4 gives 4), but a second split
    // method is refused even when it is the same one, as with --at given twice.
    for (const Given &g : given) {
        if (!(g.option->commands & bit)) {
            parsed.error = QStringLiteral("选项 %1 不能用于 %2 命令")
                                   .arg(g.spelled, CommandName(request.command));
            return parsed;
        }
        const CliRequest::SplitMode mode = ModeOf(g.option->id);
        if (mode != CliRequest::NoMode) {
            if (request.splitMode != CliRequest::NoMode) {
                parsed.error = QStringLiteral("一次只能选择一种分割方式（%1）").arg(g.spelled);
                return parsed;
            }
            request.splitMode = mode;
        }
        if (!Apply(g, request, parsed.error))
            return parsed;
    }
    // A separate loop is needed because --threshold or --min may come before --silence, and the
    // mode is known only after all options are applied.
    for (const Given &g : given) {
        if ((g.option->id == OptThreshold || g.option->id == OptMin)
            && request.splitMode != CliRequest::Silence) {
            parsed.error = QStringLiteral("选项 %1 只能与 --silence 一起使用").arg(g.spelled);
            return parsed;
        }
    }
    if (!Complete(request, positional, parsed.error))
        return parsed;
    // RunCommand is set only here. Every earlier return other than help or version keeps the
    // default UsageError, with the error filled in.
    parsed.action = RunCommand;
    return parsed;
}
