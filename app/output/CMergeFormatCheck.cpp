/*
 * Checks whether the files to be merged share the MPEG version, sample rate and channel count of
 * their first audio frame, and builds a message that names the first one that differs. FirstFormat
 * opens a file, skips any leading ID3v2 tags and reads the first frame. Mismatch calls FirstFormat
 * for each input in order, takes the first readable one as the reference, and lists each field of
 * the first differing input.
 */
#include "CMergeFormatCheck.h"

#include "CFrameStream.h"
#include "FileAccess.h"
#include "Id3v2Size.h"

#include <QFile>

#include <cstdio>

bool CMergeFormatCheck::FirstFormat(const QString &path, Format &format)
{
    std::FILE *input = FileAccess::OpenStreamForRead(QFile::encodeName(path).toStdString());
    // On failure `format` is left as it was, and the caller skips this input.
    if (!input)
        return false;
    // Bytes inside a leading tag can look like a frame header; start behind the tags.
    const int64_t start = Id3v2Size::Leading(fileno(input));
    bool found = false;
    if (fseeko(input, off_t(start), SEEK_SET) == 0) {
        CFrameStream stream;
        if (stream.ScanFrames(input, false, true) > 0) {
            const CStreamFrame *frame = stream.Frame(0);
            format = {frame->Version(), frame->SampleRate(), frame->Channels()};
            found = true;
        }
    }
    std::fclose(input);
    return found;
}

QString CMergeFormatCheck::VersionText(int version)
{
    switch (version) {
    case 1:
        return QStringLiteral("MPEG-1");
    case 2:
        return QStringLiteral("MPEG-2");
    case 3:
        return QStringLiteral("MPEG-2.5");
    default:
        // Any other value is given a label for a reserved version instead of a number.
        return QStringLiteral("MPEG（保留版本）");
    }
}

QString CMergeFormatCheck::Mismatch(const QStringList &inputs)
{
    QString firstPath;
    Format first;
    for (const QString &path : inputs) {
        Format format;
        if (!FirstFormat(path, format))
            continue;
        // An empty firstPath means no reference has been found yet; the first readable input
        // becomes the reference and is not compared.
        if (firstPath.isEmpty()) {
            firstPath = path;
            first = format;
            continue;
        }
        // Inputs that match the reference in all three fields are passed over.
        if (format == first)
            continue;
        QStringList differences;
        if (format.version != first.version)
            differences << QStringLiteral("MPEG 版本 %1（第一个文件为 %2）")
                                   .arg(VersionText(format.version), VersionText(first.version));
        if (format.sampleRate != first.sampleRate)
            differences << QStringLiteral("采样率 %1 Hz（第一个文件为 %2 Hz）")
                                   .arg(format.sampleRate)
                                   .arg(first.sampleRate);
        if (format.channels != first.channels)
            differences << QStringLiteral("声道数 %1（第一个文件为 %2）")
                                   .arg(format.channels)
                                   .arg(first.channels);
        // For a reference at 44100 Hz and an input at 22050 Hz with the same version and channels,
        // only the sample-rate line is listed; several differences are joined with "；".
        return QStringLiteral("以下文件的音频格式与第一个文件 %1 不同：\n%2\n%3\n"
                              "合并后的文件可能无法正常播放。")
                .arg(firstPath, path, differences.join(QStringLiteral("；")));
    }
    // An empty string means that all readable inputs agree, including when fewer than two of them
    // could be read.
    return QString();
}
