// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliHelp.h"

#include <QStringList>

namespace {

// Builds the help and error texts from fixed UTF-8 pieces: per-command usage lines and
// descriptions, plus shared blocks for common options, writing options, help and version, time
// syntax and exit status. General joins all usage lines with every block, and ForCommand picks
// only the blocks that apply to one command. UsageError puts the reason before either one usage
// line or all of them. kUsage and kCommandHelp are indexed by the Command value, so their entries
// must stay in the order Info, Split, Cut, Join, Wav.
const char *const kUsage[] = {
    "quorvel-cli info 文件… [--json] [-j N] [-q]",
    "quorvel-cli split 文件… (--at T1,T2,… | --cue 表 | --labels 文件 | --silence [--threshold DB]"
    " [--min 秒] | --every 时长 | --parts K) [-o 目录] [--name 模板] [--plain]"
    " [--tags piece|source|none] [选项]",
    "quorvel-cli cut 文件 开始 结束 [-o 输出] [--plain] [选项]",
    "quorvel-cli join -o 输出 输入… [--plain] [选项]",
    "quorvel-cli wav 文件… [-o 输出] [选项]",
};

// Shown for every command, because -j, --json and -q are accepted by all of them.
const char *const kCommon =
    "通用选项：\n"
    "  -j, --jobs N     同时处理 N 个文件（每个文件一个任务，默认 1）\n"
    "  --json           在标准输出上输出一个 JSON 文档（每个文件的输出或错误）\n"
    "  -q, --quiet      不显示进度，只报告失败\n";

// Shown only for commands that write files, matching the kWriters mask in the argument table.
const char *const kWriting =
    "  -n, --dry-run    只列出将要写入的文件，不写入任何文件\n"
    "  -f, --force      覆盖已存在的输出文件（否则拒绝覆盖）\n";

const char *const kSelf =
    "  -h, --help       显示帮助后退出\n"
    "  -V, --version    显示版本后退出\n";

const char *const kTimes =
    "时间写法：90（秒）、90.5、90s、1:30、1:02:03.5，或帧号 fr=3445。\n";

// These figures must match the CCliApp::ExitStatus values 0, 1, 2 and 130.
const char *const kExit =
    "退出状态：0 全部完成；1 有文件失败（其余文件照常处理）；2 用法错误；130 被中断。\n";

const char *const kCommandHelp[] = {
    // info
    "显示每个 MP3 文件的格式、帧数、播放时长和标签。\n",
    // split
    "把每个文件分割成多段，每段写成一个文件（默认是精确分段：自带文件头，\n"
    "播放的采样与原文件完全一致）。\n"
    "\n"
    "分割方式（选一种）：\n"
    "  --at T1,T2,…     在这些时间处切割\n"
    "  --cue 表         按 CUE 表中各曲目的位置切割，曲目标题写入各段标签\n"
    "  --labels 文件    按标签列表（开始<TAB>结束<TAB>标题）切割\n"
    "  --silence        在停顿处切割；--threshold DB 停顿的电平上限（默认 -45），\n"
    "                   --min 秒 停顿至少多长（默认 1）\n"
    "  --every 时长     每隔这么长切一段（至少 1 秒）\n"
    "  --parts K        平均分成 K 段\n"
    "分割时间所在的那一帧是前一段的最后一帧（与 Quorvel 窗口相同）。\n"
    "\n"
    "其他选项：\n"
    "  -o 目录          输出目录（默认与源文件相同；不存在时自动创建）\n"
    "  --name 模板      输出文件名，可用字段：{name} 源文件名（不含扩展名）、\n"
    "                   {file} 源文件名（含扩展名）、{n} 段号（从 1 起）、\n"
    "                   {n:3} 补零到 3 位的段号、{count} 段数、{title} {artist} {album}\n"
    "                   （来自 CUE 表或标签列表），{{ 和 }} 表示花括号本身；\n"
    "                   没有 .mp3 结尾时加上 .MP3。默认与保存向导相同：\n"
    "                   <源文件名>.<序号>.MP3，序号从 0 起\n"
    "  --plain          按原样复制帧，不做精确分段\n"
    "  --tags MODE      各段末尾的 ID3v1 标签：piece 每段自己的标签（默认，\n"
    "                   标题来自 CUE 表或标签列表），source 复制源文件的标签，none 不加\n",
    // cut
    "从文件中切出从“开始”所在的帧到“结束”所在的帧之前的一段\n"
    "（结束超过文件长度时切到结尾），\n"
    "写成精确分段（--plain 则按原样复制帧），不加标签。\n"
    "输出默认为源文件旁的 <源文件名>.cut.MP3；-o 可以是文件或已存在的目录。\n",
    // join
    "按顺序把输入文件无缝合并成 -o 指定的文件（新的文件头，精确分段可无缝拼回；\n"
    "--plain 则按原样复制帧）。\n",
    // wav
    "把每个文件解码为 16 位 PCM WAV 文件。输出默认为源文件旁的 <源文件名>.wav；\n"
    "-o 可以是已存在的目录，只有一个输入文件时也可以是文件名。\n",
};

} // namespace

