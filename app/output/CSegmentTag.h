// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Building and reading the 128-byte tag image of a segment from the texts the user sees (GBK
// bytes cut at their field's width, zero padding, genre 255: none) or from the source file's own
// ID3v1 tag. It only converts; the wizard decides when an image is replaced.

#include <QString>

#include <optional>

#include "SaveJob.h"

class CMp3File;

class CSegmentTag final {
public:
    struct Texts {
        QString title;
        QString artist;
        QString album;
        QString year; // as text: the first 4 bytes are kept
        QString comment;
    };

    // A new image of the five texts; "TAG" in bytes 0-2 when withMarker, else zero. A text
    // longer than its field is cut at a whole GBK character.
    static SegmentRecord::TagImage Build(const Texts &texts, bool withMarker);
    static SegmentRecord::TagImage BuildFrom(const TagTexts &texts, bool withMarker);
    // Sets both the segment's full texts (genre and track kept) and its image.
    static void Assign(SegmentRecord &segment, const Texts &texts, bool withMarker);
    // The segment's full texts, or those of its image when it has none.
    static TagTexts TextsOf(const SegmentRecord &segment);
    // The image's texts (each up to its first zero byte, at most its width).
    static Texts Read(const SegmentRecord::TagImage &tag);
    // The whole number the 4 year bytes begin with (white space and a sign allowed, 0 without
    // digits).
    static int YearNumber(const SegmentRecord::TagImage &tag);
    // The same, or none when the year bytes hold no number (an empty year stays empty).
    static std::optional<int> YearValue(const SegmentRecord::TagImage &tag);
    // The image of the source file's own ID3v1 tag ("TAG", its fields and genre byte as stored),
    // or none when the file has no such tag.
    static std::optional<SegmentRecord::TagImage> FromSource(CMp3File *file);
};
