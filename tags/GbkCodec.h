// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where tag bytes meet Unicode: tag texts and other raw file bytes carry Chinese
// in GBK (code page 936). It converts text only; it knows nothing of tag layouts.

#include <QByteArray>
#include <QString>

class GbkCodec final {
public:
    // Decodes GBK bytes up to the first NUL byte (tag fields are zero-padded); bytes that are
    // not valid GBK become U+FFFD.
    static QString ToUnicode(const QByteArray &bytes);
    // Encodes text as GBK; characters that GBK cannot hold become '?'.
    static QByteArray FromUnicode(const QString &text);
    // Like FromUnicode, but cut to at most maxBytes without splitting a double-byte character.
    static QByteArray FromUnicodeFitting(const QString &text, int maxBytes);
};
