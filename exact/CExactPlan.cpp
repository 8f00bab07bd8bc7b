// SPDX-License-Identifier: GPL-3.0-or-later
#include "CExactPlan.h"

int CExactPlan::AddInput(const CExactSource *source)
{
    m_inputs.push_back(source);
    return static_cast<int>(m_inputs.size()) - 1;
}

void CExactPlan::AddCopiedFrame(int input, int64_t offset, int length)
{
    // The offset is taken before the bytes are added, so it is where this frame starts among the
    // audio bytes; AddPlainRun on its own adds bytes without an offset, so they stay outside the
    // frame count.
    m_frameOffsets.push_back(m_audioBytes);
    AddPlainRun(input, offset, length);
}

void CExactPlan::AddPlainRun(int input, int64_t offset, int64_t length)
{
    if (length <= 0)
        return;
    if (!m_items.empty()) {
        Item &last = m_items.back();
        // Only runs of one input whose bytes follow on merge: a run at 100 of 50 bytes, then one
        // at 150, become one item of 100 bytes. Made frames (input -1) never merge.
        if (last.input == input && last.input >= 0 && last.offset + last.length == offset) {
            last.length += length;
            m_audioBytes += length;
            return;
        }
    }
    Item item;
    item.input = input;
    item.offset = offset;
    item.length = length;
    m_items.push_back(std::move(item));
    m_audioBytes += length;
}

void CExactPlan::AddMadeFrame(std::vector<uint8_t> bytes)
{
    m_frameOffsets.push_back(m_audioBytes);
    Item item;
    item.length = static_cast<int64_t>(bytes.size());
    item.bytes = std::move(bytes);
    m_audioBytes += item.length;
    m_items.push_back(std::move(item));
}
