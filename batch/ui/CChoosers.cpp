// SPDX-License-Identifier: GPL-3.0-or-later
#include "CChoosers.h"

#include <QFileDialog>

// Returns the chosen folder path, or an empty string on cancel; Qt's own dialog is used and lists
// folders only.
QString CChoosers::ChooseFolder(QWidget *owner)
{
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("选择目标文件夹"), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

// Converts the filter first, then asks for one file or for several; a cancel yields an empty list
// either way.
QStringList CChoosers::ChooseFiles(QWidget *owner, const QString &filter, bool multiple)
{
    const QString qtFilter = QtFilter(filter);
    if (multiple)
        return QFileDialog::getOpenFileNames(owner, QString(), QString(), qtFilter, nullptr,
                                             QFileDialog::DontUseNativeDialog);
    const QString file = QFileDialog::getOpenFileName(owner, QString(), QString(), qtFilter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled single choice gives an empty string, which becomes an empty list rather than a
    // list holding one empty entry.
    return file.isEmpty() ? QStringList() : QStringList { file };
}

QString CChoosers::QtFilter(const QString &filter)
{
    // Pairs of description and pattern; a description that already names its pattern is kept,
    // otherwise the pattern is added in brackets.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Walks description/pattern pairs, e.g. "MP3 (*.mp3)|*.mp3;*.mpa|" splits into three parts and
    // gives one pair; a trailing lone part has no partner and is skipped, and an empty description
    // ends the walk.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // Semicolons between patterns become Qt's spaces: "*.mp3;*.mpa" turns into "*.mp3 *.mpa".
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        const bool named = parts[i].contains(QLatin1Char('('));
        out << (named ? parts[i] : parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    // Qt separates filter entries with ";;".
    return out.join(QStringLiteral(";;"));
}
