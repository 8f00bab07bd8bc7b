// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tamsor's stored choices: the output folder of every page, the finishing options (ask before
// replacing, remember folders, report written files), the frame-accurate mode and the split
// pages' part sizes and lengths. One object
// owned by the main dialog; the pages read and write through it. Stored with QSettings
// ("Belmora Software", "Tamsor"), or in the given file, so that tests point it at a temporary
// folder.

#include <QString>

#include <memory>

class QLineEdit;
class QSpinBox;
class QSettings;

class CBatchSettings final
{
public:
    explicit CBatchSettings(const QString &file = QString());
    ~CBatchSettings();

    // Off: outputs are replaced without a question.
    bool AskBeforeReplace() const;
    void SetAskBeforeReplace(bool on);
    // Off: every run starts with empty folder boxes and nothing is stored.
    bool RememberFolders() const;
    void SetRememberFolders(bool on);
    // Off: the done messages are the bare texts, without count, folder and open button.
    bool ReportDetails() const;
    void SetReportDetails(bool on);
    // On: cut, split by time and merge work on whole frames (batch/frames); off: the
    // proportional engine of old.
    bool FrameAccurate() const;
    void SetFrameAccurate(bool on);

    QString Folder(const QString &page) const;
    void SetFolder(const QString &page, const QString &folder);
    // Fills the box with the remembered folder of `page` and keeps storing what it holds.
    void BindFolder(QLineEdit *box, const QString &page);

    // A page's value stored under "Values/<key>": the box shows the stored value (its own when
    // none is stored, or a number outside its range) and every change is stored.
    void BindValue(QSpinBox *box, const QString &key);
    void BindValue(QLineEdit *box, const QString &key);

    void Sync();

private:
    bool Flag(const char *key) const;
    void SetFlag(const char *key, bool on);

    std::unique_ptr<QSettings> m_settings;
};
