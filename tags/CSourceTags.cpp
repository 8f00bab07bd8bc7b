// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSourceTags.h"

#include "GbkCodec.h"
#include "Id3v1Record.h"
#include "Id3v2Size.h"

#include <apetag.h>
#include <id3v1genres.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tfilestream.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// toCString(true) yields UTF-8; the trim removes padding spaces that some tags leave in their
// fields.
QString ToQString(const TagLib::String &s)
{
    return QString::fromUtf8(s.toCString(true)).trimmed();
}

// Year 0 means the tag gives none, so it is left empty; no track number is taken.
TagTexts TextsOf(const TagLib::Tag &tag)
{
    TagTexts t;
    t.title = ToQString(tag.title());
    t.artist = ToQString(tag.artist());
    t.album = ToQString(tag.album());
    if (tag.year() > 0)
        t.year = QString::number(tag.year());
    t.genre = ToQString(tag.genre());
    t.comment = ToQString(tag.comment());
    return t;
}

// pread keeps the file offset untouched and is retried on EINTR; a read error or end of file (n ==
// 0) fails the whole read, so no partly filled buffer is reported as success.
bool ReadFully(int fd, void *to, size_t size, off_t at)
{
    auto *p = static_cast<char *>(to);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

} // namespace

// Id3v1Record cuts each field at its first zero byte, and the remaining bytes are decoded as GBK.
TagTexts CSourceTags::Id3v1Texts(const uint8_t record[128])
{
    const Id3v1Record r(record);
    const TagFields f = r.Fields();
    TagTexts t;
    t.title = GbkCodec::ToUnicode(f.title).trimmed();
    t.artist = GbkCodec::ToUnicode(f.artist).trimmed();
    t.album = GbkCodec::ToUnicode(f.album).trimmed();
    t.year = GbkCodec::ToUnicode(f.year).trimmed();
    t.comment = GbkCodec::ToUnicode(f.comment).trimmed();
    // Writers that know no genre leave 0 (which would read as "Blues") or 255.
    const int genre = r.Genre();
    if (genre != 0 && genre != 255)
        t.genre = ToQString(TagLib::ID3v1::genre(genre));
    return t;
}

CSourceTags CSourceTags::Read(const std::string &path)
{
    // Every early return yields a value with no texts, no raw bytes and all three flags false.
    CSourceTags tags;
    // Opened here without blocking and checked to be a regular file before TagLib sees it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return tags;
    struct stat st {};
    // A FIFO or a device node is rejected here, before any read and before TagLib opens it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return tags;
    }

    TagTexts id3v1;
    uint8_t record[Id3v1Record::kSize];
    // The ID3v1 record is the last 128 bytes of the file and counts only when it starts with the
    // "TAG" marker.
    if (st.st_size >= Id3v1Record::kSize
        && ReadFully(fd, record, sizeof record, st.st_size - Id3v1Record::kSize)
        && Id3v1Record(record).HasMarker()) {
        tags.m_hasId3v1 = true;
        id3v1 = Id3v1Texts(record);
    }

    uint8_t header[Id3v2Size::kHeaderSize];
    // Only the first tag at offset 0 is kept; TagSize gives 0 for bytes that are not a header.
    if (st.st_size >= Id3v2Size::kHeaderSize && ReadFully(fd, header, sizeof header, 0)) {
        const int64_t size = Id3v2Size::TagSize(header);
        // A header that claims more bytes than the file holds, or more than kMaxKeptTagBytes,
        // keeps no raw bytes, but TagLib still reads its texts below.
        if (size > 0 && size <= st.st_size && size <= kMaxKeptTagBytes) {
            QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
            // When this read fails, m_id3v2 stays empty.
            if (ReadFully(fd, bytes.data(), static_cast<size_t>(size), 0))
                tags.m_id3v2 = bytes;
        }
    }

    TagTexts id3v2;
    TagTexts ape;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); // the stream closes what it is given
    if (copy >= 0) {
        TagLib::FileStream stream(copy, true);
        if (stream.isOpen()) {
            // false: audio properties are not read, only the tags.
            TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            if (file.isValid()) {
                if (file.hasID3v2Tag() && file.ID3v2Tag()) {
                    tags.m_hasId3v2 = true;
                    id3v2 = TextsOf(*file.ID3v2Tag());
                }
                if (file.hasAPETag() && file.APETag()) {
                    tags.m_hasApe = true;
                    ape = TextsOf(*file.APETag());
                }
            }
        } else {
            ::close(copy);
        }
    }
    ::close(fd);

    // The ID3v2 texts come first, then APEv2 fills what they leave empty, and ID3v1 fills what
    // remains.
    tags.m_texts = id3v2;
    tags.m_texts.FillFrom(ape);
    tags.m_texts.FillFrom(id3v1);
    return tags;
}
