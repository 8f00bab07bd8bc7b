// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an exact output consists of, decided before a byte is written: the list of byte runs
// copied from inputs and of frames made here (reservoir carriers, silenced frames), the offsets
// of the audio frames for the TOC, and the values of the new header frame. A plain plan (no
// header) is a list of copies only. It refers to its inputs; it does not own them.

#include "CLameHeader.h"

#include <cstdint>
#include <string>
#include <vector>

class CExactSource;

class CExactPlan final {
public:
    struct Item {
        int input = -1;             // index into Inputs(); -1 for bytes made here
        int64_t offset = 0;         // first byte in the input
        int64_t length = 0;         // bytes to copy (or bytes.size())
        std::vector<uint8_t> bytes; // a frame made here
    };

    // Values of the header frame (used when the plan is exact).
    struct Header {
        uint8_t audioHeader[4] = {0, 0, 0, 0}; // the first audio frame's header
        int preferredBitrateIndex = 0;         // the CBR rate, 0 for none
        bool info = false;                     // "Info" (CBR) or "Xing"
        int delay = 0;
        int padding = 0;
        const CLameHeader *sourceTag = nullptr; // LAME fields to keep; may be null
    };

    int AddInput(const CExactSource *source);
    const std::vector<const CExactSource *> &Inputs() const { return m_inputs; }

    // Appends one audio frame copied from an input; runs of adjacent frames become one copy.
    void AddCopiedFrame(int input, int64_t offset, int length);
    // Appends bytes copied as they are, outside the frame count (a plain copy).
    void AddPlainRun(int input, int64_t offset, int64_t length);
    // Appends an audio frame made here.
    void AddMadeFrame(std::vector<uint8_t> bytes);

    const std::vector<Item> &Items() const { return m_items; }
    // Offsets of the audio frames from the first audio byte, in order.
    const std::vector<int64_t> &FrameOffsets() const { return m_frameOffsets; }
    int Frames() const { return static_cast<int>(m_frameOffsets.size()); }
    int64_t AudioBytes() const { return m_audioBytes; }

    // Exact: a new header frame goes first; plain: the items only.
    bool Exact() const { return m_exact; }
    void SetExact(bool exact) { m_exact = exact; }
    Header &HeaderValues() { return m_header; }
    const Header &HeaderValues() const { return m_header; }
    const std::string &Note() const { return m_note; } // Chinese, for the user
    void SetNote(const std::string &note) { m_note = note; }

private:
    bool m_exact = false;
    Header m_header;
    std::string m_note;
    std::vector<const CExactSource *> m_inputs;
    std::vector<Item> m_items;
    std::vector<int64_t> m_frameOffsets;
    int64_t m_audioBytes = 0;
};
