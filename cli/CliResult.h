// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one job of quorvel-cli hands back: the input it worked on, the files it wrote (or, in a
// dry run, would write) with their place in the source, its notes, and its error when it failed.
// Plain data; the text and JSON reports read it.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

struct CliOutput {
    QString path;
    // Index frames [firstFrame, endFrame) of the source and their times in seconds; -1 when the
    // output is not a piece of one source (a join, a WAV file).
    int firstFrame = -1;
    int endFrame = -1;
    double start = -1.0;
    double end = -1.0;
    QString title; // from the CUE sheet or label list; empty otherwise
};

struct CliFileResult {
    QString input;       // the file the job worked on (a join: its output)
    QStringList inputs;  // a join's inputs, in order; empty for the other commands
    bool ok = false;
    QString error;       // Chinese, names the file; empty when ok
    QStringList notes;   // for the user (a piece copied plainly, a CUE warning, ...)
    std::vector<CliOutput> outputs;
    QJsonObject info;    // the info command's findings
    QStringList text;    // the info command's lines for the terminal
};
