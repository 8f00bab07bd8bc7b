// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test helper: runs an action on the next modal dialog of a given type once it is shown, so a
// test can answer message boxes and choosers that block inside exec().
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Polls every 10 ms (at most 6000 times, a minute or more on a loaded machine) until the active modal widget is a T, then runs `action`
// on it once. The poll ends with `scope`, so an unanswered wait cannot leak into a later test.
// Returns a flag that turns true when the action ran.
template <typename T>
std::shared_ptr<bool> WhenModal(QObject *scope, std::function<void(T *)> action)
{
    auto done = std::make_shared<bool>(false);
    auto *timer = new QTimer(scope);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, done, tries] {
        if (++*tries > 6000) {
            timer->deleteLater();
            timer->stop();
            return;
        }
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            if (!w->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            *done = true;
            action(w);
        }
    });
    timer->start(10);
    return done;
}

// Answers the next message box with `button` and records its caption and text.
struct MessageRecord {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

inline std::shared_ptr<MessageRecord> AnswerMessageBox(QObject *scope,
                                                       QMessageBox::StandardButton button)
{
    auto record = std::make_shared<MessageRecord>();
    WhenModal<QMessageBox>(scope, [record, button](QMessageBox *box) {
        record->shown = true;
        record->title = box->windowTitle();
        record->text = box->text();
        record->icon = box->icon();
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
    return record;
}

template <typename T>
T *Control(QWidget *parent, int id)
{
    return parent->findChild<T *>(QString::number(id));
}
