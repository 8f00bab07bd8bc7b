// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page "外观设置" of the settings sheet: the seven waveform colours on colour buttons and the
// two built-in colour schemes. It reads the store's colours when it is first shown and writes
// them back only through ApplyColors(); loading a scheme writes the store at once.
#include <QWidget>

#include <array>

class CColorButton;
class CSettingsStore;
class QComboBox;
class QPushButton;

class CSettingsLayoutPage final : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsLayoutPage(CSettingsStore *store, QWidget *parent = nullptr);

    // True once the page has been shown and filled from the store.
    bool IsLoaded() const { return m_loaded; }
    // Sets the store's seven colours from the buttons; a page never shown changes nothing.
    void ApplyColors();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Load();
    void ShowStoreColors();
    void OnColorClicked(CColorButton *button);
    void OnLoadScheme();

    CSettingsStore *m_store;
    bool m_loaded = false;
    QComboBox *m_schemes;
    QPushButton *m_loadScheme;
    std::array<CColorButton *, 7> m_buttons {};
};
