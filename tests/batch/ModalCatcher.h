// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the modal windows that a test's clicks open: every 20 ms it looks at the active modal
// widget; message boxes are recorded and confirmed, file dialogs and other dialogs are handed to
// the test's handlers (or rejected and recorded by objectName).

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <functional>

class ModalCatcher final : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool ownerless;
        QString okText;
    };

    ModalCatcher()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::Poll);
        m_timer.start();
    }

    // Types `text` into a file dialog's name box (quoted names for several files) and accepts.
    static void Choose(QFileDialog *dialog, const QString &directory, const QString &text)
    {
        dialog->setDirectory(directory);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(text);
        QMetaObject::invokeMethod(dialog, "accept");
    }

    // Answers a message box instead of its OK button (the box is recorded first); returns false
    // to leave the box to the default answer.
    std::function<bool(QMessageBox *)> boxHandler;
    std::function<void(QFileDialog *)> fileHandler;
    std::function<void(QDialog *)> dialogHandler;
    QList<Box> boxes;
    QStringList dialogs;

private:
    void Poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (m_busy.contains(box))
                return;
            boxes.append({ box->windowTitle(), box->text(), box->icon(), box->parentWidget() == nullptr,
                           ok ? ok->text() : QString() });
            if (boxHandler) {
                // The handler may run modal windows of its own: outside this timer's slot.
                m_busy.insert(box);
                QTimer::singleShot(0, box, [this, box] {
                    QAbstractButton *okButton = box->button(QMessageBox::Ok);
                    if (!boxHandler(box)) {
                        if (okButton)
                            okButton->click();
                        else
                            box->reject();
                    }
                    m_busy.remove(box);
                });
            } else if (ok)
                ok->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            // Handlers may open further modal windows; they run outside this timer's slot (a
            // timer does not fire again while its slot runs), one at a time per dialog.
            if (m_busy.contains(dialog))
                return;
            m_busy.insert(dialog);
            QTimer::singleShot(0, dialog, [this, dialog] {
                if (auto *file = qobject_cast<QFileDialog *>(dialog)) {
                    dialogs << QStringLiteral("file");
                    if (fileHandler)
                        fileHandler(file);
                    else
                        file->reject();
                } else {
                    dialogs << dialog->objectName();
                    if (dialogHandler)
                        dialogHandler(dialog);
                    else
                        dialog->reject();
                }
                m_busy.remove(dialog);
            });
        }
    }

    QSet<QObject *> m_busy;

    QTimer m_timer;
};
