// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own file and folder choosers as the pages use them (not the desktop's native dialogs, so
// that they look the same everywhere and tests can drive them). Filters come in the "a|b|" form.

#include <QStringList>

class QWidget;

class CChoosers final
{
public:
    // "选择目标文件夹"; an empty string when cancelled.
    static QString ChooseFolder(QWidget *owner);
    static QStringList ChooseFiles(QWidget *owner, const QString &filter, bool multiple);
    // "mp3文件 (*.mp3)|*.mp3|" becomes "mp3文件 (*.mp3)".
    static QString QtFilter(const QString &filter);
};
