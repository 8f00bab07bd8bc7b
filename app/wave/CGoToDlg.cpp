// SPDX-License-Identifier: GPL-3.0-or-later
#include "CGoToDlg.h"

#include "CFrameGrid.h"
#include "CFrameTimeText.h"
#include "CMp3File.h"
#include "resource.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "fr=1186", "fr 1186", "帧 1186", "第 1186 帧", "1186 帧", and the times the program shows,
// "0:0:30(fr=1186)": a frame number.
const QRegularExpression kFrameForms[] = {
    QRegularExpression(QStringLiteral(R"(^(?:fr\s*=?|帧)\s*(\d+)$)"),
                       QRegularExpression::CaseInsensitiveOption),
    QRegularExpression(QStringLiteral(R"(^(?:第\s*)?(\d+)\s*帧$)")),
    QRegularExpression(QStringLiteral(R"(^[\d:.\s]*\(\s*fr\s*=\s*(\d+)\s*\)$)"),
                       QRegularExpression::CaseInsensitiveOption),
};

// The hint is appended to the "cannot recognise" error so the user sees the accepted forms.
const char kHint[] = "请输入时间（秒数如 75.5，或 时:分:秒 如 1:15.5、0:01:15.50）"
                     "或帧号（如 fr=2890 或 帧 2890）。";

} // namespace

// The file may be null; Parse() then reports that no MP3 file is open.
CGoToDlg::CGoToDlg(CMp3File *file, int cursorFrame, QWidget *parent)
    : QDialog(parent), m_file(file), m_edit(new QLineEdit(this))
{
    setObjectName(QString::number(IDD_GO_TO));
    setWindowTitle(QStringLiteral("转到"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("时间（秒数如 75.5，或 时:分:秒 如 1:15.5）\n"
                                            "或帧号（如 fr=2890 或 帧 2890）："),
                             this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
    m_edit->setObjectName(QString::number(IDC_GO_TO_EDIT));
    // The field starts with the cursor as the window shows it, "0:0:30(fr=1186)", selected, so
    // typing replaces it.
    const QString cursor = CFrameTimeText::Start(file, cursorFrame);
    m_edit->setText(cursor);
    m_edit->selectAll();
    layout->addWidget(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoToDlg::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString CGoToDlg::Normalized(const QString &text)
{
    // Full-width digits, colons, points, letters and brackets as typed with a Chinese input
    // method become their plain forms; so does the ideographic space.
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

bool CGoToDlg::Parse(const QString &text, CMp3File *file, int *frame, QString *error)
{
    const QString typed = Normalized(text);
    // A null file gives a count of 0 and is rejected below, before any use of the file.
    const int count = file ? file->Count() : 0;
    const QString name = file
        ? QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(file->FileName())))
        : QString();
    if (count <= 0) {
        *error = QStringLiteral("没有打开的 MP3 文件。");
        return false;
    }
    // Frame forms are tried before times, so "0:0:30(fr=1186)" goes to frame 1186 by the third
    // pattern and its time part is ignored.
    for (const QRegularExpression &form : kFrameForms) {
        const QRegularExpressionMatch match = form.match(typed);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qlonglong number = match.captured(1).toLongLong(&ok);
        // A number too long for toLongLong fails ok and gets the same range message: with 2891
        // frames, only 0 to 2890 are accepted.
        if (!ok || number < 0 || number >= count) {
            *error = QStringLiteral("帧号必须在 0 到 %1 之间：\n%2").arg(count - 1).arg(name);
            return false;
        }
        *frame = static_cast<int>(number);
        return true;
    }
    // A plain number is seconds, as the label says ("秒" may follow it); times with colons as
    // the window shows them.
    QString time = typed;
    if (time.endsWith(QStringLiteral("秒")))
        time = time.chopped(1).trimmed() + QLatin1Char('s');
    int64_t microseconds = 0;
    const bool plain = !time.isEmpty()
        && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
    // Bare digits such as "75" get an "s" appended, so they are read as seconds; any other text,
    // "75.5" included, goes to ParseTime as typed.
    if (!CFrameTimeText::ParseTime(plain ? time + QLatin1Char('s') : time, &microseconds)) {
        *error = QStringLiteral("无法识别“%1”：").arg(text.trimmed()) + QString::fromUtf8(kHint);
        return false;
    }
    const int64_t found = CFrameGrid::Of(*file).FrameOfMicroseconds(microseconds);
    // A time at or past the end maps to a frame index of at least count and is rejected with the
    // file's duration.
    if (found >= count) {
        *error = QStringLiteral("时间“%1”超出了文件的长度 %2：\n%3")
                     .arg(text.trimmed(), CFrameTimeText::Duration(file), name);
        return false;
    }
    *frame = static_cast<int>(found);
    return true;
}

void CGoToDlg::accept()
{
    QString error;
    // m_frame is written only on success; on an error the dialog stays open with the text selected
    // for retyping.
    if (!Parse(m_edit->text(), m_file, &m_frame, &error)) {
        QMessageBox::critical(this, QStringLiteral("错误"), error);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    QDialog::accept();
}
