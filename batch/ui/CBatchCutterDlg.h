// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tamsor's main dialog: the tab control with the four pages (cut range, split by size, split by
// time, merge), the check box of the frame-accurate mode below them, and the buttons for
// options, donation, help, About and exit. Owns the pages and the
// stored settings; the welcome picture is shown by ShowWelcome() before the dialog runs. It can
// grow beyond its default size, and its lists with it.

#include "CResizeAnchors.h"

#include <QDialog>

#include <memory>

class CBatchSettings;
class CCutRangePage;
class CMergePage;
class CPageTabCtrl;
class CSplitByTimePage;
class CSplitBySizePage;
class QAction;
class QCheckBox;

class CBatchCutterDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CBatchCutterDlg(QWidget *parent = nullptr);
    ~CBatchCutterDlg() override;

    // Runs the welcome picture; false when the user chose "退出" there.
    bool ShowWelcome();
    // The first help page beside the program.
    static QString HelpFile();

    CPageTabCtrl *Tabs() const { return m_tabs; }
    CCutRangePage *CutRangePage() const { return m_cutRange; }
    CSplitBySizePage *SplitBySizePage() const { return m_splitBySize; }
    CSplitByTimePage *SplitByTimePage() const { return m_splitByTime; }
    CMergePage *MergePage() const { return m_merge; }
    QAction *AboutAction() const { return m_aboutAction; }
    QCheckBox *FrameAccurateBox() const { return m_frameAccurate; }
    CBatchSettings *Settings() const { return m_settings.get(); }
    // True when a list page holds files (Esc and the close button then ask before closing).
    bool HoldsFiles() const;
    // While a job runs the dialog stays open; the job's own button cancels it.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Asks before the lists are dropped (when they hold files and no job runs); true: close.
    bool MayClose();
    void OnDonate();
    void OnHelp();
    void OnAbout();
    void OnExit();
    void OnPageChanged(int index);
    void OnFrameAccurate(bool on);

    CPageTabCtrl *m_tabs;
    CCutRangePage *m_cutRange;
    CSplitBySizePage *m_splitBySize;
    CSplitByTimePage *m_splitByTime;
    CMergePage *m_merge;
    QAction *m_aboutAction;
    QCheckBox *m_frameAccurate;
    std::unique_ptr<CBatchSettings> m_settings;
    QSize m_defaultSize;
    CResizeAnchors m_anchors;
    bool m_anchorsSet = false;
};
