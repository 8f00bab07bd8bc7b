// SPDX-License-Identifier: GPL-3.0-or-later
#include "CCutPointImport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>
#include <memory>

#include "CCueSheet.h"
#include "CFrameGrid.h"
#include "CLabelFile.h"
#include "CMp3File.h"
#include "FileAccess.h"
#include "GbkCodec.h"

bool CCutPointImport::ReadFile(const QString &path, QByteArray &bytes, QString &error)
{
    bytes.clear();
    int code = 0;
    // The unique_ptr closes the stream with fclose on every return path.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream(
        FileAccess::OpenStreamForRead(QFile::encodeName(path).toStdString(), &code), &std::fclose);
    if (!stream) {
        error = QStringLiteral("无法打开文件“%1”：%2")
                    .arg(path, QString::fromStdString(FileAccess::ErrorText(code)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        // Reads 64 KiB at a time, and a short read ends the loop. That short read comes from end
        // of file or from an error, which ferror tells apart below.
        const size_t n = std::fread(buffer, 1, sizeof buffer, stream.get());
        if (n > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        // The size is checked after each chunk, so a file that is too large is refused once it
        // passes kMaxFileBytes, having read at most one chunk beyond it; bytes is then emptied.
        if (bytes.size() > kMaxFileBytes) {
            error = QStringLiteral("文件“%1”过大，不是分割点列表").arg(path);
            bytes.clear();
            return false;
        }
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(stream.get())) {
        error = QStringLiteral("读取文件“%1”时出错").arg(path);
        bytes.clear();
        return false;
    }
    return true;
}

bool CCutPointImport::WriteFile(const QString &path, const QByteArray &bytes, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString CCutPointImport::DecodeText(const QByteArray &bytes)
{
    // A byte order mark names UTF-16; without one, UTF-16 text is full of NUL bytes and taken
    // for binary data.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE marks little-endian and FE FF big-endian; the two mark bytes are skipped before
        // decoding.
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        return utf16.decode(bytes.mid(2));
    }
    QByteArray body = bytes;
    // A UTF-8 byte order mark is dropped so that it does not appear as the first character.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // Only text with no invalid UTF-8 sequence is taken as UTF-8; anything else falls back to GBK.
    if (!utf8.hasError())
        return text;
    // GbkCodec stops at a NUL (tag fields are padded with them); text files have none.
    QByteArray gbk = body;
    gbk.replace('\0', ' ');
    return GbkCodec::ToUnicode(gbk);
}

bool CCutPointImport::IsBinary(const QByteArray &bytes)
{
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // Without a UTF-16 mark, any NUL byte means binary at once.
    if (!utf16 && bytes.contains('\0'))
        return true;
    // Text holds tabs and line ends; binary data read as text is strewn with other control
    // characters and with bytes no encoding accepts. A few of them are tolerated.
    const QString text = DecodeText(bytes);
    qsizetype odd = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u == 0x7F
            || u == 0xFFFD)
            ++odd;
    }
    // More than one odd character in 20 (5%) counts as binary: 51 in 1000 is binary, 50 is not.
    return odd * 20 > text.size();
}

namespace {
CCutPointImport Failed(const QString &error, bool *ok, const QStringList &details = {})
{
    CCutPointImport result;
    // A failed import still holds one piece, so callers always find piece 0. The error is the
    // first warning, followed by the details.
    result.pieces.resize(1);
    result.warnings << error << details;
    if (ok)
        *ok = false;
    return result;
}

// The read bytes are no sheet or label list at all: empty, or binary data.
bool NotText(const QString &path, const QByteArray &bytes, QString &error)
{
    // Bytes that are only whitespace count as empty.
    if (bytes.trimmed().isEmpty())
        error = QStringLiteral("没有导入分割点：文件“%1”是空的").arg(path);
    else if (CCutPointImport::IsBinary(bytes))
        error = QStringLiteral("没有导入分割点：文件“%1”不是文本文件（是二进制数据）").arg(path);
    else
        return false;
    return true;
}

// Warnings of a file read from disk say which file they are about.
void NameFile(CCutPointImport &result, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Each warning is prefixed with the file's name, not its whole path.
    for (QString &w : result.warnings)
        w = QStringLiteral("%1：%2").arg(name, w);
}
} // namespace

CCutPointImport CCutPointImport::FromCueFile(const QString &path, const CMp3File &file, bool *ok)
{
    QByteArray bytes;
    QString error;
    if (!ReadFile(path, bytes, error) || NotText(path, bytes, error))
        return Failed(error, ok);
    CCueSheet sheet;
    sheet.Parse(bytes);
    // The MP3 is compared by its base name only, just as Map strips the directories from the FILE
    // entries.
    CCutPointImport result = sheet.Map(
        CFrameGrid::Of(file), QFileInfo(QFile::decodeName(file.FileName().c_str())).fileName());
    // NameFile runs before the checks, so the details passed to Failed carry the sheet's name. The
    // failure message itself names the full path.
    NameFile(result, path);
    // A sheet with no track at all is told apart from tracks that gave no cut, such as every track
    // landing at frame 0 or past the end.
    if (sheet.Tracks().empty()) {
        return Failed(QStringLiteral("没有导入分割点：文件“%1”中没有曲目（TRACK 及其 INDEX 01）")
                          .arg(path),
                      ok, result.warnings);
    }
    if (result.cuts.empty()) {
        return Failed(QStringLiteral("没有导入分割点：文件“%1”中没有在文件开头之后、结尾之前开始的曲目")
                          .arg(path),
                      ok, result.warnings);
    }
    if (ok)
        *ok = true;
    return result;
}

CCutPointImport CCutPointImport::FromLabelFile(const QString &path, const CMp3File &file, bool *ok)
{
    QByteArray bytes;
    QString error;
    if (!ReadFile(path, bytes, error) || NotText(path, bytes, error))
        return Failed(error, ok);
    CLabelFile labels;
    labels.Parse(bytes);
    // Labels are mapped onto the same kind of frame grid that CUE sheets use.
    CCutPointImport result = labels.Map(CFrameGrid::Of(file));
    NameFile(result, path);
    // These are the same two failure cases as for CUE sheets: no label line was read, or the
    // labels gave no cut inside the file.
    if (labels.Labels().empty()) {
        return Failed(QStringLiteral("没有导入分割点：文件“%1”中没有有效的标签行"
                                     "（每行为开始秒数、结束秒数和名称，以制表符分开）")
                          .arg(path),
                      ok, result.warnings);
    }
    if (result.cuts.empty()) {
        return Failed(QStringLiteral("没有导入分割点：文件“%1”中没有在文件开头之后、结尾之前的标签")
                          .arg(path),
                      ok, result.warnings);
    }
    if (ok)
        *ok = true;
    return result;
}
