// SPDX-License-Identifier: GPL-3.0-or-later
#include "CDesktopSettings.h"

#include <QSettings>

const char *const CDesktopSettings::kCommandLineKey = "Desktop/CommandLine";
const char *const CDesktopSettings::kHelpWindowKey = "Desktop/HelpWindow";

CDesktopSettings::CDesktopSettings(const QString &organization, const QString &application)
{
    // Opened const and only read: a missing key, group or file gives the default true for both
    // settings.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organization,
                             application);
    // toBool turns stored text such as "false" or "0" into off.
    m_commandLine = settings.value(QLatin1String(kCommandLineKey), true).toBool();
    m_helpWindow = settings.value(QLatin1String(kHelpWindowKey), true).toBool();
}
