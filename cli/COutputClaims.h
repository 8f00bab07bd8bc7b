// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outputs of one quorvel-cli run, shared by its parallel jobs: an output may not be any input
// of the run (nor the same file under another name), nor an output another job already took,
// and an existing file is replaced only with --force. It looks at the file system but never
// writes to it.

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

class COutputClaims final {
public:
    // `inputs`: every input file of the run; `force`: existing files may be replaced.
    COutputClaims(const QStringList &inputs, bool force);

    // Takes every path of `outputs` for the job of `owner`, whose own sources are `sources`.
    // False, taking none, with `error` (Chinese) for the first path that may not be written.
    bool Claim(const QStringList &outputs, const QString &owner, const QStringList &sources,
               QString &error);

private:
    static QString Key(const QString &path);

    bool m_force;
    std::mutex m_mutex;
    QHash<QString, QString> m_owners; // path key -> the input (or the job) that holds it
    QHash<QString, bool> m_inputs;
};
