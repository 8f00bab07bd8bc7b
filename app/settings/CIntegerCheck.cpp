// SPDX-License-Identifier: GPL-3.0-or-later
#include "CIntegerCheck.h"

#include <QLineEdit>
#include <QMessageBox>

#include <limits>

std::optional<int> CIntegerCheck::Parse(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    // Accumulate as a negative number so that the lowest int fits as well.
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 - (c - u'0');
        if (value < std::numeric_limits<int>::min())
            return std::nullopt;
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(value);
}

bool CIntegerCheck::Read(QLineEdit *edit, int &value, const QString &message)
{
    if (const auto parsed = Parse(edit->text())) {
        value = *parsed;
        return true;
    }
    QMessageBox::critical(edit->window(), QStringLiteral("错误"), message);
    // A disabled edit cannot take the focus; the message still names the field's fault.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}
