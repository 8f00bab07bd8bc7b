// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a source for a command: the MP3 file opened and its frame index built, with the scan
// reported as progress and stopped on an interrupt, or the reason (Chinese, naming the file) it
// cannot be used. It owns nothing after handing the file over.

#include <QString>

#include <memory>

class CJobProgress;
class CMp3File;

class CCliSource final {
public:
    // The scanned file, or null with `error` set (unopenable, no MPEG audio frames, stopped).
    static std::unique_ptr<CMp3File> Open(const QString &path, CJobProgress &progress,
                                          QString &error);
    // Text of outside messages on one line: line breaks of the libraries' window texts go.
    static QString OneLine(const QString &text);
    // The message of a job stopped by an interrupt.
    static QString StoppedMessage(const QString &path);
};
