// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSegmentTag.h"

#include "CId3v1Tag.h"
#include "CMp3File.h"
#include "CNameComposer.h"
#include "GbkCodec.h"
#include "Id3v1Record.h"


SegmentRecord::TagImage CSegmentTag::Build(const Texts &texts, bool withMarker)
{
    // Cut at a whole character: half a double-byte character would show as garbage.
    TagFields fields;
    // The existing note applies to all five calls: each text becomes GBK bytes no longer than its
    // field's width, so a long title is shortened, never split inside a character.
    fields.title = GbkCodec::FromUnicodeFitting(texts.title, TagFields::kTitleWidth);
    fields.artist = GbkCodec::FromUnicodeFitting(texts.artist, TagFields::kArtistWidth);
    fields.album = GbkCodec::FromUnicodeFitting(texts.album, TagFields::kAlbumWidth);
    fields.year = GbkCodec::FromUnicodeFitting(texts.year, TagFields::kYearWidth);
    fields.comment = GbkCodec::FromUnicodeFitting(texts.comment, TagFields::kCommentWidth);
    Id3v1Record record = Id3v1Record::FromFields(fields);
    // Without the marker the first three bytes stay zero. SaveJob::StartTexts later reads
    // segment.tag[0] != 0 to learn whether an image had one.
    if (withMarker)
        record.SetMarker();
    return record.ToArray();
}

SegmentRecord::TagImage CSegmentTag::BuildFrom(const TagTexts &texts, bool withMarker)
{
    // Only the five texts reach the image; TagTexts' other fields, such as genre and track, are
    // not passed to Build.
    return Build(Texts{texts.title, texts.artist, texts.album, texts.year, texts.comment},
                 withMarker);
}

void CSegmentTag::Assign(SegmentRecord &segment, const Texts &texts, bool withMarker)
{
    segment.tag = Build(texts, withMarker);
    // Starting from a copy of the segment's current texts keeps every field other than these five
    // as it was.
    TagTexts full = segment.texts;
    full.title = texts.title;
    full.artist = texts.artist;
    full.album = texts.album;
    full.year = texts.year;
    full.comment = texts.comment;
    segment.texts = full;
}

TagTexts CSegmentTag::TextsOf(const SegmentRecord &segment)
{
    // A segment's own texts win. The image is decoded only when they are all empty, so a segment
    // that holds just an image still yields its texts, and the fields the image lacks stay at
    // their defaults.
    if (!segment.texts.IsEmpty())
        return segment.texts;
    const Texts image = Read(segment.tag);
    TagTexts texts;
    texts.title = image.title;
    texts.artist = image.artist;
    texts.album = image.album;
    texts.year = image.year;
    texts.comment = image.comment;
    return texts;
}

CSegmentTag::Texts CSegmentTag::Read(const SegmentRecord::TagImage &tag)
{
    using F = CNameComposer;
    // The order inside the braces must follow the member order of Texts: title, artist, album,
    // year, comment.
    return {F::FieldText(tag, F::Title), F::FieldText(tag, F::Artist),
            F::FieldText(tag, F::Album), F::FieldText(tag, F::Year),
            F::FieldText(tag, F::Comment)};
}

int CSegmentTag::YearNumber(const SegmentRecord::TagImage &tag)
{
    // Both "no digits" and a stored year of 0 give 0 here. Only YearValue tells them apart.
    return YearValue(tag).value_or(0);
}

std::optional<int> CSegmentTag::YearValue(const SegmentRecord::TagImage &tag)
{
    const QByteArray year = CNameComposer::FieldBytes(tag, CNameComposer::Year);
    int i = 0;
    // Leading spaces and the control characters tab through carriage return are skipped. For
    // example, " -12" skips the space, takes the sign, then reads 12 and gives -12. "19x5" stops
    // at the x and gives 19.
    while (i < year.size() && (year[i] == ' ' || (year[i] >= '\t' && year[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < year.size() && (year[i] == '+' || year[i] == '-'))
        negative = year[i++] == '-';
    // A sign with no digit straight after it, such as "+" or "- 5", counts as no number, just like
    // "abcd" or empty bytes.
    if (i >= year.size() || year[i] < '0' || year[i] > '9')
        return std::nullopt;
    int value = 0;
    for (; i < year.size() && year[i] >= '0' && year[i] <= '9'; ++i)
        value = value * 10 + (year[i] - '0');
    return negative ? -value : value;
}

std::optional<SegmentRecord::TagImage> CSegmentTag::FromSource(CMp3File *file)
{
    // A null file and a file without an ID3v1 tag both give no image.
    CId3v1Tag *source = file ? file->Id3v1Tag() : nullptr;
    if (!source)
        return std::nullopt;
    // The image starts zeroed, so any byte Serialize does not write stays zero; Serialize writes
    // straight into the image's buffer.
    SegmentRecord::TagImage image{};
    source->Serialize(image.data());
    return image;
}