// Adds the label in front of one command's line so that the line stands alone.
QString CCliHelp::Usage(CliRequest::Command command)
{
    return QStringLiteral("用法：") + QString::fromUtf8(kUsage[command]);
}

QString CCliHelp::UsageAll()
{
    QStringList lines;
    // The first line carries the label, and the others are indented by six spaces, the display
    // width of the full-width label, so that the command names line up.
    for (int c = CliRequest::Info; c <= CliRequest::Wav; ++c)
        lines << (c == CliRequest::Info ? QStringLiteral("用法：") : QStringLiteral("      "))
                        + QString::fromUtf8(kUsage[c]);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CCliHelp::General()
{
    // Unlike ForCommand, the general help always lists the writing options and the time syntax.
    return UsageAll()
            + QStringLiteral("\n不用窗口切割、合并和转换 MP3 文件（不重新编码）。\n\n"
                             "命令：\n"
                             "  info    显示文件的格式、帧数、时长和标签\n"
                             "  split   把文件分割成多段\n"
                             "  cut     切出一段\n"
                             "  join    无缝合并文件\n"
                             "  wav     转换为 WAV 文件\n\n")
            + QString::fromUtf8(kCommon) + QString::fromUtf8(kWriting) + QString::fromUtf8(kSelf)
            + QLatin1Char('\n')
            + QString::fromUtf8(kTimes)
            + QString::fromUtf8(kExit)
            + QStringLiteral("\n每个命令的帮助：quorvel-cli 命令 --help；详见 man quorvel-cli。\n");
}

QString CCliHelp::ForCommand(CliRequest::Command command)
{
    QString text = Usage(command) + QStringLiteral("\n\n") + QString::fromUtf8(kCommandHelp[command])
            + QLatin1Char('\n') + QString::fromUtf8(kCommon);
    // info writes nothing, so it gets no writing options.
    if (command != CliRequest::Info)
        text += QString::fromUtf8(kWriting);
    text += QString::fromUtf8(kSelf);
    // Only split and cut read times from the command line, so only their help shows the time
    // syntax.
    if (command == CliRequest::Split || command == CliRequest::Cut)
        text += QLatin1Char('\n') + QString::fromUtf8(kTimes);
    return text + QLatin1Char('\n') + QString::fromUtf8(kExit);
}

QString CCliHelp::Version()
{
    // QUORVEL_CLI_VERSION must be defined as a string literal when building, because
    // QStringLiteral accepts only a literal.
    return QStringLiteral("quorvel-cli %1\n").arg(QStringLiteral(QUORVEL_CLI_VERSION));
}

QString CCliHelp::UsageError(const QString &error, bool hasCommand, CliRequest::Command command)
{
    // With a known command, only its usage line follows the reason; otherwise all usage lines do,
    // as for an unknown option given before any command.
    return QStringLiteral("quorvel-cli：%1\n").arg(error)
            + (hasCommand ? Usage(command) + QLatin1Char('\n') : UsageAll())
            + QStringLiteral("详见 quorvel-cli --help\n");
}
