// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 1 of the save wizard (dialog 160): the welcome text listing the steps. It changes nothing
// in the job.

#include "CSaveWizardPage.h"

class CSaveWizardStep01 final : public CSaveWizardPage {
    Q_OBJECT
public:
    explicit CSaveWizardStep01(SaveJob &job, QWidget *parent = nullptr);
};
