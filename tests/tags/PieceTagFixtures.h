// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sources with tags, made in code from a small tag-free fixture: ID3v2.3 with UTF-16 text,
// ID3v2.4 with UTF-8 text (both with a tiny PNG cover and a TXXX frame), a hand-laid ID3v2.2
// tag, an APEv2 tag, and an ID3v1 block with GBK text.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <apetag.h>
#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include "GbkCodec.h"

namespace PieceTagFixtures {

enum Kind { Id3v23, Id3v24, Id3v22, Ape, Id3v1Only, Id3v1Genre0 };

inline const QString kTitle = QStringLiteral("第一乐章：快板");
inline const QString kArtist = QStringLiteral("上海交响乐团");
inline const QString kAlbum = QStringLiteral("黄河协奏曲");

// A 1x1 PNG: enough for a picture frame that every reader recognises.
inline QByteArray TinyPng()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                                  "+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
}

inline TagLib::String T(const QString &s)
{
    return TagLib::String(s.toUtf8().toStdString(), TagLib::String::UTF8);
}

inline QByteArray SyncSafe(int n)
{
    QByteArray b(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        b[i] = char(n & 0x7f);
    return b;
}

// An ID3v2.2 tag with TT2 and TP1 in UTF-16 (TagLib no longer writes this version).
inline QByteArray Id3v22Tag(const QString &title, const QString &artist)
{
    auto frame = [](const char *id, const QString &text) {
        QByteArray body("\x01\xff\xfe", 3);
        body.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        body.append("\0\0", 2);
        QByteArray f(id, 3);
        f.append(char(body.size() >> 16)).append(char(body.size() >> 8)).append(char(body.size()));
        return f + body;
    };
    const QByteArray frames = frame("TT2", title) + frame("TP1", artist);
    return QByteArray("ID3\x02\x00\x00", 6) + SyncSafe(int(frames.size())) + frames;
}

inline QByteArray Id3v1Block(const QString &title, const QString &artist, int genre)
{
    QByteArray b(128, '\0');
    b.replace(0, 3, "TAG");
    b.replace(3, GbkCodec::FromUnicode(title).size(), GbkCodec::FromUnicode(title));
    b.replace(33, GbkCodec::FromUnicode(artist).size(), GbkCodec::FromUnicode(artist));
    b[127] = char(genre);
    return b;
}

// Copies the tag-free `audio` to `path` and tags it as `kind` says.
inline bool Make(const QString &audio, const QString &path, Kind kind)
{
    QFile::remove(path);
    if (!QFile::copy(audio, path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray name = QFile::encodeName(path);
    if (kind == Id3v23 || kind == Id3v24) {
        TagLib::MPEG::File f(name.constData(), false);
        TagLib::ID3v2::Tag *tag = f.ID3v2Tag(true);
        const auto enc = kind == Id3v23 ? TagLib::String::UTF16 : TagLib::String::UTF8;
        for (auto [id, text] : {std::pair{"TIT2", kTitle}, std::pair{"TPE1", kArtist},
                                std::pair{"TALB", kAlbum}, std::pair{"TCON", QString("Classical")},
                                std::pair{"TLEN", QString("123456")}}) {
            auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), enc);
            frame->setText(T(text));
            tag->addFrame(frame);
        }
        tag->setYear(1969);
        auto *user = new TagLib::ID3v2::UserTextIdentificationFrame(enc);
        user->setDescription("MOOD");
        user->setText(T(QStringLiteral("激昂")));
        tag->addFrame(user);
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setMimeType("image/png");
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        const QByteArray png = TinyPng();
        picture->setPicture(TagLib::ByteVector(png.constData(), unsigned(png.size())));
        tag->addFrame(picture);
        return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                      kind == Id3v23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
    }
    if (kind == Ape) {
        TagLib::MPEG::File f(name.constData(), false);
        TagLib::APE::Tag *tag = f.APETag(true);
        tag->setTitle(T(kTitle));
        tag->setArtist(T(kArtist));
        tag->setGenre("Jazz");
        return f.save(TagLib::MPEG::File::APE, TagLib::File::StripOthers);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray audioBytes = file.readAll();
    file.seek(0);
    if (kind == Id3v22)
        file.write(Id3v22Tag(kTitle, kArtist) + audioBytes);
    else
        file.write(audioBytes + Id3v1Block(kTitle, kArtist, kind == Id3v1Genre0 ? 0 : 17));
    return true;
}

} // namespace PieceTagFixtures
