// SPDX-License-Identifier: GPL-3.0-or-later
#include "CAddCutPointDlg.h"

#include "CFrameGrid.h"
#include "CFrameTimeText.h"
#include "CIntegerCheck.h"
#include "CMp3File.h"
#include "resource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tags a widget with its resource id as its object name, so it can be looked up by that number. It
// returns the same pointer, so creating and tagging fit in one expression.
template <typename W>
W *Named(W *widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CAddCutPointDlg::CAddCutPointDlg(CMp3File *file, QWidget *parent)
    : QDialog(parent)
    , m_file(file)
{
    setObjectName(QString::number(IDD_ADD_CUTPOINT));
    setWindowTitle(QStringLiteral("增加分割点"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_frameMode
        = Named(new QRadioButton(QStringLiteral("从帧增加分割点："), this), IDC_ADD_MODE_FRAME);
    m_frameLabel = Named(new QLabel(QStringLiteral("增加一个分割点在"), this), IDC_ADD_FRAME_LABEL);
    // The fields start from the request's defaults (frame 0, parts 0), because m_request has not
    // been changed yet.
    m_frameEdit = Named(new QLineEdit(QString::number(m_request.frame), this), IDC_ADD_FRAME);
    m_rangeLabel = Named(new QLabel(this), IDC_ADD_RANGE_LABEL);
    m_partsMode = Named(new QRadioButton(QStringLiteral("增加二个或更多分割点："), this),
                        IDC_ADD_MODE_PARTS);
    m_partsLabel
        = Named(new QLabel(QStringLiteral("平均分割 mp3 文件为"), this), IDC_ADD_PARTS_LABEL);
    m_partsEdit = Named(new QLineEdit(QString::number(m_request.parts), this), IDC_ADD_PARTS);
    m_partsUnit = Named(new QLabel(QStringLiteral("等份"), this), IDC_ADD_PARTS_UNIT);
    m_clearOld = Named(new QCheckBox(QStringLiteral("清除旧的分割点"), this), IDC_ADD_CLEAR_OLD);
    m_frameEdit->setMinimumWidth(90);
    // This must come after m_frameEdit is created, since it sets that field's tooltip; a caller
    // may switch it off later.
    SetAcceptTimes(true);
    m_partsEdit->setMinimumWidth(90);

    auto *ok = Named(new QPushButton(QStringLiteral("确定(&O)"), this), IDOK);
    auto *cancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), IDCANCEL);
    ok->setDefault(true);

    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(m_frameMode, 0, 0, 1, 4);
    grid->addWidget(m_frameLabel, 1, 1);
    grid->addWidget(m_frameEdit, 1, 2);
    grid->addWidget(m_rangeLabel, 1, 3);
    grid->addWidget(m_partsMode, 2, 0, 1, 4);
    grid->addWidget(m_partsLabel, 3, 1);
    grid->addWidget(m_partsEdit, 3, 2);
    grid->addWidget(m_partsUnit, 3, 3);
    grid->addWidget(m_clearOld, 4, 1, 1, 3);
    grid->setRowMinimumHeight(2, 30);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a user click emits clicked, so the constructor sets the first mode itself at its end.
    connect(m_frameMode, &QRadioButton::clicked, this, [this] {
        SetMode(CAddCutPointRequest::AtFrame);
        m_frameEdit->setFocus(Qt::OtherFocusReason);
    });
    connect(m_partsMode, &QRadioButton::clicked, this, [this] {
        SetMode(CAddCutPointRequest::EqualParts);
        m_partsEdit->setFocus(Qt::OtherFocusReason);
    });

    // Without a file the range label stays empty. For a file of 100 frames it shows 0 to 99.
    if (m_file)
        m_rangeLabel->setText(QStringLiteral("(0 至 %1)").arg(m_file->Count() - 1));
    // setChecked does not emit clicked, so SetMode is called directly to enable the frame row and
    // disable the parts row.
    m_frameMode->setChecked(true);
    SetMode(CAddCutPointRequest::AtFrame);
}

void CAddCutPointDlg::SetAcceptTimes(bool on)
{
    m_acceptTimes = on;
    m_frameEdit->setToolTip(
        on ? QStringLiteral("帧号，或时间：H:MM:SS.ss、MM:SS.ss 或带小数点的秒数（如 75.5）")
           : QString());
}

void CAddCutPointDlg::SetMode(int mode)
{
    // The mode goes into the request at once, so Request() reports the radio button chosen last.
    m_request.mode = mode;
    UpdateEnabling();
}

void CAddCutPointDlg::UpdateEnabling()
{
    // The clear-old box sits with the parts row, since clearing only applies to an equal-part
    // division.
    const bool atFrame = m_request.mode == CAddCutPointRequest::AtFrame;
    m_frameLabel->setEnabled(atFrame);
    m_frameEdit->setEnabled(atFrame);
    m_partsLabel->setEnabled(!atFrame);
    m_partsEdit->setEnabled(!atFrame);
    m_partsUnit->setEnabled(!atFrame);
    m_clearOld->setEnabled(!atFrame);
}

void CAddCutPointDlg::accept()
{
    // Both fields must hold integers, the one of the other mode too; no range is imposed. The
    // frame field also takes a time, which names the frame that contains it.
    int frame = 0;
    int parts = 0;
    int64_t microseconds = 0;
    // A time is tried only when there is a file, because turning it into a frame needs the file's
    // frame grid. Otherwise the text must read as an integer.
    const bool isTime
        = m_acceptTimes && m_file && CFrameTimeText::ParseTime(m_frameEdit->text(), &microseconds);
    if (isTime) {
        const int64_t found = CFrameGrid::Of(*m_file).FrameOfMicroseconds(microseconds);
        // A time at or past the end is refused only in frame mode. In parts mode the frame value
        // is not used, so it is only clamped.
        if (m_request.mode == CAddCutPointRequest::AtFrame && found >= m_file->Count()) {
            Refuse(m_frameEdit, TimeRangeMessage(CFrameTimeText::Duration(m_file)));
            return;
        }
        // Clamping to Count() keeps the 64-bit frame within int range before the cast.
        frame = static_cast<int>(std::min<int64_t>(found, m_file->Count()));
    } else if (!CIntegerCheck::Read(m_frameEdit, frame)) {
        return;
    }
    // A failed read returns without closing the dialog, and both fields keep what was typed.
    if (!CIntegerCheck::Read(m_partsEdit, parts))
        return;
    // The field of the chosen mode must also lie in the file: a frame of the file, a number of
    // parts that leaves every part at least one frame.
    if (m_file) {
        const int count = m_file->Count();
        if (m_request.mode == CAddCutPointRequest::AtFrame && (frame < 0 || frame >= count)) {
            Refuse(m_frameEdit, FrameRangeMessage(count));
            return;
        }
        // With 10 frames, 2 to 10 parts pass; 11 parts would leave some part without a frame.
        if (m_request.mode == CAddCutPointRequest::EqualParts && (parts < 2 || parts > count)) {
            Refuse(m_partsEdit, PartsRangeMessage(count));
            return;
        }
    }
    // The request changes only after every check passes, so a refused OK leaves the earlier values
    // in place.
    m_request.frame = frame;
    m_request.parts = parts;
    m_request.clearOld = m_clearOld->isChecked();
    // A frame that came from a time is marked exact, so ApplyTo inserts it without rounding.
    m_request.exactFrame = isTime;
    QDialog::accept();
}

QString CAddCutPointDlg::FrameRangeMessage(int frameCount)
{
    // A file with no frames has no valid range to offer, so it gets its own message.
    if (frameCount <= 0)
        return QStringLiteral("文件中没有帧，无法增加分割点。");
    return QStringLiteral("帧号超出范围：请输入 0 至 %1 之间的帧号。").arg(frameCount - 1);
}

QString CAddCutPointDlg::TimeRangeMessage(const QString &duration)
{
    return QStringLiteral("时间超出范围：文件长 %1，请输入在此之前的时间。").arg(duration);
}

QString CAddCutPointDlg::PartsRangeMessage(int frameCount)
{
    // A file of fewer than 2 frames cannot give 2 parts, so no range is offered.
    if (frameCount < 2)
        return QStringLiteral("文件只有 %1 帧，无法平均分割。").arg(frameCount);
    return QStringLiteral("等份数超出范围：请输入 2 至 %1 之间的等份数。").arg(frameCount);
}

void CAddCutPointDlg::Refuse(QLineEdit *edit, const QString &message)
{
    QMessageBox::critical(this, QStringLiteral("错误"), message);
    // Focus and selection go back to the refused field, so the user can retype it at once.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
