// SPDX-License-Identifier: GPL-3.0-or-later
// The MP3 information dialog on its real list, for a tagged, an untagged and a frameless file.
#include "CMP3InfoDlg.h"
#include "CMp3File.h"
#include "ModalHelper.h"
#include "resource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QString::fromLatin1(name);
}

using Rows = QList<QPair<QString, QString>>;

Rows ListRows(CMP3InfoDlg &dialog)
{
    Rows rows;
    QTreeWidget *list = Control<QTreeWidget>(&dialog, IDC_INFO_LIST);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append({ list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1) });
    return rows;
}

} // namespace

class TestMp3InfoDialog final : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
};

void TestMp3InfoDialog::rows_data()
{
    QTest::addColumn<QString>("source"); // fixture copied into the test folder
    QTest::addColumn<QByteArray>("tail"); // bytes appended to it
    QTest::addColumn<Rows>("format"); // rows 3 to 6
    QTest::addColumn<Rows>("tag"); // rows from 8 on

    const Rows cbr128
        = { { "采样率：", "44100 Hz" }, { "比特率：", "128000 比特/秒" }, { "声道：", "2" } };
    // The fixture's tag has a GBK title and artist, and an ID3v1.1 track number in the comment.
    QTest::newRow("GBK tag") << "id3v1_gbk_mpeg1_44k.mp3" << QByteArray() << cbr128
                             << Rows { { "标题：", "测试标题" },
                                       { "艺术家：", "歌手甲" },
                                       { "专辑：", "Album" },
                                       { "年份：", "2024" },
                                       { "注释：", "Comment" } };
    QTest::newRow("no tag") << "mpeg1_44k_cbr128_stereo.mp3" << QByteArray() << cbr128
                            << Rows { { "ID3 标签没找到！", "" } };
    QTest::newRow("mono MPEG-2") << "mpeg2_22k_cbr64_mono.mp3" << QByteArray()
                                 << Rows { { "采样率：", "22050 Hz" },
                                           { "比特率：", "64000 比特/秒" },
                                           { "声道：", "1" } }
                                 << Rows { { "ID3 标签没找到！", "" } };
    // Without frames the format rows stay empty instead of describing a frame that is not there.
    QTest::newRow("no frames, tagged")
        << "" << QByteArray("TAG") + QByteArray(125, 'x')
        << Rows { { "采样率：", "" }, { "比特率：", "" }, { "声道：", "" } }
        << Rows { { "标题：", QString(30, u'x') },
                  { "艺术家：", QString(30, u'x') },
                  { "专辑：", QString(30, u'x') },
                  { "年份：", "xxxx" },
                  { "注释：", QString(30, u'x') } };
}

void TestMp3InfoDialog::rows()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, tail);
    QFETCH(Rows, format);
    QFETCH(Rows, tag);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("歌曲.mp3"));
    QByteArray bytes;
    if (!source.isEmpty()) {
        QFile in(Fixture(source.toLatin1().constData()));
        QVERIFY(in.open(QIODevice::ReadOnly));
        bytes = in.readAll();
    }
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes + tail);
    out.close();

    CMp3File file(QFile::encodeName(path).toStdString());
    file.Scan();
    CMP3InfoDlg dialog(&file);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("MP3 信息"));
    QVERIFY(Control<QTreeWidget>(&dialog, IDC_INFO_LIST)->isHeaderHidden());

    Rows expected = { { "文件名：", path }, { "----", "----" } };
    expected += format;
    expected += { { "帧数：", QStringLiteral("%1 帧").arg(file.Count()) }, { "----", "----" } };
    expected += tag;
    QCOMPARE(ListRows(dialog), expected);
    if (!source.isEmpty())
        QVERIFY(file.Count() > 0);
    // With QUORVEL_SCREENSHOTS=<folder> the tagged file's dialog is saved there.
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (!shots.isEmpty() && QByteArray(QTest::currentDataTag()) == "GBK tag")
        dialog.grab().save(shots + QStringLiteral("/dialogs-mp3-info.png"));
}

QTEST_MAIN(TestMp3InfoDialog)
#include "tst_mp3infodialog.moc"
