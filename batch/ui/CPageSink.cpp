#include "CPageSink.h"

#include "BatchTexts.h"

#include <QMessageBox>
#include <QProgressBar>

CPageSink::CPageSink(QWidget *owner, QProgressBar *progress) : m_owner(owner), m_progress(progress) { }

void CPageSink::SetRange(int low, int high)
{
    m_progress->setRange(low, high);
    m_progress->repaint();
}

void CPageSink::SetPosition(int position)
{
    m_progress->setValue(position);
    m_progress->repaint();
}

void CPageSink::Report(const CBatchMessage &message)
{
    Show(message.ownerless ? nullptr : m_owner, message);
}

void CPageSink::Show(QWidget *owner, const CBatchMessage &message)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.icon) {
    case BatchIcon::Information:
        icon = QMessageBox::Information;
        break;
    case BatchIcon::Warning:
        icon = QMessageBox::Warning;
        break;
    case BatchIcon::Error:
        icon = QMessageBox::Critical;
        break;
    case BatchIcon::None:
        break;
    }
    QMessageBox box(icon, QString::fromStdString(message.caption), QString::fromStdString(message.text),
                    QMessageBox::Ok, owner);
    box.exec();
}

void CPageSink::ShowError(QWidget *owner, const char *text)
{
    Show(owner, { text, BatchTexts::CaptionError, BatchIcon::Error, false });
}
