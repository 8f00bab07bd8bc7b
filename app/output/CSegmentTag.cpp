// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSegmentTag.h"

#include "CId3v1Tag.h"
#include "CMp3File.h"
#include "CNameComposer.h"
#include "GbkCodec.h"
#include "Id3v1Record.h"


SegmentRecord::TagImage CSegmentTag::Build(const Texts &texts, bool withMarker)
{
    TagFields fields;
    fields.title = GbkCodec::FromUnicode(texts.title);
    fields.artist = GbkCodec::FromUnicode(texts.artist);
    fields.album = GbkCodec::FromUnicode(texts.album);
    fields.year = GbkCodec::FromUnicode(texts.year);
    fields.comment = GbkCodec::FromUnicode(texts.comment);
    Id3v1Record record = Id3v1Record::FromFields(fields);
    if (withMarker)
        record.SetMarker();
    return record.ToArray();
}

CSegmentTag::Texts CSegmentTag::Read(const SegmentRecord::TagImage &tag)
{
    using F = CNameComposer;
    return {F::FieldText(tag, F::Title), F::FieldText(tag, F::Artist),
            F::FieldText(tag, F::Album), F::FieldText(tag, F::Year),
            F::FieldText(tag, F::Comment)};
}

int CSegmentTag::YearNumber(const SegmentRecord::TagImage &tag)
{
    return YearValue(tag).value_or(0);
}

std::optional<int> CSegmentTag::YearValue(const SegmentRecord::TagImage &tag)
{
    const QByteArray year = CNameComposer::FieldBytes(tag, CNameComposer::Year);
    int i = 0;
    while (i < year.size() && (year[i] == ' ' || (year[i] >= '\t' && year[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < year.size() && (year[i] == '+' || year[i] == '-'))
        negative = year[i++] == '-';
    if (i >= year.size() || year[i] < '0' || year[i] > '9')
        return std::nullopt;
    int value = 0;
    for (; i < year.size() && year[i] >= '0' && year[i] <= '9'; ++i)
        value = value * 10 + (year[i] - '0');
    return negative ? -value : value;
}

std::optional<SegmentRecord::TagImage> CSegmentTag::FromSource(CMp3File *file)
{
    CId3v1Tag *source = file ? file->Id3v1Tag() : nullptr;
    if (!source)
        return std::nullopt;
    SegmentRecord::TagImage image{};
    source->Serialize(image.data());
    return image;
}
