// SPDX-License-Identifier: GPL-3.0-or-later
#include "CInfoCommand.h"

#include "CCliSource.h"
#include "CExactSource.h"
#include "CId3v1Tag.h"
#include "CJobProgress.h"
#include "CMp3File.h"
#include "CMp3Frame.h"
#include "GbkCodec.h"
#include "MpegTables.h"

#include <QJsonValue>

namespace {

// Any version value other than the three known ones becomes "?".
QString VersionName(int version)
{
    switch (version) {
    case MpegTables::kMpeg1: return QStringLiteral("MPEG-1");
    case MpegTables::kMpeg2: return QStringLiteral("MPEG-2");
    case MpegTables::kMpeg25: return QStringLiteral("MPEG-2.5");
    default: return QStringLiteral("?");
    }
}

// Maps the layer value to 1, 2 or 3, and any other value to 0; Lines shows 0 as "?".
int LayerNumber(int layer)
{
    return layer == MpegTables::kLayer1 ? 1 : layer == MpegTables::kLayer2 ? 2
            : layer == MpegTables::kLayer3                                 ? 3
                                                                           : 0;
}

// Indexed by the two-bit channel mode. kModeTexts holds the display texts in the same order, and
// Lines depends on that order to map the JSON value back.
const char *const kModes[] = {"stereo", "joint stereo", "dual channel", "mono"};
const char *const kModeTexts[] = {"立体声", "联合立体声", "双声道", "单声道"};

// Tag bytes are decoded as GBK and trimmed of surrounding whitespace.
QString Field(const char *bytes)
{
    return GbkCodec::ToUnicode(QByteArray(bytes)).trimmed();
}

} // namespace

// Builds the info object from the index. The format comes from the first audio frame, and bit rate
// and length from all audio frames. Gapless counts and the header frame's kind come from
// CExactSource, then the ID3v1 fields are added. Lines reads only this object, so the two share
// its keys.
QJsonObject CInfoCommand::Describe(CMp3File &file)
{
    QJsonObject info;
    info[QStringLiteral("size")] = double(file.FileSize());
    info[QStringLiteral("frames")] = file.Count();

    const CExactSource source(file);
    const int h = source.HeaderFrames();
    const CLameHeader *header = source.Tag();
    // The first audio frame follows the header frames, or frame 0 when none follow them. When
    // Frame gives null, the format fields are left out and the rate stays 0.
    CMp3Frame *first = file.Frame(h < file.Count() ? h : 0);
    QJsonObject format;
    const int rate = first ? first->SampleRate() : 0;
    if (first) {
        format[QStringLiteral("version")] = VersionName(first->Version());
        format[QStringLiteral("layer")] = LayerNumber(first->Layer());
        format[QStringLiteral("sampleRate")] = rate;
        format[QStringLiteral("channels")] = first->Channels();
        format[QStringLiteral("channelMode")] = QLatin1String(kModes[first->ChannelMode() & 3]);
    }
    // Bit rate: the one rate of every audio frame, or the average of a varying one.
    int64_t audioBytes = 0;
    bool constant = true;
    // The rate counts as constant only if every audio frame has the first frame's bitrate index.
    for (int i = h; i < file.Count(); ++i) {
        const CMp3Frame *frame = file.Frame(i);
        audioBytes += frame->StoredLength();
        constant = constant && frame->BitrateIndex() == first->BitrateIndex();
    }
    const int audioFrames = file.Count() - h;
    const int spf = first ? MpegTables::SamplesPerFrame(first->Version(), first->Layer()) : 0;
    const int64_t rawSamples = int64_t(audioFrames) * spf;
    const bool gapless = source.Eligible() && source.HasGapless();
    // When the source is eligible and has gapless data, the encoder's total is used. Otherwise
    // samples are audio frames times samples per frame. For example, 1000 MPEG-1 Layer III frames
    // of 1152 samples give 1152000 samples, 26.122 s at 44100 Hz.
    const int64_t samples = gapless ? source.TotalSamples() : rawSamples;
    const double seconds = rate > 0 ? double(samples) / rate : 0.0;
    const double rawSeconds = rate > 0 ? double(rawSamples) / rate : 0.0;
    format[QStringLiteral("vbr")] = !constant;
    // A constant rate reports the frames' own rate. A varying one averages the audio bytes over
    // the raw length, not the gapless length. For example, 4000000 bytes over 250 s give 128000.
    format[QStringLiteral("bitrate")] = constant && first ? first->Bitrate()
            : rawSeconds > 0 ? int(double(audioBytes) * 8.0 / rawSeconds + 0.5)
                             : 0;
    info[QStringLiteral("format")] = format;
    info[QStringLiteral("audioFrames")] = audioFrames;
    info[QStringLiteral("samples")] = double(samples);
    info[QStringLiteral("seconds")] = seconds;
    info[QStringLiteral("duration")] = CCliTime::Format(seconds);
    // Null when there is no header frame. Otherwise the kind is tested as VBRI first, then Info,
    // and anything else is Xing.
    info[QStringLiteral("headerFrame")] = !header ? QJsonValue()
            : header->IsVbri()                    ? QJsonValue(QStringLiteral("VBRI"))
            : header->IsInfo()                    ? QJsonValue(QStringLiteral("Info"))
                                                  : QJsonValue(QStringLiteral("Xing"));
    if (header && !header->Encoder().empty())
        info[QStringLiteral("encoder")] = QString::fromStdString(header->Encoder()).trimmed();
    if (gapless) {
        info[QStringLiteral("encoderDelay")] = source.Delay();
        info[QStringLiteral("encoderPadding")] = source.Padding();
    }
    // Bytes before the first audio frame are reported as the size of the ID3v2 tag.
    info[QStringLiteral("id3v2Bytes")] = double(file.AudioStart());
    if (CId3v1Tag *tag = file.Id3v1Tag()) {
        QJsonObject id3;
        id3[QStringLiteral("title")] = Field(tag->Title());
        id3[QStringLiteral("artist")] = Field(tag->Artist());
        id3[QStringLiteral("album")] = Field(tag->Album());
        id3[QStringLiteral("year")] = Field(tag->Year());
        id3[QStringLiteral("comment")] = Field(tag->Comment());
        info[QStringLiteral("id3v1")] = id3;
    } else {
        // Written as an explicit null, which Lines tells apart with isObject.
        info[QStringLiteral("id3v1")] = QJsonValue();
    }
    return info;
}

