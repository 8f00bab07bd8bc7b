// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads quorvel-cli's arguments into a request: the command, its files, its options with their
// values checked (times, numbers, the name pattern), or the reason the arguments are unusable.
// It reads no file and writes nothing; the commands act on the request.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "CCliTime.h"

struct CliRequest {
    enum Command { Info, Split, Cut, Join, Wav };
    enum SplitMode { NoMode, At, Cue, Labels, Silence, Every, Parts };
    // Which tag follows each piece, as the ID3SaveType setting says it (0, 1, 2).
    enum TagMode { PieceTags = 0, SourceTag = 1, NoTag = 2 };

    Command command = Info;
    QStringList inputs; // the files (cut: the one source; join: the inputs in order)
    QString output;     // -o: a folder (split), a file or folder (cut, wav), the file (join)
    int jobs = 1;
    bool json = false;
    bool quiet = false;
    bool dryRun = false;
    bool force = false;
    bool plain = false;

    // split
    SplitMode splitMode = NoMode;
    std::vector<CCliTime::Value> at;
    QString sheet; // --cue or --labels
    double thresholdDb = -45.0;
    double minPauseSeconds = 1.0;
    int64_t everyMicroseconds = 0;
    int parts = 0;
    QString namePattern;
    int tagMode = PieceTags;

    // cut
    CCliTime::Value start;
    CCliTime::Value end;
};

class CCliArguments final {
public:
    enum Action { RunCommand, ShowHelp, ShowVersion, UsageError };
    struct Parsed {
        Action action = UsageError;
        CliRequest request;
        bool hasCommand = false; // the help or the error belongs to request.command
        QString error;           // Chinese, for UsageError
    };

    // `arguments` without the program name.
    static Parsed Parse(const QStringList &arguments);

    static QString CommandName(CliRequest::Command command);
    static bool CommandOf(const QString &name, CliRequest::Command &command);

    // Most parallel jobs -j accepts.
    static constexpr int kMaxJobs = 256;
    // Shortest --every piece: Tamsor's shortest part length.
    static constexpr int64_t kMinEveryMicroseconds = 1000000;
    static constexpr int kMaxParts = 10000;
};
