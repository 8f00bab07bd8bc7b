// SPDX-License-Identifier: GPL-3.0-or-later
#include "CId3v2Builder.h"

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2framefactory.h>
#include <id3v2tag.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>
#include <tfile.h>

#include <memory>
#include <vector>

namespace {

// TagLib reads an ID3v2 tag from a File: this one is the bytes of a tag alone.
class TagBytes final : public TagLib::File {
public:
    explicit TagBytes(TagLib::IOStream *stream) : TagLib::File(stream) {}
    TagLib::Tag *tag() const override { return nullptr; }
    TagLib::AudioProperties *audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

TagLib::String ToTagString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return TagLib::String(std::string(utf8.constData(), static_cast<size_t>(utf8.size())),
                          TagLib::String::UTF8);
}

// Frames that belong to the source's timeline or length and are wrong for a piece of it.
constexpr const char *kTimelineFrames[]
    = {"TLEN", "MLLT", "SEEK", "ASPI", "ETCO", "SYTC", "SYLT", "POSS", "CHAP", "CTOC"};
// Frames the piece's texts replace (TYER, TDAT and TIME are read as TDRC).
constexpr const char *kReplacedFrames[]
    = {"TIT2", "TPE1", "TALB", "TDRC", "TYER", "TDAT", "TIME", "TCON", "TRCK"};

void SetText(TagLib::ID3v2::Tag &tag, const char *id, const QString &text,
             TagLib::String::Type encoding)
{
    if (text.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), encoding);
    frame->setText(ToTagString(text));
    tag.addFrame(frame);
}

void RemoveFrames(TagLib::ID3v2::Tag &tag, const char *id)
{
    tag.removeFrames(TagLib::ByteVector(id));
}

} // namespace

QByteArray CId3v2Builder::Render(const TagTexts &texts, const QByteArray &sourceTag,
                                 const Id3v2Options &options)
{
    if (options.version != 3 && options.version != 4)
        return {};
    const TagLib::String::Type encoding
        = options.version == 3 ? TagLib::String::UTF16 : TagLib::String::UTF8;

    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(sourceTag.constData(), static_cast<unsigned>(sourceTag.size())));
    TagBytes file(&stream);
    // A tag that TagLib cannot take apart gives no frames: the piece's texts are still written.
    std::unique_ptr<TagLib::ID3v2::Tag> tag;
    if (!sourceTag.isEmpty())
        tag = std::make_unique<TagLib::ID3v2::Tag>(&file, 0);
    else
        tag = std::make_unique<TagLib::ID3v2::Tag>();

    // What the source's frames become: its pictures always, the rest when asked.
    // Frame pointers are copied out first: a copied TagLib list would share, and later delete,
    // the frames the tag owns.
    const auto frames = [&tag](const char *id) {
        const TagLib::ID3v2::FrameList &list = id ? tag->frameList(id) : tag->frameList();
        return std::vector<TagLib::ID3v2::Frame *>(list.begin(), list.end());
    };
    for (TagLib::ID3v2::Frame *frame : frames(nullptr)) {
        const TagLib::ByteVector id = frame->frameID();
        if (!options.keepSourceFrames && id != "APIC")
            tag->removeFrame(frame, true);
    }
    for (const char *id : kTimelineFrames)
        RemoveFrames(*tag, id);
    for (const char *id : kReplacedFrames)
        RemoveFrames(*tag, id);
    // The comment without a description is the one players show: it is replaced.
    for (TagLib::ID3v2::Frame *frame : frames("COMM")) {
        auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
        if (!comment || comment->description().isEmpty())
            tag->removeFrame(frame, true);
    }

    SetText(*tag, "TIT2", texts.title, encoding);
    SetText(*tag, "TPE1", texts.artist, encoding);
    SetText(*tag, "TALB", texts.album, encoding);
    SetText(*tag, "TDRC", texts.year, encoding); // TagLib writes TYER into an ID3v2.3 tag
    SetText(*tag, "TCON", texts.genre, encoding);
    if (texts.track > 0) {
        const QString track = texts.trackCount > 0
            ? QStringLiteral("%1/%2").arg(texts.track).arg(texts.trackCount)
            : QString::number(texts.track);
        SetText(*tag, "TRCK", track, encoding);
    }
    if (!texts.comment.isEmpty()) {
        auto *comment = new TagLib::ID3v2::CommentsFrame(encoding);
        comment->setLanguage(TagLib::ByteVector("chi"));
        comment->setText(ToTagString(texts.comment));
        tag->addFrame(comment);
    }
    if (tag->frameList().isEmpty())
        return {};
    const TagLib::ByteVector bytes
        = tag->render(options.version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
