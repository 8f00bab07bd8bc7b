// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliJson.h"

#include <QJsonArray>
#include <QJsonObject>

// Builds one file's entry. "inputs" appears only for join, and "error" only when the job failed.
// Info entries carry "info" (only when ok) in place of "outputs". "notes" is written for every
// entry, even when it is an empty array.
QJsonObject CCliJson::FileObject(const CliRequest &request, const CliFileResult &result)
{
    QJsonObject file;
    file[QStringLiteral("input")] = result.input;
    if (request.command == CliRequest::Join)
        file[QStringLiteral("inputs")] = QJsonArray::fromStringList(result.inputs);
    file[QStringLiteral("ok")] = result.ok;
    if (!result.ok)
        file[QStringLiteral("error")] = result.error;
    if (request.command == CliRequest::Info) {
        if (result.ok)
            file[QStringLiteral("info")] = result.info;
    } else {
        QJsonArray outputs;
        for (const CliOutput &output : result.outputs) {
            QJsonObject o;
            o[QStringLiteral("path")] = output.path;
            // A negative firstFrame marks an output with no frame range, so the four range fields
            // are left out instead of being written as meaningless numbers.
            if (output.firstFrame >= 0) {
                o[QStringLiteral("firstFrame")] = output.firstFrame;
                o[QStringLiteral("endFrame")] = output.endFrame;
                o[QStringLiteral("start")] = output.start;
                o[QStringLiteral("end")] = output.end;
            }
            if (!output.title.isEmpty())
                o[QStringLiteral("title")] = output.title;
            outputs.append(o);
        }
        // A failed job has written nothing (it removes what it began).
        file[QStringLiteral("outputs")] = result.ok ? outputs : QJsonArray();
    }
    file[QStringLiteral("notes")] = QJsonArray::fromStringList(result.notes);
    return file;
}

// The root "ok" is true only when no file failed and the run was not stopped. For example, three
// results with one failure give failed 1 and ok false. A stopped run with no failures still gives
// ok false, plus "interrupted": true.
QJsonDocument CCliJson::Document(const CliRequest &request,
                                 const std::vector<CliFileResult> &results, bool stopped)
{
    QJsonArray files;
    int failed = 0;
    for (const CliFileResult &result : results) {
        files.append(FileObject(request, result));
        failed += result.ok ? 0 : 1;
    }
    QJsonObject root;
    root[QStringLiteral("command")] = CCliArguments::CommandName(request.command);
    root[QStringLiteral("dryRun")] = request.dryRun;
    root[QStringLiteral("ok")] = failed == 0 && !stopped;
    root[QStringLiteral("failed")] = failed;
    if (stopped)
        root[QStringLiteral("interrupted")] = true;
    root[QStringLiteral("files")] = files;
    return QJsonDocument(root);
}
