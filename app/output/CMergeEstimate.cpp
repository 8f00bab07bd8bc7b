// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMergeEstimate.h"

#include "CFrameStream.h"
#include "FileAccess.h"
#include "Id3v2Size.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

CMergeEstimate::Info CMergeEstimate::ForFile(const QString &path)
{
    Info info;
    const QByteArray name = QFile::encodeName(path);
    // Without waiting and regular files only: a named pipe in the list must not hang the dialog.
    if (std::FILE *input = FileAccess::OpenStreamForRead(name.toStdString())) {
        // Bytes inside a leading tag can look like a frame header; start behind the tags.
        const int64_t start = Id3v2Size::Leading(fileno(input));
        if (fseeko(input, off_t(start), SEEK_SET) == 0) {
            CFrameStream stream;
            if (stream.ScanFrames(input, false, true) > 0)
                info.bitrate = stream.FirstBitrate();
        }
        std::fclose(input);
    }
    info.size = QFileInfo(path).size();
    info.seconds = Seconds(info.size, info.bitrate);
    return info;
}

int64_t CMergeEstimate::Seconds(int64_t size, int bitrate)
{
    const int bytesPerSecond = bitrate / 8;
    return bytesPerSecond != 0 ? size / bytesPerSecond : 0;
}

QString CMergeEstimate::BitrateText(int bitrate)
{
    return QStringLiteral("%1 kbps").arg(bitrate / 1000);
}

QString CMergeEstimate::TimeText(int64_t seconds)
{
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60).arg(seconds % 60);
}

QString CMergeEstimate::TotalText(int64_t seconds)
{
    return QStringLiteral("总时长： ") + TimeText(seconds);
}
