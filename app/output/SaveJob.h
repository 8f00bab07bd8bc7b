// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the save wizard: the segment list with each piece's selection and tag image, the
// open file they come from (not owned), and the naming inputs. The wizard pages fill it; the
// segment saver copies what it needs. It writes nothing itself.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "CId3v2Builder.h"
#include "TagTexts.h"

class CMp3File;
class CSettingsStore;
class CSourceTags;

// One piece of the open file. In the wizard's segment list `end` is the last frame (inclusive);
// in the save-block list it is the frame after the last one (exclusive).
struct SegmentRecord {
    static constexpr int kTagSize = 128;
    using TagImage = std::array<uint8_t, kTagSize>;

    SegmentRecord() = default;
    SegmentRecord(int32_t first, int32_t last, bool isSelected = true)
        : start(first), end(last), selected(isSelected)
    {
    }

    int32_t start = 0;
    int32_t end = 0;
    bool selected = true;
    TagImage tag{}; // ID3v1 image; bytes 0-2 may still be zero (the writer puts "TAG" there)
    // The piece's texts in full (the image holds them cut to 30 GBK bytes); when all empty, the
    // image's texts are the piece's (CSegmentTag::TextsOf).
    TagTexts texts;
};

struct SaveJob {
    enum NamingMode { Numbered = 0, Composed = 1 };
    // LibraryNames: "NN 标题.mp3" or "<source name> NN.mp3", NN padded to the count's width;
    // OriginalNames: "<base>.<n>.MP3" and composed names as they always were.
    enum NameStyle { LibraryNames = 0, OriginalNames = 1 };

    std::vector<SegmentRecord> segments;
    CMp3File *file = nullptr; // not owned
    QString outputFolder;
    QString baseName;
    int namingMode = Numbered;
    int32_t startNumber = 0;
    QStringList nameTokens;
    // Each piece gets its own header frame and plays sample-exact (CExactPiece); false writes
    // plain copies of the frames.
    bool exact = false;
    // How names are made; a new job keeps the original names, the settings choose (TakeSettings).
    int nameStyle = OriginalNames;
    // The ID3v2 tag put in front of every piece (version 0: none, the bytes of old).
    Id3v2Options id3v2{0, true};
    // The source's tags, read once for the run (ReadSourceTags); null until then.
    std::shared_ptr<const CSourceTags> sourceTags;

    // A job with the defaults of a new wizard run: every range selected with a zero tag, the
    // base name taken from the source path (its last component, extension included), numbered
    // names from 0 and the tokens artist, title, album.
    static SaveJob Make(const std::vector<std::pair<int, int>> &ranges, CMp3File *file,
                        const QString &sourcePath, const QString &outputFolder);

    // Exact cuts, names, ID3v2 version and kept frames as the settings say; the library style
    // numbers from 1.
    void TakeSettings(const CSettingsStore &settings);
    // Reads the source file's tags once (ID3v2, APEv2, ID3v1) into sourceTags.
    void ReadSourceTags();
    // What a wizard run starts from: with the source's ID3v1 tag written into every piece
    // (id3Mode 1) every image is that tag, so composed names use it; then StartTexts.
    void PrepareTags(int id3Mode);
    // The texts each piece starts from: its own (a sheet's or a label's title), the rest from
    // the source's tags; the source's title too when every piece carries the source's tag
    // (id3Mode 1). The images follow the texts (cut to 30 GBK bytes) where id3Mode is 0.
    void StartTexts(int id3Mode);
    // Selected pieces in order: the 0-based position of segment k among them (-1 when k is not
    // selected) and their count.
    int Ordinal(int k) const;
    int SelectedCount() const;
    // The texts written into piece k's ID3v2 tag, track "n/N" among the selected pieces.
    TagTexts PieceTexts(int k) const;

    // The folder a new run proposes: the remembered one while it is a folder, else the folder
    // of the source (a fresh profile remembers a music folder that may not exist).
    static QString ProposedFolder(const QString &remembered, const QString &sourcePath);

    // The index frames of `file` that carry audio, as [first, end): a Xing, Info or VBRI header
    // frame at index 0 is none, nor is a last frame cut short by the end of the file.
    static std::pair<int, int> AudioFrames(const CMp3File &file);
    // Whether segment [first, last] (inclusive) holds a frame of the audio frames `audio`.
    static bool HoldsAudio(int first, int last, std::pair<int, int> audio);
    // Unselects every segment that holds no audio frame of the job's file (every segment when
    // there is no file), so that no piece without audio is ever written; returns how many of
    // the selected ones that were.
    int UnselectSilent();
};
