// SPDX-License-Identifier: GPL-3.0-or-later
#include "CMergerDlg.h"

#include "CMergeCompatibility.h"
#include "CMergeEstimate.h"
#include "CMergeList.h"
#include "COutputGuard.h"
#include "MergeJob.h"
#include "resource.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both values live on column 0 under two user roles: ShowTotal sums kSecondsRole, while Paths and
// StartFolder read kPathRole.
constexpr int kSecondsRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;

// The numeric control id becomes the object name, as it does for the list, the label and the bar.
QPushButton *MakeButton(const char *text, int id, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(id));
    return button;
}

// The add dialog and the save dialog offer the same two filters.
QStringList Filters()
{
    return {QStringLiteral("MP3 文件(*.MP3)"), QStringLiteral("全部文件(*.*)")};
}

} // namespace

CMergerDlg::CMergerDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD_MERGER));
    setWindowTitle(QStringLiteral("MP3 合并"));

    m_list = new CMergeList(this);
    m_list->setObjectName(QString::number(IDC_MERGE_LIST));
    m_list->setHeaderLabels({QStringLiteral("MP3 文件"), QStringLiteral("比特率"),
                             QStringLiteral("时长")});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setColumnWidth(0, 200);
    m_list->setColumnWidth(1, 70);
    m_list->setColumnWidth(2, 80);
    // The minimum width is the three starting column widths plus 24 pixels, 374 in all.
    m_list->setMinimumWidth(200 + 70 + 80 + 24);
    // The first column shows file names (the full path is the tooltip); every column can be
    // widened by the user, with a scroll bar when they no longer fit.
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Eliding in the middle keeps both the start and the extension of a long name visible.
    m_list->setTextElideMode(Qt::ElideMiddle);

    m_up = MakeButton("上移", IDC_MERGE_UP, this);
    m_down = MakeButton("下移", IDC_MERGE_DOWN, this);
    m_total = new QLabel(QStringLiteral("总长度："), this);
    m_total->setObjectName(QString::number(IDC_MERGE_TOTAL));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QString::number(IDC_MERGE_PROGRESS));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_add = MakeButton("增加文件(&A)", IDC_MERGE_ADD, this);
    m_remove = MakeButton("移除文件(&R)", IDC_MERGE_REMOVE, this);
    m_clear = MakeButton("清除全部(&C)", IDC_MERGE_CLEAR, this);
    m_merge = MakeButton("合并(&M)", IDC_MERGE_START, this);
    m_close = MakeButton("关闭(&C)", IDCANCEL, this);

    auto *moves = new QHBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch(1);
    moves->addWidget(m_total);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {m_add, m_remove, m_clear, m_merge})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(moves);
    left->addWidget(m_bar);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &CMergerDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CMergerDlg::OnRemove);
    connect(m_clear, &QPushButton::clicked, this, &CMergerDlg::OnClear);
    // Both buttons share OnMove; the step is -1 for up and +1 for down.
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_merge, &QPushButton::clicked, this, &CMergerDlg::OnMerge);
    // Files dropped from a file manager join the list like added ones.
    connect(m_list, &CMergeList::FilesDropped, this, &CMergerDlg::AddFiles);
    connect(m_close, &QPushButton::clicked, this, &CMergerDlg::reject);
    // On the empty list this shows the total for 0 seconds.
    ShowTotal();
}

CMergerDlg::~CMergerDlg() = default;

