// SPDX-License-Identifier: GPL-3.0-or-later
#include "CBatchSettings.h"

#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

// With no file name, the native per-user store under the organisation and program name is used;
// otherwise an INI file at the given path.
CBatchSettings::CBatchSettings(const QString &file)
    : m_settings(file.isEmpty() ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                               QStringLiteral("Belmora Software"),
                                                               QStringLiteral("Tamsor"))
                                : std::make_unique<QSettings>(file, QSettings::IniFormat))
{
}

CBatchSettings::~CBatchSettings() = default;

bool CBatchSettings::Flag(const char *key) const
{
    // A key that was never stored reads as true, so every option starts on until it is turned off.
    return m_settings->value(QLatin1String(key), true).toBool();
}

void CBatchSettings::SetFlag(const char *key, bool on)
{
    m_settings->setValue(QLatin1String(key), on);
}

bool CBatchSettings::AskBeforeReplace() const
{
    return Flag("Options/AskBeforeReplace");
}

void CBatchSettings::SetAskBeforeReplace(bool on)
{
    SetFlag("Options/AskBeforeReplace", on);
}

bool CBatchSettings::RememberFolders() const
{
    return Flag("Options/RememberFolders");
}

void CBatchSettings::SetRememberFolders(bool on)
{
    SetFlag("Options/RememberFolders", on);
}

bool CBatchSettings::ReportDetails() const
{
    return Flag("Options/ReportDetails");
}

void CBatchSettings::SetReportDetails(bool on)
{
    SetFlag("Options/ReportDetails", on);
}

bool CBatchSettings::FrameAccurate() const
{
    return Flag("Options/FrameAccurate");
}

void CBatchSettings::SetFrameAccurate(bool on)
{
    SetFlag("Options/FrameAccurate", on);
}

QString CBatchSettings::Folder(const QString &page) const
{
    // While RememberFolders is off, this returns an empty string even when a folder is stored, and
    // SetFolder stores nothing; stored folders come back once the option is on again.
    return RememberFolders() ? m_settings->value(QStringLiteral("Folders/") + page).toString() : QString();
}

void CBatchSettings::SetFolder(const QString &page, const QString &folder)
{
    if (RememberFolders())
        m_settings->setValue(QStringLiteral("Folders/") + page, folder);
}

void CBatchSettings::BindFolder(QLineEdit *box, const QString &page)
{
    // The box is filled before the connection exists, so filling it does not write the value back;
    // the connection ends when the box is destroyed.
    box->setText(Folder(page));
    QObject::connect(box, &QLineEdit::textChanged, box, [this, page](const QString &text) { SetFolder(page, text); });
}

void CBatchSettings::BindValue(QSpinBox *box, const QString &key)
{
    const QString stored = QStringLiteral("Values/") + key;
    bool ok = false;
    const int value = m_settings->value(stored).toInt(&ok);
    // A stored value is used only if it reads as a whole number within the box's range; a stored
    // 5000 for a box whose maximum is 1000 is ignored, and the box keeps its own value.
    if (ok && value >= box->minimum() && value <= box->maximum())
        box->setValue(value);
    QObject::connect(box, &QSpinBox::valueChanged, box,
                     [this, stored](int v) { m_settings->setValue(stored, v); });
}

void CBatchSettings::BindValue(QLineEdit *box, const QString &key)
{
    const QString stored = QStringLiteral("Values/") + key;
    // Only a missing key leaves the box's text alone; a stored empty string does replace it.
    if (m_settings->contains(stored))
        box->setText(m_settings->value(stored).toString());
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [this, stored](const QString &text) { m_settings->setValue(stored, text); });
}

void CBatchSettings::Sync()
{
    // Writes pending changes to permanent storage and reloads any changes made there by others.
    m_settings->sync();
}
