// SPDX-License-Identifier: GPL-3.0-or-later
#include "COutputClaims.h"

#include "COutputGuard.h"

#include <QDir>
#include <QFileInfo>

COutputClaims::COutputClaims(const QStringList &inputs, bool force) : m_force(force)
{
    for (const QString &input : inputs)
        m_inputs.insert(Key(input), true);
}

// Two spellings of one path, such as "x/../a.mp3" and "a.mp3" in the same folder, give one key.
// Symbolic links are not resolved by this key.
QString COutputClaims::Key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Every path is checked under the lock before any is recorded. A refused call therefore takes
// none, and two jobs cannot both take one path between check and insert.
bool COutputClaims::Claim(const QStringList &outputs, const QString &owner,
                          const QStringList &sources, QString &error)
{
    std::lock_guard lock(m_mutex);
    for (const QString &path : outputs) {
        const QString clash = COutputGuard::FirstClash(path, sources);
        if (!clash.isEmpty() || m_inputs.contains(Key(path))) {
            error = QStringLiteral("输出文件“%1”是本次要读取的输入文件，不能覆盖").arg(path);
            return false;
        }
        // Another job's output first: with --force the two would write over each other.
        const auto it = m_owners.constFind(Key(path));
        if (it != m_owners.constEnd()) {
            error = QStringLiteral("输出文件“%1”与“%2”的输出同名").arg(path, it.value());
            return false;
        }
        const QFileInfo info(path);
        if (info.isDir()) {
            error = QStringLiteral("输出“%1”是一个文件夹，不能写成文件").arg(path);
            return false;
        }
        // A symbolic link counts even when its target is gone, because exists() follows the link
        // and would miss it.
        if ((info.exists() || info.isSymLink()) && !m_force) {
            error = QStringLiteral("输出文件“%1”已存在（加 --force 覆盖）").arg(path);
            return false;
        }
    }
    for (const QString &path : outputs)
        m_owners.insert(Key(path), owner);
    return true;
}
