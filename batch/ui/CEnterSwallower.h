// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps Return and Enter typed in a page's boxes from reaching the Tamsor dialog, where they
// would press the page's default button (a file chooser).

#include <QObject>

#include <initializer_list>

class QWidget;

class CEnterSwallower final : public QObject {
public:
    // One swallower, owned by `owner`, filters the keys of every box.
    static void Install(QObject *owner, std::initializer_list<QWidget *> boxes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
