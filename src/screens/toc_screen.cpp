/*
 * Builds the brief table-of-contents page on top of GuidePage. The constructor passes the page's
 * data file, title, object name and read-aloud entry to the base, then calls start(). buildCards
 * fills the column with a header card, an optional intro card and one text card per section of the
 * loaded file. It then gives every card the same two fixed colours from kHeading and kText.
 */
#include "screens/toc_screen.h"

#include "ui/gradient_card.h"
#include "ui/line_height_label.h"
#include "ui/text_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr QRgb kHeading = 0xFF5E6B50;
constexpr QRgb kText = 0xFF424242;

} // namespace

TocScreen::TocScreen(QWidget* parent)
    : GuidePage({QStringLiteral("assets/data/toc.json"),
                 QStringLiteral("简要目录"),
                 false,
                 false,
                 "tocScreen",
                 {QStringLiteral("toc"), QStringLiteral("目录"), QStringLiteral("朗读目录")}},
                parent) {
    start();
}

void TocScreen::buildCards(QVBoxLayout* column, const GuideFile& file) {
    column->addWidget(_buildHeaderCard(0xFF7A8A6A, 0xFF5E6B50, u"map", QStringLiteral("简要目录"),
                                       QStringLiteral("二十四程 · 一程一里，慢慢前行")));
    QList<TextCard> cards;
    // The intro card goes in only when its card pointer is set; otherwise the page starts straight
    // with the section cards.
    if (const TextCard intro = _buildIntroCard(file, u"explore", QStringLiteral("你现在在哪一程？"));
        intro.card)
        cards << intro;
    for (const GuideFile::Section& s : file.sections)
        cards << _buildTextCard(u"format_list_numbered", s.title, s.content, "sectionCard");
    // Colours are set in one pass after every card is made, so the intro and the sections look
    // alike; a card's heading may be null and is then skipped.
    for (const TextCard& c : std::as_const(cards)) {
        setIconColor(c.icon, QColor::fromRgba(kHeading));
        if (c.heading)
            TextLook::setColor(c.heading, QColor::fromRgba(kHeading));
        c.text->setTextColor(QColor::fromRgba(kText));
        column->addWidget(c.card);
    }
}

} // namespace lumavo
