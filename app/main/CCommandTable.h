// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed facts of the main window's commands: menu text, key, status bar prompt and tooltip
// (the string table), whether the command needs an open file, and the toolbar order. Plain data;
// the main window builds its actions, menus and toolbar from it.
#include <QString>

#include <vector>

struct CommandInfo {
    int id;
    const char *menuText;  // as shown in menu 128, with "&" mnemonic and "\t" key text
    const char *shortcut;  // QKeySequence text, empty for none
    const char *prompt;    // string table entry "prompt\ntooltip", empty for none
    bool needsFile;
};

class CCommandTable final {
public:
    // Every command of menu 128 and of the keys, in menu order.
    static const std::vector<CommandInfo> &Commands();
    // The entry of `id`, or none.
    static const CommandInfo *Find(int id);
    // The toolbar's buttons, left to right.
    static const std::vector<int> &ToolBarOrder();
    // The status bar prompt (before "\n") and tooltip (after it) of `id`; empty when none.
    static QString Prompt(int id);
    static QString ToolTip(int id);
    // Caption of the main window without a file (string 128).
    static QString AppTitle() { return QStringLiteral("Quorvel Version 2.51"); }
    // Status bar text in context help mode (string 57346).
    static QString HelpModeText() { return QStringLiteral("选择一个对象取得帮助"); }
};
