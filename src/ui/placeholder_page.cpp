/*
 * Fills a page body with one centred label that names the page by its title, set between equal
 * stretches above and below.
 */
#include "ui/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

PlaceholderPage::PlaceholderPage(const QString& title, bool withAppBar, QWidget* parent)
    : Page(title, parent), m_title(title) {
    setObjectName(QStringLiteral("placeholderPage"));
    setAppBarVisible(withAppBar);
    auto* layout = new QVBoxLayout(body());
    auto* label = new QLabel(QStringLiteral("「%1」页面即将到来").arg(title));
    label->setObjectName(QStringLiteral("placeholderText"));
    // Plain text, so any markup in a title shows as typed and is not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(17);
    label->setFont(f);
    // The stretches on both sides keep the label vertically centred however tall the body grows.
    layout->addStretch();
    layout->addWidget(label);
    layout->addStretch();
}

} // namespace lumavo
