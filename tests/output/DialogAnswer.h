// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the next modal dialog of a given kind from the event loop, the way a user would, and
// records what a message box said. Used while the code under test runs the dialog's exec().

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Calls `handle` with the first modal T that appears (checked every few milliseconds), with
// the objectName `name` when one is given.
template <typename T>
void WhenModal(std::function<void(T *)> handle, const QString &name = QString())
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle, name] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || (!name.isEmpty() && dialog->objectName() != name))
            return;
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start(5);
}

struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

// Answers the next message box with `button` and records its title, text and icon.
inline void AnswerBox(BoxSeen *seen, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    WhenModal<QMessageBox>([seen, button](QMessageBox *box) {
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            ++seen->count;
        }
        QAbstractButton *b = box->button(button);
        if (!b)
            b = box->buttons().value(0);
        if (b)
            b->click();
    });
}

// Runs `action` and answers every message box that opens meanwhile with `button`, recording the
// last one. The watch ends with the call, so a box that was not expected fails the test that
// caused it instead of blocking it or answering a later test's question.
inline BoxSeen BoxesDuring(const std::function<void()> &action,
                           QMessageBox::StandardButton button = QMessageBox::Ok)
{
    auto seen = std::make_shared<BoxSeen>();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        ++seen->count;
        QAbstractButton *b = box->button(button);
        if (!b)
            b = box->buttons().value(0);
        if (b)
            b->click();
    });
    watch.start(5);
    action();
    return *seen;
}
