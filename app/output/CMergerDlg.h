// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog 158 "MP3 合并": the list of files to join (names, with the full path as tooltip) with
// their bit rates and estimated times, in the order they were added and reordered with 上移/下移
// or by dragging rows, and the merge itself run as a MergeJob after the checks (something to
// merge, output not an input, formats alike or accepted). It owns its list and the last job it
// started; it does not depend on the file open in the main window.

#include <QDialog>
#include <QStringList>

#include <memory>

#include "CId3v2Builder.h"

class CMergeList;
class MergeJob;
class QLabel;
class QProgressBar;
class QPushButton;

class CMergerDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CMergerDlg(QWidget *parent = nullptr);
    ~CMergerDlg() override;

    // Appends the files to the list in their own order and shows the total.
    void AddFiles(const QStringList &paths);
    // The paths of the rows in list order.
    QStringList Paths() const;
    // Starts merging the rows into `output`; false (with a message) when refused: an empty
    // list, an output that is one of the inputs, or inputs of different formats that the user
    // chose not to join after being asked.
    bool StartMerge(const QString &output);
    static QString EmptyListMessage()
    {
        return QStringLiteral("合并列表中没有文件，请先增加要合并的文件！");
    }
    bool IsMerging() const;
    // Merges through the exact join (one new header frame, clean joins) when on; plain copies
    // of the frames when off (the default).
    void SetExactCuts(bool on) { m_exact = on; }
    // The ID3v2 tag an exact merge gets from its first input (default: none).
    void SetTagOptions(const Id3v2Options &options) { m_id3v2 = options; }

    void reject() override; // refused while a merge runs

private:
    void OnAdd();
    void OnRemove();
    void OnClear();
    void OnMove(int step);
    void OnMerge();
    bool RefuseEmptyList(); // true (after a message) when there is nothing to merge
    void OnProgress(int percent);
    void OnDone();
    void ShowTotal();
    QString StartFolder() const;
    void SetButtonsEnabled(bool enabled);

    CMergeList *m_list;
    QLabel *m_total;
    QProgressBar *m_bar;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_clear;
    QPushButton *m_merge;
    QPushButton *m_close;
    QPushButton *m_up;
    QPushButton *m_down;
    QString m_output;
    std::unique_ptr<MergeJob> m_job;
    bool m_exact = false;
    Id3v2Options m_id3v2{0, true};
    bool m_running = false;
};
