// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The label and value rows that the MP3 information dialog lists for an open file: its path,
// the format of frame 0, the frame count and the fields of its ID3v1 tag decoded from GBK. It
// reads the file when asked and keeps nothing.
#include <QString>

#include <utility>
#include <vector>

class CMp3File;

class CMP3InfoRows final {
public:
    using Row = std::pair<QString, QString>; // label, value

    // The rows for `file`. A file without frames shows the format rows with empty values.
    static std::vector<Row> Build(CMp3File &file);
};
