// SPDX-License-Identifier: GPL-3.0-or-later
#include "GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString GbkCodec::ToUnicode(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul >= 0 ? bytes.left(nul) : bytes;
    // A converter per call: converters keep state and are not shared between threads.
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(text);
    return decoder.decode(text);
}

QByteArray GbkCodec::FromUnicode(const QString &text)
{
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLatin1();
    return encoder.encode(text);
}

QByteArray GbkCodec::FromUnicodeFitting(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    QByteArray out = FromUnicode(text);
    if (out.size() <= maxBytes)
        return out;
    // Walk the GBK bytes character by character: a lead byte 0x81..0xFE starts a pair.
    qsizetype end = 0;
    while (end < out.size()) {
        const auto lead = static_cast<unsigned char>(out[end]);
        const qsizetype width = (lead >= 0x81 && lead <= 0xFE && end + 1 < out.size()) ? 2 : 1;
        if (end + width > maxBytes)
            break;
        end += width;
    }
    out.truncate(end);
    return out;
}
