// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The integer check of dialog fields: reads a line edit as a signed 32-bit integer and, when it
// does not hold one, tells the user in an "错误" box and puts the focus back on the field. It
// checks no range; the dialogs that use it decide what the number means.
#include <QString>

#include <optional>

class QLineEdit;

class CIntegerCheck final {
public:
    // The message the cut point dialogs show for a field that is not an integer.
    static QString DefaultMessage() { return QStringLiteral("请输入一个整数."); }

    // `text` as a decimal integer: white space around it, an optional sign and at least one
    // ASCII digit, nothing else, within the signed 32-bit range. Empty otherwise.
    static std::optional<int> Parse(const QString &text);

    // Reads `edit` into `value`. On failure shows `message` with the caption "错误" and the error
    // icon, focuses and selects the edit (enabled or not) and returns false; `value` is then
    // unchanged.
    static bool Read(QLineEdit *edit, int &value, const QString &message = DefaultMessage());
};