// Terminal text built only from the object Describe made, so the text and the JSON agree. Missing
// keys read as 0 or an empty string.
QStringList CInfoCommand::Lines(const QString &path, const QJsonObject &info)
{
    const QJsonObject format = info[QStringLiteral("format")].toObject();
    // Looks the English mode name up again, giving -1 when it is absent, which leaves the mode
    // text empty.
    const int mode = QStringList({QLatin1String(kModes[0]), QLatin1String(kModes[1]),
                                  QLatin1String(kModes[2]), QLatin1String(kModes[3])})
                             .indexOf(format[QStringLiteral("channelMode")].toString());
    QStringList lines;
    lines << QStringLiteral("文件：%1").arg(path);
    // Indexed by layer number; values outside 0 to 3 show "?".
    static const char *const layers[] = {"?", "I", "II", "III"};
    const int layer = format[QStringLiteral("layer")].toInt();
    lines << QStringLiteral("格式：%1 Layer %2，%3 Hz，%4")
                     .arg(format[QStringLiteral("version")].toString())
                     .arg(QLatin1String(layers[layer >= 0 && layer <= 3 ? layer : 0]))
                     .arg(format[QStringLiteral("sampleRate")].toInt())
                     .arg(mode >= 0 ? QString::fromUtf8(kModeTexts[mode]) : QString());
    // Rounds to kbps, so 128000 and 127600 both give 128.
    const int kbps = (format[QStringLiteral("bitrate")].toInt() + 500) / 1000;
    lines << (format[QStringLiteral("vbr")].toBool()
                      ? QStringLiteral("比特率：可变，平均 %1 kbps").arg(kbps)
                      : QStringLiteral("比特率：%1 kbps").arg(kbps));
    const QString header = info[QStringLiteral("headerFrame")].toString();
    // Header frames are included in the frame count, and this line names their kind.
    lines << (header.isEmpty() ? QStringLiteral("帧数：%1").arg(info[QStringLiteral("frames")].toInt())
                               : QStringLiteral("帧数：%1（含 %2 文件头帧）")
                                         .arg(info[QStringLiteral("frames")].toInt())
                                         .arg(header));
    lines << QStringLiteral("时长：%1（%2 秒）")
                     .arg(info[QStringLiteral("duration")].toString())
                     .arg(info[QStringLiteral("seconds")].toDouble(), 0, 'f', 3);
    if (info.contains(QStringLiteral("encoder")))
        lines << QStringLiteral("编码器：%1").arg(info[QStringLiteral("encoder")].toString());
    if (info.contains(QStringLiteral("encoderDelay")))
        lines << QStringLiteral("编码延迟/填充：%1 / %2 个采样")
                         .arg(info[QStringLiteral("encoderDelay")].toInt())
                         .arg(info[QStringLiteral("encoderPadding")].toInt());
    // Zero bytes before the audio shows as no tag.
    const qint64 id3v2 = qint64(info[QStringLiteral("id3v2Bytes")].toDouble());
    lines << (id3v2 > 0 ? QStringLiteral("ID3v2 标签：%1 字节").arg(id3v2)
                        : QStringLiteral("ID3v2 标签：无"));
    const QJsonValue id3 = info[QStringLiteral("id3v1")];
    if (!id3.isObject()) {
        lines << QStringLiteral("ID3v1 标签：无");
    } else {
        const QJsonObject tag = id3.toObject();
        lines << QStringLiteral("标题：%1").arg(tag[QStringLiteral("title")].toString());
        lines << QStringLiteral("艺术家：%1").arg(tag[QStringLiteral("artist")].toString());
        lines << QStringLiteral("专辑：%1").arg(tag[QStringLiteral("album")].toString());
        lines << QStringLiteral("年份：%1").arg(tag[QStringLiteral("year")].toString());
        lines << QStringLiteral("注释：%1").arg(tag[QStringLiteral("comment")].toString());
    }
    return lines;
}

// The scan takes the job's whole progress range. The description and its text lines are then
// stored in the result. A file Open refuses leaves ok false with Open's error.
CliFileResult CInfoCommand::RunJob(int index, CJobProgress &progress)
{
    const QString path = m_request.inputs.value(index);
    CliFileResult result;
    result.input = path;
    progress.SetPhase(0.0, 1.0);
    const std::unique_ptr<CMp3File> file = CCliSource::Open(path, progress, result.error);
    if (!file)
        return result;
    result.info = Describe(*file);
    result.text = Lines(path, result.info);
    result.ok = true;
    return result;
}
