// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tab control of the main dialog: up to 16 pages, each with its title, template number and
// page widget. Pages are registered first and then inserted as tabs, the first one shown. It
// does not create the pages; the main dialog owns them through the Qt parent chain.

#include <QTabWidget>

#include <array>

class CPageTabCtrl final : public QTabWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPages = 16;

    explicit CPageTabCtrl(QWidget *parent = nullptr);

    // Registers a page; false (and nothing changes) when 16 pages are already there.
    bool AddPage(const QString &title, int templateId, QWidget *page);
    // Inserts a tab for every registered page and shows the first.
    void CreatePages();

    int PageCount() const { return m_count; }
    int TemplateId(int index) const;
    QWidget *Page(int index) const;
    int ShownPage() const { return currentIndex(); }

private:
    struct Entry
    {
        QString title;
        int templateId = 0;
        QWidget *page = nullptr;
    };
    std::array<Entry, kMaxPages> m_pages;
    int m_count = 0;
};
