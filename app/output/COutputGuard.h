// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks that keep an output from being written over a file that the same operation still reads
// (the open source, an input of a merge), and the messages that tell the user so. It reads file
// identities only; it never writes.

#include <QString>
#include <QStringList>

class COutputGuard final {
public:
    // True when both paths name the same existing file (hard and symbolic links included).
    static bool SameFile(const QString &a, const QString &b);
    // The first of `inputs` that `output` would overwrite; empty when none.
    static QString FirstClash(const QString &output, const QStringList &inputs);

    // "错误" message for an output that is the file being read.
    static QString SourceClashMessage(const QString &output);
};
