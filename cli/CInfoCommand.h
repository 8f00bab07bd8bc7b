// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// info: each input scanned and described: format (MPEG version, layer, sample rate, channels, bit
// rate and whether it varies), frames, playing length (the gapless length where the LAME header
// gives one), the header frame and encoder, and the ID3v2 size and ID3v1 fields (GBK text).
// As text lines and as a JSON object; it writes no file.

#include "CCliCommand.h"

class CMp3File;

class CInfoCommand final : public CCliCommand {
public:
    using CCliCommand::CCliCommand;
    CliFileResult RunJob(int index, CJobProgress &progress) override;

    // The findings for a scanned file, and their lines for the terminal.
    static QJsonObject Describe(CMp3File &file);
    static QStringList Lines(const QString &path, const QJsonObject &info);
};
