// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings sheet "设置": a tab widget with the pages "常规" and "外观设置" and OK/Cancel.
// It edits copies of the store's values; Commit() takes them over after OK. The waveform it
// redraws belongs to the caller, who passes a function for that.
#include <QDialog>

#include <functional>

class CSettingsGeneralPage;
class CSettingsLayoutPage;
class CSettingsStore;
class QTabWidget;

class CSettingsDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CSettingsDlg(CSettingsStore &store, QWidget *parent = nullptr);

    CSettingsGeneralPage *GeneralPage() const { return m_general; }
    CSettingsLayoutPage *LayoutPage() const { return m_layout; }
    QTabWidget *Tabs() const { return m_tabs; }

    // After OK: save choices and quick loading into the store, the folder check (with the error
    // box for a refused folder), the colours of a layout page that was shown, `redrawWave`, and
    // saving the store.
    void Commit(const std::function<void()> &redrawWave);

    // Shows the sheet modally over `parent` and commits it when confirmed. True on OK.
    static bool Run(CSettingsStore &store, QWidget *parent,
                    const std::function<void()> &redrawWave);

    void accept() override;

private:
    CSettingsStore &m_store;
    QTabWidget *m_tabs;
    CSettingsGeneralPage *m_general;
    CSettingsLayoutPage *m_layout;
    int m_currentTab = 0;
};
