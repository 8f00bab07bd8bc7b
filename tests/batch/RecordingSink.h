// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CBatchSink for tests: keeps every message box and every progress call.

#include "CBatchSink.h"

#include <string>
#include <vector>

class RecordingSink final : public CBatchSink
{
public:
    void SetRange(int low, int high) override { ranges.push_back({ low, high }); }
    void SetPosition(int position) override { positions.push_back(position); }
    void Report(const CBatchMessage &message) override { messages.push_back(message); }

    std::string LastText() const { return messages.empty() ? std::string() : messages.back().text; }

    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
    std::vector<CBatchMessage> messages;
};