// The dialogs open in the folder of the first listed file, or in the user's music folder.
QString CMergerDlg::StartFolder() const
{
    // Row 0's path is read, so moving another file to the top changes the folder the dialogs open
    // in.
    if (m_list->topLevelItemCount() > 0)
        return QFileInfo(m_list->topLevelItem(0)->data(0, kPathRole).toString()).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

void CMergerDlg::OnAdd()
{
    QFileDialog dialog(this, QString(), StartFolder());
    // Several files can be chosen at once; they are appended in the order selectedFiles returns
    // them.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("MP3"));
    dialog.setNameFilters(Filters());
    if (dialog.exec() == QDialog::Accepted)
        AddFiles(dialog.selectedFiles());
}

void CMergerDlg::AddFiles(const QStringList &paths)
{
    // Paths are not checked against the list, so a file added twice gets two rows. Each file is
    // read once through CMergeEstimate::ForFile, and its texts come from that result.
    QFileIconProvider icons;
    for (const QString &path : paths) {
        const CMergeEstimate::Info info = CMergeEstimate::ForFile(path);
        auto *item = new QTreeWidgetItem({QFileInfo(path).fileName(),
                                          CMergeEstimate::BitrateText(info.bitrate),
                                          CMergeEstimate::TimeText(info.seconds)});
        item->setData(0, kPathRole, path);
        item->setToolTip(0, QDir::toNativeSeparators(path));
        item->setIcon(0, icons.icon(QFileInfo(path)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Seconds are stored as qint64 so that ShowTotal can sum them with toLongLong.
        item->setData(0, kSecondsRole, QVariant::fromValue<qint64>(info.seconds));
        // AppendRow rather than addTopLevelItem, so the new row takes no drops onto itself.
        m_list->AppendRow(item);
    }
    ShowTotal();
}

QStringList CMergerDlg::Paths() const
{
    QStringList paths;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        paths.append(m_list->topLevelItem(i)->data(0, kPathRole).toString());
    return paths;
}

void CMergerDlg::ShowTotal()
{
    // The total is recomputed from every row after each change, whatever is selected.
    qint64 total = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        total += m_list->topLevelItem(i)->data(0, kSecondsRole).toLongLong();
    m_total->setText(CMergeEstimate::TotalText(total));
}

void CMergerDlg::OnRemove()
{
    if (QMessageBox::question(this, QStringLiteral("确认"),
                              QStringLiteral("您确定从列表移除选定文件？"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Deleting a QTreeWidgetItem takes it out of its tree. With nothing selected, nothing is
    // removed, but the question is still asked.
    qDeleteAll(m_list->selectedItems());
    ShowTotal();
}

void CMergerDlg::OnClear()
{
    if (QMessageBox::question(this, QStringLiteral("确认"),
                              QStringLiteral("您确定从列表移除全部文件？"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_list->clear();
    ShowTotal();
}

void CMergerDlg::OnMove(int step)
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // Anything other than exactly one selected row gets a message; a row already at the top or
    // bottom stays put silently.
    if (selected.size() != 1) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              step < 0 ? QStringLiteral("请只选择一个项目上移！")
                                       : QStringLiteral("请只选择一个项目下移！"));
        return;
    }
    const int row = m_list->indexOfTopLevelItem(selected.first());
    const int target = row + step;
    if (target < 0 || target >= m_list->topLevelItemCount())
        return;
    // The item carries its path, icon, texts and seconds along.
    m_list->MoveRows({row}, step < 0 ? target : target + 1);
}

bool CMergerDlg::RefuseEmptyList()
{
    if (m_list->topLevelItemCount() > 0)
        return false;
    QMessageBox::critical(this, QStringLiteral("错误"), EmptyListMessage());
    return true;
}

void CMergerDlg::OnMerge()
{
    // Checked before the save dialog, so no output name is asked for when there is nothing to
    // merge.
    if (RefuseEmptyList())
        return;
    QFileDialog dialog(this, QString(), StartFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("MP3"));
    dialog.setNameFilters(Filters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    StartMerge(dialog.selectedFiles().first());
}

bool CMergerDlg::StartMerge(const QString &output)
{
    // A call during a running merge returns false without a message; only an empty list shows one.
    if (IsMerging() || RefuseEmptyList())
        return false;
    const QStringList inputs = Paths();
    const QString clash = COutputGuard::FirstClash(output, inputs);
    if (!clash.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("输出文件不能是要合并的文件之一：\n%1\n请换一个文件名！")
                                      .arg(clash));
        return false;
    }
    // Frames of another version, sample rate or channel count make a stream that players
    // reject; the user decides.
    if (const auto mismatch = CMergeCompatibility::FirstMismatch(inputs)) {
        const auto answer = QMessageBox::question(
                this, QStringLiteral("确认"), CMergeCompatibility::QuestionText(*mismatch),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    m_job.reset(); // the previous job has ended
    m_output = output;
    // m_exact and m_id3v2 are read here, so the setters affect only merges started afterwards.
    m_job = std::make_unique<MergeJob>(inputs, output, MergeJob::kIdlePriority, m_exact);
    m_job->SetTagOptions(m_id3v2);
    // With BlockingQueuedConnection, the emitting thread waits until OnProgress has run in the
    // dialog's thread. Done is queued, so OnDone runs later from the event loop.
    connect(m_job.get(), &MergeJob::Progress, this, &CMergerDlg::OnProgress,
            Qt::BlockingQueuedConnection);
    connect(m_job.get(), &MergeJob::Done, this, &CMergerDlg::OnDone, Qt::QueuedConnection);
    // Every button, including Close, is disabled, and reject refuses while m_running is set. The
    // list and the job therefore cannot change during a merge.
    SetButtonsEnabled(false);
    m_running = true;
    // The job is resumed only after its connections and the running flag are in place.
    m_job->Resume();
    return true;
}

bool CMergerDlg::IsMerging() const
{
    return m_running;
}

void CMergerDlg::OnProgress(int percent)
{
    m_bar->setValue(percent);
}

void CMergerDlg::OnDone()
{
    m_job->Wait(); // Done is its last act
    // The flag is cleared and the buttons are enabled again before any message box opens.
    m_running = false;
    SetButtonsEnabled(true);
    m_bar->setValue(0);
    // An output failure outranks unreadable inputs. Only when neither occurred is success
    // reported, with the job's note appended when it has one.
    if (m_job->OutputFailed()) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("文件未能合并：\n%1\n%2")
                                      .arg(m_output, m_job->OutputError()));
    } else if (!m_job->UnreadableInputs().isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("错误"),
                              QStringLiteral("以下文件无法读取，未能合并进去：\n%1")
                                      .arg(m_job->UnreadableInputs().join(QLatin1Char('\n'))));
    } else {
        QString text = QStringLiteral("文件已合并！");
        if (!m_job->Note().isEmpty())
            text += QLatin1Char('\n') + m_job->Note();
        QMessageBox::information(this, QStringLiteral("信息"), text);
    }
}

void CMergerDlg::SetButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {m_add, m_remove, m_clear, m_merge, m_close, m_up, m_down})
        button->setEnabled(enabled);
}

// This also covers Escape; while a merge runs, the dialog stays open.
void CMergerDlg::reject()
{
    if (IsMerging())
        return;
    QDialog::reject();
}
