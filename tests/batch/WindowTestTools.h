// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers of Tamsor's window tests: controls by number, clicks, fixtures copied into a
// test's folder.

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace WindowTest {

template <class T>
T *Ctl(QWidget *parent, int id)
{
    T *w = parent->findChild<T *>(QString::number(id));
    if (!w)
        qFatal("control %d not found", id);
    return w;
}

inline void Click(QWidget *parent, int id)
{
    QTest::mouseClick(Ctl<QPushButton>(parent, id), Qt::LeftButton);
}

inline QString Fixture(const char *name)
{
    return QStringLiteral(FIXTURE_DIR "/") + QLatin1String(name);
}

// A copy of a fixture (or of given bytes) in the test's folder.
inline QString Put(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QString PutFixture(const QTemporaryDir &dir, const char *name)
{
    QFile f(Fixture(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return Put(dir, QLatin1String(name), f.readAll());
}

} // namespace WindowTest

using namespace WindowTest;
