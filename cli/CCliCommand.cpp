// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliCommand.h"

#include "CCutCommand.h"
#include "CInfoCommand.h"
#include "CJoinCommand.h"
#include "CSplitCommand.h"
#include "CWavCommand.h"

#include <QDir>
#include <QFileInfo>

// Builds the command object for the request and provides the helpers the commands share for
// placing outputs. Make picks the concrete class by request.command and passes the request and the
// claims by reference, so both must outlive the command. MakeFolder accepts an empty name or an
// existing directory as it is, refuses a path that exists as something else, and otherwise creates
// the whole chain; MakeFolderFor applies it to a file's parent. SingleOutput resolves -o; for
// example, input /a/x.mp3 with no -o and default name x.cut.MP3 gives /a/x.cut.MP3.
std::unique_ptr<CCliCommand> CCliCommand::Make(const CliRequest &request, COutputClaims &claims)
{
    switch (request.command) {
    case CliRequest::Info: return std::make_unique<CInfoCommand>(request, claims);
    case CliRequest::Split: return std::make_unique<CSplitCommand>(request, claims);
    case CliRequest::Cut: return std::make_unique<CCutCommand>(request, claims);
    case CliRequest::Join: return std::make_unique<CJoinCommand>(request, claims);
    case CliRequest::Wav: return std::make_unique<CWavCommand>(request, claims);
    }
    return nullptr;
}

bool CCliCommand::MakeFolder(const QString &folder, QString &error)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    if (QFileInfo::exists(folder)) {
        error = QStringLiteral("输出目录“%1”不是文件夹").arg(folder);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("无法创建输出目录“%1”").arg(folder);
        return false;
    }
    return true;
}

bool CCliCommand::MakeFolderFor(const QString &file, QString &error)
{
    return MakeFolder(QFileInfo(file).path(), error);
}

QString CCliCommand::SingleOutput(const QString &input, const QString &defaultName) const
{
    const QString &output = m_request.output;
    if (output.isEmpty())
        return QDir(QFileInfo(input).path()).filePath(defaultName);
    if (output.endsWith(QLatin1Char('/')) || QFileInfo(output).isDir())
        return QDir(output).filePath(defaultName);
    return output;
}
