// SPDX-License-Identifier: GPL-3.0-or-later
// tamsor-bench: runs Tamsor's engine operations from the command line, the way the window's
// pages run them, and prints what the page would show.
//
//   tamsor-bench scan FILE                   duration=<hundredths> and headers=<count>
//   tamsor-bench cut SRC OUTDIR START END    START/END as time texts HH:MM:SS.cc
//   tamsor-bench split SRC OUTDIR PARTSIZE   PARTSIZE in bytes
//   tamsor-bench merge OUTDIR IN...
//   tamsor-bench scan FILE --exact / cut ... --exact / split ... --exact /
//   splittime SRC OUTDIR SECONDS [--exact] / merge OUTDIR --exact IN...   the frame-accurate
//   mode and split by time (ExactCommands.h)
//
// Each operation prints one "caption: text" line per message box. The exit code is 0 when the
// operation ended with its done message, 1 otherwise (a file that could not be read, a job in
// which any file failed), 2 for a usage error (Usage.cpp lists every command).

#include "BatchTexts.h"
#include "CBatchSplit.h"
#include "CCutRange.h"
#include "CFileSplitter.h"
#include "CFileTools.h"
#include "CMerger.h"
#include "CMp3FileInfo.h"
#include "CPrintSink.h"
#include "CTimeText.h"
#include "ExactCommands.h"
#include "FileAccess.h"
#include "Usage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TamsorBench::Usage;

int Scan(const std::string &path)
{
    CMp3FileInfo info;
    info.Scan(path);
    // A file that cannot be read has no duration to print.
    if (info.OpenError() != 0) {
        CPrintSink sink;
        sink.Report({ "无法打开文件 " + path + "：" + FileAccess::ErrorText(info.OpenError()), BatchTexts::CaptionError,
                      BatchIcon::Error, false });
        return 1;
    }
    std::printf("duration=%u\nheaders=%llu\n", info.Duration(),
                static_cast<unsigned long long>(info.HeaderCount()));
    return 0;
}

int Cut(char **argv)
{
    // As page 1: size and duration are taken when the source is chosen, the times from the boxes.
    CutRequest request;
    request.sourcePath = argv[0];
    request.sourceSize = CFileTools::FileSize(request.sourcePath);
    CMp3FileInfo info;
    info.Scan(request.sourcePath);
    request.duration = info.Duration();
    request.outputFolder = argv[1];
    request.start = CTimeText::ToHundredths(argv[2]);
    request.end = CTimeText::ToHundredths(argv[3]);
    CPrintSink sink;
    return CCutRange::Run(request, sink) ? 0 : 1;
}

int Split(char **argv)
{
    // As page 2 with one listed file, the part size given in bytes.
    const std::string folder = argv[1];
    char *end = nullptr;
    const unsigned long long partSize = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0')
        return Usage();
    CPrintSink sink;
    if (folder.empty()) {
        sink.Report({ BatchTexts::OutputFolderEmpty, BatchTexts::CaptionError, BatchIcon::Error, false });
        return 1;
    }
    if (partSize == 0) {
        sink.Report({ BatchTexts::SplitSizeZero, BatchTexts::CaptionError, BatchIcon::Error, false });
        return 1;
    }
    CFileSplitter splitter;
    return CBatchSplit::Run({ argv[0] }, folder, partSize, false, splitter, sink) ? 0 : 1;
}

int Merge(int argc, char **argv)
{
    std::vector<std::string> inputs(argv + 1, argv + argc);
    CPrintSink sink;
    return CMerger::Run(inputs, argv[0], sink) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    if (const int code = ExactCommands::Dispatch(argc, argv); code >= 0)
        return code;
    const std::string command = argv[1];
    if (command == "scan" && argc == 3)
        return Scan(argv[2]);
    if (command == "cut" && argc == 6)
        return Cut(argv + 2);
    if (command == "split" && argc == 5)
        return Split(argv + 2);
    if (command == "merge" && argc >= 3)
        return Merge(argc - 2, argv + 2);
    return Usage();
}
