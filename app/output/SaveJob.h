// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the save wizard: the segment list with each piece's selection and tag image, the
// open file they come from (not owned), and the naming inputs. The wizard pages fill it; the
// segment saver copies what it needs. It writes nothing itself.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CMp3File;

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
};

struct SaveJob {
    enum NamingMode { Numbered = 0, Composed = 1 };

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

    // A job with the defaults of a new wizard run: every range selected with a zero tag, the
    // base name taken from the source path (its last component, extension included), numbered
    // names from 0 and the tokens artist, title, album.
    static SaveJob Make(const std::vector<std::pair<int, int>> &ranges, CMp3File *file,
                        const QString &sourcePath, const QString &outputFolder);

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
