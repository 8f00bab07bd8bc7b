// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMP3InfoRows.h"

#include "CId3v1Tag.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "GbkCodec.h"

#include <QFile>

std::vector<CMP3InfoRows::Row> CMP3InfoRows::Build(CMp3File &file)
{
    // Separator rows carry "----" in both columns and split the path, format and tag groups.
    const QString separator = QStringLiteral("----");
    std::vector<Row> rows;
    rows.emplace_back(QStringLiteral("文件名："),
                      QFile::decodeName(QByteArray::fromStdString(file.FileName())));
    rows.emplace_back(separator, separator);

    // These stay empty when Frame(0) gives none, so the three format rows still appear, with blank
    // values.
    QString sampleRate, bitrate, channels;
    // Sample rate, bitrate and channels come from frame 0 alone, so they describe the first frame
    // rather than the whole file.
    if (CMp3Frame *first = file.Frame(0)) {
        sampleRate = QStringLiteral("%1 Hz").arg(first->SampleRate());
        bitrate = QStringLiteral("%1 比特/秒").arg(first->Bitrate());
        channels = QString::number(first->Channels());
    }
    rows.emplace_back(QStringLiteral("采样率："), sampleRate);
    rows.emplace_back(QStringLiteral("比特率："), bitrate);
    rows.emplace_back(QStringLiteral("声道："), channels);
    // Always listed, from Count(), even when no frame is present.
    rows.emplace_back(QStringLiteral("帧数："), QStringLiteral("%1 帧").arg(file.Count()));
    rows.emplace_back(separator, separator);

    if (CId3v1Tag *tag = file.Id3v1Tag()) {
        // Each tag field is copied into a QByteArray and decoded as GBK before it is shown.
        rows.emplace_back(QStringLiteral("标题："), GbkCodec::ToUnicode(QByteArray(tag->Title())));
        rows.emplace_back(QStringLiteral("艺术家："),
                          GbkCodec::ToUnicode(QByteArray(tag->Artist())));
        rows.emplace_back(QStringLiteral("专辑："), GbkCodec::ToUnicode(QByteArray(tag->Album())));
        rows.emplace_back(QStringLiteral("年份："), GbkCodec::ToUnicode(QByteArray(tag->Year())));
        rows.emplace_back(QStringLiteral("注释："),
                          GbkCodec::ToUnicode(QByteArray(tag->Comment())));
    } else {
        // Without an ID3v1 tag, one row carries the note as its label and an empty value instead
        // of the five tag rows.
        rows.emplace_back(QStringLiteral("ID3 标签没找到！"), QString());
    }
    return rows;
}
