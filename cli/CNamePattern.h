// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --name pattern of split: a file name with fields in braces that each piece fills in.
// Fields: {name} (the source's name without its extension), {file} (with it, the wizard's base
// name), {n} (the piece's number from 1; {n:3} pads it with zeros to three digits), {count} (the
// number of pieces), {title}, {artist}, {album} (from the CUE sheet or label list, empty
// otherwise); "{{" and "}}" stand for braces. It builds text only.

#include <QString>

class CNamePattern final {
public:
    struct Fields {
        QString name;
        QString file;
        int number = 1;
        int count = 1;
        QString title;
        QString artist;
        QString album;
    };

    // False with `error` (Chinese) for an unknown field, an unclosed brace, an empty pattern or
    // a path separator in it.
    static bool Check(const QString &pattern, QString &error);
    // The pattern filled in; text from tags has path separators and control characters turned
    // into "_". The pattern must have passed Check().
    static QString Expand(const QString &pattern, const Fields &fields);
};
