// SPDX-License-Identifier: GPL-3.0-or-later
#include "CProgressDialog.h"

#include "resource.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

CProgressDialog::CProgressDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(IDD_PROGRESS));
    setWindowTitle(QStringLiteral("Quorvel"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setModal(false);
    setFixedSize(320, 72);

    m_label = new QLabel(QStringLiteral("载入中， 请稍待片刻..."), this);
    m_label->setObjectName(QString::number(IDC_PROGRESS_TEXT));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QString::number(IDC_PROGRESS_BAR));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(18);

    // A raised frame round the contents: without a caption the window needs an edge of its own.
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    KeepActiveLook();
}

void CProgressDialog::SetCancelable(bool on)
{
    if (on == (m_cancel != nullptr))
        return;
    if (!on) {
        delete m_cancel;
        m_cancel = nullptr;
        setFixedSize(320, 72);
        return;
    }
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QString::number(IDCANCEL));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        emit CancelRequested();
    });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_cancel);
    // Into the layout of the frame round the contents, below the bar.
    static_cast<QVBoxLayout *>(m_bar->parentWidget()->layout())->addLayout(row);
    setFixedSize(320, 72 + m_cancel->sizeHint().height() + 8);
    // The owner disables itself while the work runs, and with it this window: the button must
    // still take the click.
    setEnabled(true);
}

void CProgressDialog::reject()
{
    // Esc stops the work where it can be stopped; it never just hides the window.
    if (m_cancel) {
        if (m_cancel->isEnabled())
            m_cancel->click();
        return;
    }
    QDialog::reject();
}

QString CProgressDialog::Text() const
{
    return m_label->text();
}

int CProgressDialog::Minimum() const
{
    return m_bar->minimum();
}

int CProgressDialog::Maximum() const
{
    return m_bar->maximum();
}

int CProgressDialog::Pos() const
{
    return m_bar->value();
}

void CProgressDialog::SetText(const QString &text)
{
    m_label->setText(text);
}

void CProgressDialog::SetRange(int minimum, int maximum)
{
    m_bar->setRange(minimum, std::max(minimum, maximum));
}

void CProgressDialog::SetStep(int step)
{
    m_step = step;
}

void CProgressDialog::StepIt()
{
    // 64-bit sum: a large step near the top of the int range must not wrap around.
    SetPos(static_cast<int>(std::clamp<qint64>(qint64(m_bar->value()) + m_step, m_bar->minimum(),
                                               m_bar->maximum())));
}

void CProgressDialog::SetPos(int pos)
{
    m_bar->setValue(std::clamp(pos, m_bar->minimum(), m_bar->maximum()));
}

void CProgressDialog::ShowNow()
{
    if (m_cancel)
        setEnabled(true); // see SetCancelable
    show();
    raise();
    repaint();
}

void CProgressDialog::showEvent(QShowEvent *event)
{
    QRect over;
    if (parentWidget())
        over = parentWidget()->window()->frameGeometry();
    else if (screen())
        over = screen()->availableGeometry();
    if (over.isValid())
        move(over.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

void CProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        KeepActiveLook();
    QDialog::changeEvent(event);
}

void CProgressDialog::KeepActiveLook()
{
    // The owner disables itself (and with it this window) while the work runs; the text and the
    // bar must still read as active, not greyed out.
    QPalette p = palette();
    bool changed = false;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (p.color(QPalette::Disabled, r) != p.color(QPalette::Active, r)) {
            p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
            changed = true;
        }
    }
    if (changed)
        setPalette(p);
}
