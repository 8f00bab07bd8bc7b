// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSaveWizardStep01.h"

#include "resource.h"

#include <QLabel>
#include <QVBoxLayout>

CSaveWizardStep01::CSaveWizardStep01(SaveJob &job, QWidget *parent)
    : CSaveWizardPage(job, IDD_WIZARD_STEP01, QStringLiteral("欢迎使用 mp3 文件分割向导"),
                      QStringLiteral("欢迎使用 mp3 文件分割保存向导"), parent)
{
    const QString lines[] = {
        QStringLiteral("你将按照下面的步骤保存你的分割 mp3 文件："),
        QStringLiteral("1. 为你的 mp3 分割文件选择一个名字"),
        QStringLiteral("2. 设置 id3 标签信息到每个分割文件"),
        QStringLiteral("3. 如果不想保存它们则不选择分割 mp3 文件"),
        QStringLiteral("4. 选择一个目录"),
        QStringLiteral("5. 保存你的 mp3 分割文件"),
    };
    for (const QString &line : lines) {
        auto *label = new QLabel(line, this);
        Content()->addWidget(label);
        // Comparing addresses singles out the heading line: it gets space below it and no indent,
        // while the five step lines are indented by 16.
        if (&line == &lines[0])
            Content()->addSpacing(6);
        else
            label->setIndent(16);
    }
    // The stretch pushes the closing prompt to the bottom of the page.
    Content()->addStretch(1);
    Content()->addWidget(new QLabel(QStringLiteral("当你准备好后，点击 \"下一步\" 按钮继续 ..."), this));
}
