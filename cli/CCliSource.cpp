// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCliSource.h"

#include "CJobProgress.h"
#include "CMp3File.h"
#include "FileAccess.h"

#include <QFile>

// Opens the file, then scans it for frames, reporting the byte offset against the file size as
// progress. The callback returns false to end the scan once stop is seen. Null is returned with
// error set when the file cannot be opened, the scan was stopped, or no frame was found.
std::unique_ptr<CMp3File> CCliSource::Open(const QString &path, CJobProgress &progress,
                                           QString &error)
{
    auto file = std::make_unique<CMp3File>(QFile::encodeName(path).toStdString());
    if (file->Fd() < 0) {
        error = QStringLiteral("无法打开“%1”：%2")
                        .arg(path, QString::fromStdString(FileAccess::ErrorText(file->OpenError())));
        return nullptr;
    }
    const double size = double(file->FileSize());
    file->Scan([&](int64_t offset) {
        progress.Set(double(offset), size);
        return !progress.Stopped();
    });
    // Checked before the frame count, so a stopped scan reports the interruption and not a
    // no-frames error from a partial index.
    if (progress.Stopped()) {
        error = StoppedMessage(path);
        return nullptr;
    }
    if (file->Count() == 0) {
        error = QStringLiteral("“%1”中没有找到 MP3 音频帧").arg(path);
        return nullptr;
    }
    return file;
}

QString CCliSource::OneLine(const QString &text)
{
    QString line = text.trimmed();
    // A full-width colon at a line end joins the next line directly; any other line break becomes
    // a space.
    line.replace(QStringLiteral("：\n"), QStringLiteral("："));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString CCliSource::StoppedMessage(const QString &path)
{
    return QStringLiteral("已中断：“%1”没有处理完").arg(path);
}
