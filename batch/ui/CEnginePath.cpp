// SPDX-License-Identifier: GPL-3.0-or-later
#include "CEnginePath.h"

#include <QFile>

std::string CEnginePath::ToEngine(const QString &path)
{
    // encodeName gives the path in the local 8-bit file-name encoding; FromEngine's decodeName
    // reverses it.
    return QFile::encodeName(path).toStdString();
}

QString CEnginePath::FromEngine(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string CEnginePath::TimeText(const QString &text)
{
    // Characters outside Latin-1 become '?', one byte each.
    return text.toLatin1().toStdString();
}
