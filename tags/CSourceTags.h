// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tags a source file carries, read once: the leading ID3v2 tag (2.2, 2.3 or 2.4, any text
// encoding; read by TagLib), an APEv2 tag at the end (TagLib) and the ID3v1 block (its text is
// GBK, taken apart by Id3v1Record). Texts() merges them field by field in that order. The raw
// bytes of the leading ID3v2 tag are kept so that pieces can carry its other frames and its
// cover. It only reads; it never writes the file and never blocks on a special file.

#include <QByteArray>

#include <string>

#include "TagTexts.h"

class CSourceTags final {
public:
    // Largest leading ID3v2 tag kept for copying (bigger ones are read for their texts only).
    static constexpr int64_t kMaxKeptTagBytes = 64 * 1024 * 1024;

    // Reads the tags of the regular file `path`; a file that cannot be read has no tags.
    static CSourceTags Read(const std::string &path);

    // Field by field: the ID3v2 text, else the APEv2 one, else the ID3v1 one. No genre when
    // no tag names one (an ID3v1 genre byte 0 or 255 is none). No track number.
    const TagTexts &Texts() const { return m_texts; }
    // The first leading ID3v2 tag as stored (header included); empty when there is none.
    const QByteArray &Id3v2Bytes() const { return m_id3v2; }
    bool HasId3v2() const { return m_hasId3v2; }
    bool HasApe() const { return m_hasApe; }
    bool HasId3v1() const { return m_hasId3v1; }

    // The texts of an ID3v1 record (text as GBK; genre by its number, none for 0 and 255).
    static TagTexts Id3v1Texts(const uint8_t record[128]);

private:
    TagTexts m_texts;
    QByteArray m_id3v2;
    bool m_hasId3v2 = false;
    bool m_hasApe = false;
    bool m_hasId3v1 = false;
};
