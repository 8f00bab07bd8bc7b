// SPDX-License-Identifier: GPL-3.0-or-later
#include "COutputGuard.h"

#include <QFile>

#include <filesystem>
#include <system_error>

// Identity is compared with std::filesystem::equivalent, so two spellings of one file, or links to
// it, count as the same file.
bool COutputGuard::SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()),
                                                  error);
    // Any error, such as a path that does not exist yet, counts as different files, so a new
    // output never clashes.
    return !error && same;
}

QString COutputGuard::FirstClash(const QString &output, const QStringList &inputs)
{
    // Inputs are tried in list order and the first match is returned; an empty list gives an empty
    // string.
    for (const QString &input : inputs) {
        if (SameFile(output, input))
            return input;
    }
    return QString();
}

QString COutputGuard::SourceClashMessage(const QString &output)
{
    return QStringLiteral("不能把输出写到正在读取的文件上：\n%1\n请换一个文件名或目录！")
            .arg(output);
}
