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
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream(
        FileAccess::OpenStreamForRead(QFile::encodeName(path).toStdString(), &code), &std::fclose);
    if (!stream) {
        error = QStringLiteral("无法打开文件“%1”：%2")
                    .arg(path, QString::fromStdString(FileAccess::ErrorText(code)));
        return false;
    }
    char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stream.get());
        if (n > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        if (bytes.size() > kMaxFileBytes) {
            error = QStringLiteral("文件“%1”过大，不是切割点列表").arg(path);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString CCutPointImport::DecodeText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // GbkCodec stops at a NUL (tag fields are padded with them); text files have none.
    QByteArray gbk = body;
    gbk.replace('\0', ' ');
    return GbkCodec::ToUnicode(gbk);
}

namespace {
CCutPointImport Failed(const QString &error, bool *ok)
{
    CCutPointImport result;
    result.pieces.resize(1);
    result.warnings << error;
    if (ok)
        *ok = false;
    return result;
}

// Warnings of a file read from disk say which file they are about.
void NameFile(CCutPointImport &result, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (QString &w : result.warnings)
        w = QStringLiteral("%1：%2").arg(name, w);
}
} // namespace

CCutPointImport CCutPointImport::FromCueFile(const QString &path, const CMp3File &file, bool *ok)
{
    QByteArray bytes;
    QString error;
    if (!ReadFile(path, bytes, error))
        return Failed(error, ok);
    if (ok)
        *ok = true;
    CCueSheet sheet;
    sheet.Parse(bytes);
    CCutPointImport result = sheet.Map(
        CFrameGrid::Of(file), QFileInfo(QFile::decodeName(file.FileName().c_str())).fileName());
    NameFile(result, path);
    return result;
}

CCutPointImport CCutPointImport::FromLabelFile(const QString &path, const CMp3File &file, bool *ok)
{
    QByteArray bytes;
    QString error;
    if (!ReadFile(path, bytes, error))
        return Failed(error, ok);
    if (ok)
        *ok = true;
    CLabelFile labels;
    labels.Parse(bytes);
    CCutPointImport result = labels.Map(CFrameGrid::Of(file));
    NameFile(result, path);
    return result;
}
