// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileMeasurer.h"

#include "CEnginePath.h"
#include "CMp3FileInfo.h"

#include <QTreeWidget>

namespace {

CFileMeasurer::Result MeasureEngine(const std::string &path, bool frameMode)
{
    CFileMeasurer::Result result;
    result.frameMode = frameMode;
    if (frameMode) {
        result.frames = CFrameLength::Of(path);
    } else {
        CMp3FileInfo info;
        info.Scan(path);
        result.duration = info.Duration();
        result.freeFormat = info.FreeFormat();
    }
    return result;
}

} // namespace

int64_t CFileMeasurer::Result::Hundredths() const
{
    return frameMode ? frames.Hundredths() : int64_t(duration);
}

CFileMeasurer::CFileMeasurer(QObject *parent) : QObject(parent)
{
    // One file at a time: results come in the order asked, and one disk is not read twice at once.
    m_pool.setMaxThreadCount(1);
}

CFileMeasurer::~CFileMeasurer()
{
    // The running request still posts its result to this object; ~QObject discards it.
    m_pool.clear();
    m_pool.waitForDone();
}

CFileMeasurer::Result CFileMeasurer::MeasureNow(const QString &path, bool frameMode)
{
    Result result = MeasureEngine(CEnginePath::ToEngine(path), frameMode);
    result.path = path;
    return result;
}

uint64_t CFileMeasurer::Start(const QString &path, bool frameMode)
{
    const uint64_t token = ++m_lastToken;
    const std::string engine = CEnginePath::ToEngine(path);
    // The worker touches nothing of the page: it measures, then posts the result to this object,
    // which the destructor keeps alive until the worker is done.
    m_pool.start([this, token, path, engine, frameMode] {
        Result result = MeasureEngine(engine, frameMode);
        result.path = path;
        QMetaObject::invokeMethod(
            this, [this, token, result] { emit Measured(token, result); }, Qt::QueuedConnection);
    });
    return token;
}

void CFileMeasurer::DropQueued()
{
    m_pool.clear();
}

void CFileMeasurer::MarkPending(QTreeWidgetItem *item, int column, uint64_t token)
{
    item->setData(0, kTokenRole, quint64(token));
    item->setText(column, QString::fromUtf8(kPending));
}

uint64_t CFileMeasurer::PendingToken(const QTreeWidgetItem *item)
{
    return item->data(0, kTokenRole).toULongLong();
}

QTreeWidgetItem *CFileMeasurer::TakePending(QTreeWidget *list, uint64_t token, const QString &path)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (PendingToken(item) == token && item->text(0) == path) {
            item->setData(0, kTokenRole, quint64(0));
            return item;
        }
    }
    return nullptr;
}
