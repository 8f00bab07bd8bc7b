// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog 167 "ID3 标签": five free-text fields that page 3 of the save wizard gives to every
// segment at once. It owns only its edits.

#include <QDialog>

#include "CSegmentTag.h"

class QLineEdit;

class CAllID3TagDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAllID3TagDlg(QWidget *parent = nullptr);

    CSegmentTag::Texts Texts() const;

private:
    QLineEdit *m_title;
    QLineEdit *m_artist;
    QLineEdit *m_album;
    QLineEdit *m_year;
    QLineEdit *m_comment;
};
