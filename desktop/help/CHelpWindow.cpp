// SPDX-License-Identifier: GPL-3.0-or-later
#include "CHelpWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// UTF-8 bytes, turned into text with fromUtf8 at every error box of this window.
constexpr char kErrorCaption[] = "错误";

// Only http, https and mailto, in any letter case, leave the window; file links and relative links
// stay in the browser.
bool IsOutside(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https")
        || scheme == QStringLiteral("mailto");
}

// The parent's style supplies the standard icon, so parent must not be null.
QToolButton *MakeButton(QWidget *parent, const QString &text, const QString &tip,
                        QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}
}

// Qt::Window makes this a separate top-level window even when it has an owner.
CHelpWindow::CHelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("帮助"));
    resize(760, 560);

    m_back = MakeButton(this, QStringLiteral("后退"), QStringLiteral("后退 (Alt+Left)"),
                        QStyle::SP_ArrowBack);
    m_forward = MakeButton(this, QStringLiteral("前进"), QStringLiteral("前进 (Alt+Right)"),
                           QStyle::SP_ArrowForward);
    m_home = MakeButton(this, QStringLiteral("目录"), QStringLiteral("回到帮助目录"),
                        QStyle::SP_DirHomeIcon);
    m_findBox = new QLineEdit(this);
    m_findBox->setPlaceholderText(QStringLiteral("在本页中查找 (Ctrl+F)"));
    m_findBox->setClearButtonEnabled(true);
    m_findBox->setMinimumWidth(180);
    m_findPrevious = MakeButton(this, QStringLiteral("上一个"), QStringLiteral("上一个 (Shift+F3)"),
                                QStyle::SP_ArrowUp);
    m_findNext = MakeButton(this, QStringLiteral("下一个"), QStringLiteral("下一个 (F3)"),
                            QStyle::SP_ArrowDown);
    m_findStatus = new QLabel(this);
    // Both start disabled; the browser's backwardAvailable and forwardAvailable signals enable
    // them once there is history.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(m_home);
    bar->addStretch(1);
    bar->addWidget(m_findBox);
    bar->addWidget(m_findPrevious);
    bar->addWidget(m_findNext);
    bar->addWidget(m_findStatus);

    m_browser = new QTextBrowser(this);
    // Links are followed here so that outside addresses never load into the browser widget.
    m_browser->setOpenLinks(false);
    // With both off the browser only emits anchorClicked, and OnAnchorClicked decides every
    // navigation.
    m_browser->setOpenExternalLinks(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);

    // Kept in a member and called by OnAnchorClicked; an empty function counts as a failed open.
    m_openExternal = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    // Does nothing until OpenPage has set a home page.
    connect(m_home, &QToolButton::clicked, this, [this] {
        if (m_homePage.isValid())
            m_browser->setSource(m_homePage);
    });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::OnAnchorClicked);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &CHelpWindow::OnSourceChanged);
    connect(m_findBox, &QLineEdit::returnPressed, this, [this] { Find(false); });
    // Changing the search text clears an earlier "not found".
    connect(m_findBox, &QLineEdit::textChanged, m_findStatus, &QLabel::clear);
    connect(m_findNext, &QToolButton::clicked, this, [this] { Find(false); });
    connect(m_findPrevious, &QToolButton::clicked, this, [this] { Find(true); });

    // Selecting all lets the next typed text replace the old search.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_findBox->setFocus();
        m_findBox->selectAll();
    });
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
            [this] { Find(false); });
    connect(new QShortcut(QKeySequence::FindPrevious, this), &QShortcut::activated, this,
            [this] { Find(true); });
    connect(new QShortcut(QKeySequence::Back, this), &QShortcut::activated, m_browser,
            &QTextBrowser::backward);
    connect(new QShortcut(QKeySequence::Forward, this), &QShortcut::activated, m_browser,
            &QTextBrowser::forward);
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this,
            &QWidget::close);
}

QString CHelpWindow::MissingPageText(const QString &file)
{
    return QStringLiteral("找不到帮助页面：\n%1").arg(QDir::toNativeSeparators(file));
}

