// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: one HTML page at a time in a text browser, the page's title as the window
// title, back and forward, and a find box with next and previous. Pages of the help folder open
// inside; http, https and mailto links go to the desktop's browser or mail program. Owns its
// widgets only; the pages are files the caller names.
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

class CHelpWindow final : public QWidget {
    Q_OBJECT
public:
    // Opens an outside address; false when nothing could open it.
    using ExternalOpener = std::function<bool(const QUrl &)>;

    explicit CHelpWindow(QWidget *parent = nullptr);

    // Shows the page `file`; false (and nothing changes) when it does not exist.
    bool OpenPage(const QString &file);

    // Shows `file` for `owner`: in the owner's help window (made on first use, then reused) when
    // `inWindow`, else with the desktop's browser. A missing page or a browser that cannot be
    // started is told in a message box naming the file. Returns the window, or none.
    static CHelpWindow *ShowHelp(QWidget *owner, const QString &file, bool inWindow = true);
    // The text shown when a page is missing.
    static QString MissingPageText(const QString &file);

    // Replaces how outside links are opened (the desktop's handler by default).
    void SetExternalOpener(ExternalOpener opener) { m_openExternal = std::move(opener); }

    // Finds the next (or previous) place of the find box's text, wrapping around the page.
    bool Find(bool backward);

    QTextBrowser *Browser() const { return m_browser; }
    QLineEdit *FindBox() const { return m_findBox; }
    QToolButton *BackButton() const { return m_back; }
    QToolButton *ForwardButton() const { return m_forward; }
    QToolButton *FindNextButton() const { return m_findNext; }
    QToolButton *FindPreviousButton() const { return m_findPrevious; }
    QLabel *FindStatus() const { return m_findStatus; }

Q_SIGNALS:
    // An outside link was handed to the opener (`opened`: it said it could open it).
    void ExternalLinkOpened(const QUrl &url, bool opened);

private:
    void OnAnchorClicked(const QUrl &url);
    void OnSourceChanged();

    QTextBrowser *m_browser;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_home;
    QLineEdit *m_findBox;
    QToolButton *m_findPrevious;
    QToolButton *m_findNext;
    QLabel *m_findStatus;
    QUrl m_homePage;
    ExternalOpener m_openExternal;
};
