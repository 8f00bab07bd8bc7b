// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMergeCompatibility.h"

#include "CFrameStream.h"
#include "FileAccess.h"
#include "Id3v2Size.h"

#include <QDir>
#include <QFile>

#include <cstdio>

std::optional<CMergeCompatibility::Format> CMergeCompatibility::FirstFrameFormat(
        const QString &path)
{
    // A file that cannot be opened yields no format.
    std::FILE *input = FileAccess::OpenStreamForRead(QFile::encodeName(path).toStdString());
    if (!input)
        return std::nullopt;
    std::optional<Format> format;
    // Bytes inside a leading tag can look like a frame header; start behind the tags.
    const int64_t start = Id3v2Size::Leading(fileno(input));
    if (fseeko(input, off_t(start), SEEK_SET) == 0) {
        CFrameStream stream;
        // Only the first frame found is used; its version, rate and channels stand for the whole
        // file.
        if (stream.ScanFrames(input, false, true) > 0) {
            const CStreamFrame *first = stream.Frame(0);
            format = Format{first->Version(), first->SampleRate(), first->Channels()};
        }
    }
    // The stream is closed on every path once it has been opened, including when no frame was
    // found.
    std::fclose(input);
    return format;
}

std::optional<CMergeCompatibility::Mismatch> CMergeCompatibility::FirstMismatch(
        const QStringList &inputs)
{
    std::optional<Format> expected;
    QString reference;
    for (const QString &path : inputs) {
        const std::optional<Format> format = FirstFrameFormat(path);
        // Unreadable inputs and inputs without a frame are skipped, so the reference is the first
        // input that has a frame, which is not always inputs[0].
        if (!format)
            continue;
        if (!expected) {
            expected = format;
            reference = path;
        } else if (*format != *expected) {
            // The search stops at the first difference; later inputs are not checked.
            return Mismatch{path, *format, reference, *expected};
        }
    }
    return std::nullopt;
}

QString CMergeCompatibility::Describe(const Format &format)
{
    // Version 3 is named MPEG-2.5, and any other value is printed as a number, for example 2 gives
    // "MPEG-2".
    const QString version = format.version == 3 ? QStringLiteral("MPEG-2.5")
                                                : QStringLiteral("MPEG-%1").arg(format.version);
    const QString channels =
            format.channels == 1 ? QStringLiteral("单声道") : QStringLiteral("立体声");
    return QStringLiteral("%1, %2 Hz, %3").arg(version).arg(format.sampleRate).arg(channels);
}

QString CMergeCompatibility::QuestionText(const Mismatch &mismatch)
{
    // Both paths are shown with the platform's separators.
    return QStringLiteral("下面文件的格式与第一个文件不同，合并后的文件可能无法正常播放：\n"
                          "%1\n    %2\n第一个文件：\n%3\n    %4\n\n仍然要合并吗？")
            .arg(QDir::toNativeSeparators(mismatch.path), Describe(mismatch.format),
                 QDir::toNativeSeparators(mismatch.reference), Describe(mismatch.expected));
}
