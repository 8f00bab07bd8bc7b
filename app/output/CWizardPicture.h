// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The side picture of the save wizard pages (picture 161): drawn once in code, a tall strip with
// a blue gradient, a waveform cut into pieces by dashed cut lines and a note sign. It owns
// nothing beyond the picture it returns.

#include <QPixmap>

class CWizardPicture final {
public:
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 390;

    // The picture at kWidth x kHeight (device independent pixels).
    static QPixmap Make();
};
