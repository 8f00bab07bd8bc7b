// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop settings of one program, read from the group "Desktop" of its settings file and
// never written: whether file arguments are read (and a second start hands them to the running
// copy) and whether help opens in the program's own window. Both default to on; off gives the
// older behaviour (arguments ignored, a second start ends silently; help in the browser).
#include <QString>

class CDesktopSettings final {
public:
    // The settings of `organization`/`application` in the user's native settings store.
    CDesktopSettings(const QString &organization, const QString &application);

    // "Desktop/CommandLine"
    bool CommandLine() const { return m_commandLine; }
    // "Desktop/HelpWindow"
    bool HelpWindow() const { return m_helpWindow; }

    static const char *const kCommandLineKey;
    static const char *const kHelpWindowKey;

private:
    bool m_commandLine = true;
    bool m_helpWindow = true;
};
