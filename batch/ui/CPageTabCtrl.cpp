// SPDX-License-Identifier: GPL-3.0-or-later
#include "CPageTabCtrl.h"

CPageTabCtrl::CPageTabCtrl(QWidget *parent) : QTabWidget(parent) { }

bool CPageTabCtrl::AddPage(const QString &title, int templateId, QWidget *page)
{
    // A null page is refused as well as a seventeenth one; either way the caller gets false and
    // the count stays as it was.
    if (m_count >= kMaxPages || !page)
        return false;
    m_pages[size_t(m_count)] = { title, templateId, page };
    ++m_count;
    return true;
}

void CPageTabCtrl::CreatePages()
{
    // Starts at the number of tabs already inserted, so a second call adds only pages registered
    // since and does not insert a tab twice.
    for (int i = count(); i < m_count; ++i)
        addTab(m_pages[size_t(i)].page, m_pages[size_t(i)].title);
    setCurrentIndex(0);
}

int CPageTabCtrl::TemplateId(int index) const
{
    return index >= 0 && index < m_count ? m_pages[size_t(index)].templateId : 0;
}

QWidget *CPageTabCtrl::Page(int index) const
{
    return index >= 0 && index < m_count ? m_pages[size_t(index)].page : nullptr;
}