bool CHelpWindow::OpenPage(const QString &file)
{
    const QFileInfo info(file);
    // A folder or missing path is refused without touching the browser.
    if (!info.isFile())
        return false;
    const QUrl page = QUrl::fromLocalFile(info.absoluteFilePath());
    // Only the first page opened in this window becomes home; later pages, including ones from
    // ShowHelp, leave it.
    if (!m_homePage.isValid())
        m_homePage = page;
    m_browser->setSource(page);
    return true;
}

CHelpWindow *CHelpWindow::ShowHelp(QWidget *owner, const QString &file, bool inWindow)
{
    // A missing page is reported with the owner as parent whichever mode is asked for, and nothing
    // is opened.
    if (!QFileInfo(file).isFile()) {
        QMessageBox::critical(owner, QString::fromUtf8(kErrorCaption), MissingPageText(file));
        return nullptr;
    }
    if (!inWindow) {
        // With the window off, the system's handler opens the page; the result is nullptr whether
        // it succeeds or not.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            QMessageBox::critical(owner, QString::fromUtf8(kErrorCaption),
                                  QStringLiteral("无法用浏览器打开帮助文件：\n%1")
                                      .arg(QDir::toNativeSeparators(file)));
        return nullptr;
    }
    // A help window that is a direct child of owner is reused, so repeated help requests share one
    // window and its history.
    CHelpWindow *window = owner ? owner->findChild<CHelpWindow *>(QString(), Qt::FindDirectChildrenOnly)
                                : nullptr;
    if (!window) {
        window = new CHelpWindow(owner);
        // Without an owner nothing else deletes it, so closing deletes it; with an owner, closing
        // only hides it and the next call finds it again.
        if (!owner)
            window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->OpenPage(file);
    // A minimized window is restored first so that the raised window is visible.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void CHelpWindow::OnAnchorClicked(const QUrl &url)
{
    if (IsOutside(url)) {
        // ExternalLinkOpened is sent before any error box, with the result of the open.
        const bool opened = m_openExternal && m_openExternal(url);
        Q_EMIT ExternalLinkOpened(url, opened);
        if (!opened)
            QMessageBox::critical(this, QString::fromUtf8(kErrorCaption),
                                  QStringLiteral("无法打开链接（没有可用的浏览器或邮件程序）：\n%1")
                                      .arg(url.toString()));
        return;
    }
    // Relative links are resolved against the current page only for this check: "b.html" clicked
    // on /help/a.html is looked up as /help/b.html.
    const QUrl target = m_browser->source().resolved(url);
    // Only local targets are checked; a link to a missing file shows an error and the current page
    // stays.
    if (target.isLocalFile() && !QFileInfo(target.toLocalFile()).isFile()) {
        QMessageBox::critical(this, QString::fromUtf8(kErrorCaption),
                              MissingPageText(target.toLocalFile()));
        return;
    }
    m_browser->setSource(url);
}

void CHelpWindow::OnSourceChanged()
{
    // The page's title, else the file name without its last extension: guide.v2.html gives
    // guide.v2.
    QString title = m_browser->documentTitle().trimmed();
    if (title.isEmpty())
        title = QFileInfo(m_browser->source().toLocalFile()).completeBaseName();
    setWindowTitle(title);
    m_findStatus->clear();
}

bool CHelpWindow::Find(bool backward)
{
    const QString text = m_findBox->text();
    // An empty search clears the status and finds nothing.
    if (text.isEmpty()) {
        m_findStatus->clear();
        return false;
    }
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward
                                                    : QTextDocument::FindFlags();
    // Searches from the current cursor; a match becomes the selection, so the next call moves past
    // it.
    bool found = m_browser->find(text, flags);
    if (!found) {
        // Wrap around: start again from the other end of the page.
        const QTextCursor keep = m_browser->textCursor();
        QTextCursor cursor(m_browser->document());
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        m_browser->setTextCursor(cursor);
        found = m_browser->find(text, flags);
        if (!found)
            m_browser->setTextCursor(keep);
    }
    // A miss after the wrap shows the 未找到 status; a hit clears it.
    m_findStatus->setText(found ? QString() : QStringLiteral("未找到"));
    return found;
}
