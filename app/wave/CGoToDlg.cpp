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
#include <QVBoxLayout>

CGoToDlg::CGoToDlg(CMp3File *file, int cursorFrame, QWidget *parent)
    : QDialog(parent), m_file(file), m_edit(new QLineEdit(this))
{
    setObjectName(QString::number(IDD_GO_TO));
    setWindowTitle(QStringLiteral("转到"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(
        QStringLiteral("时间（H:MM:SS.ss、MM:SS.ss 或秒数，如 75.5）或帧号："), this);
    label->setBuddy(m_edit);
    layout->addWidget(label);
    m_edit->setObjectName(QString::number(IDC_GO_TO_EDIT));
    // The field starts with the cursor's frame number, selected, so typing replaces it.
    m_edit->setText(QString::number(cursorFrame));
    m_edit->selectAll();
    layout->addWidget(m_edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoToDlg::reject);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

bool CGoToDlg::Parse(const QString &text, CMp3File *file, int *frame, QString *error)
{
    const QString typed = text.trimmed();
    const int count = file ? file->Count() : 0;
    const QString name = file
        ? QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(file->FileName())))
        : QString();
    if (count <= 0) {
        *error = QStringLiteral("没有打开的 MP3 文件。");
        return false;
    }
    int64_t microseconds = 0;
    if (CFrameTimeText::ParseTime(typed, &microseconds)) {
        const int64_t found = CFrameGrid::Of(*file).FrameOfMicroseconds(microseconds);
        if (found >= count) {
            *error = QStringLiteral("时间“%1”超出了文件的长度 %2：\n%3")
                         .arg(typed, CFrameTimeText::Duration(file), name);
            return false;
        }
        *frame = static_cast<int>(found);
        return true;
    }
    bool ok = false;
    const qlonglong number = typed.toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("无法识别“%1”：请输入时间（H:MM:SS.ss、MM:SS.ss 或秒数，"
                                "如 75.5）或帧号。")
                     .arg(typed);
        return false;
    }
    if (number < 0 || number >= count) {
        *error = QStringLiteral("帧号必须在 0 到 %1 之间：\n%2").arg(count - 1).arg(name);
        return false;
    }
    *frame = static_cast<int>(number);
    return true;
}

void CGoToDlg::accept()
{
    QString error;
    if (!Parse(m_edit->text(), m_file, &m_frame, &error)) {
        QMessageBox::critical(this, QStringLiteral("错误"), error);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    QDialog::accept();
}
