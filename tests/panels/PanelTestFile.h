// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files for the panel tests: an index built in memory with chosen levels (exact pixels), and a
// real MP3 stream made by repeating a committed fixture (long enough to scroll).
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

#include "CMp3File.h"
#include "CMp3Frame.h"

namespace PanelTestFile {

// `frames` MPEG-1 Layer III frames (128 kbit/s, 1152 samples at 44.1 kHz, or at 48 or 32 kHz
// when asked) whose levels are level(i); nothing is read from disk.
inline std::unique_ptr<CMp3File> Synthetic(
    int frames, const std::function<int(int)> &level, int sampleRate = 44100)
{
    auto file = std::make_unique<CMp3File>("/nonexistent/panels-synthetic.mp3");
    const uint8_t rateBits = sampleRate == 48000 ? 0x04 : sampleRate == 32000 ? 0x08 : 0x00;
    const uint8_t header[4] = { 0xFF, 0xFB, uint8_t(0x90 | rateBits), 0x64 };
    file->Cursor().SetHeader(header);
    for (int i = 0; i < frames; ++i)
        file->AddFrame(file->Cursor());
    for (int i = 0; i < frames; ++i)
        file->Frame(i)->SetLevel(level(i));
    return file;
}

// Writes `copies` copies of the fixture `name` one after another to `path` and returns the
// scanned file with the level of every fifth frame computed, or nullptr when it cannot be made.
inline std::unique_ptr<CMp3File> Repeated(const QString &name, int copies, const QString &path)
{
    QFile in(QStringLiteral(FIXTURE_DIR "/") + name);
    QFile out(path);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return nullptr;
    const QByteArray bytes = in.readAll();
    for (int i = 0; i < copies; ++i)
        out.write(bytes);
    out.close();
    auto file = std::make_unique<CMp3File>(path.toStdString());
    file->Scan();
    file->PrecomputeLevels(5);
    return file;
}

} // namespace PanelTestFile
