/*
 * Builds the perspectives guide page on GuidePage: the base is given the data file, title, two
 * flags, object name and three strings, and buildCards fills the column from the loaded file. The
 * column gets a header card, an intro card when the file yields one, then one card per section in
 * file order. Every card's colours are set once here from fixed values or the section's id look;
 * no restyle is overridden, so they do not follow the reader's skin.
 */
#include "screens/perspective_screen.h"

#include "core/guide_looks.h"
#include "ui/gradient_card.h"
#include "ui/line_height_label.h"
#include "ui/text_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr QRgb kIntroHeading = 0xFF8B6B45;
constexpr QRgb kText = 0xFF424242;

} // namespace

PerspectiveScreen::PerspectiveScreen(QWidget* parent)
    : GuidePage({QStringLiteral("assets/data/perspective.json"),
                 QStringLiteral("视角说明"),
                 false,
                 false,
                 "perspectiveScreen",
                 {QStringLiteral("perspective"), QStringLiteral("视角"), QStringLiteral("朗读视角说明")}},
                parent) {
    // start() runs only once the object is fully built, so any virtual call it makes reaches this
    // class's overrides.
    start();
}

void PerspectiveScreen::buildCards(QVBoxLayout* column, const GuideFile& file) {
    column->addWidget(_buildHeaderCard(0xFFB8895A, 0xFF8B6B45, u"lightbulb", QStringLiteral("视角说明"),
                                       QStringLiteral("十七个视角 · 四组方向")));
    // A null card means no intro; its colours are set and the card added only when there is one.
    if (const TextCard intro = _buildIntroCard(file, u"visibility", QStringLiteral("先戴上这副眼镜"));
        intro.card) {
        setIconColor(intro.icon, QColor::fromRgba(kIntroHeading));
        TextLook::setColor(intro.heading, QColor::fromRgba(kIntroHeading));
        intro.text->setTextColor(QColor::fromRgba(kText));
        column->addWidget(intro.card);
    }
    for (const GuideFile::Section& s : file.sections) {
        // Icon, card fill and title colour all come from the section's id, so the same id always
        // looks the same.
        const GuideLooks::PerspectiveLook look = GuideLooks::perspective(s.id);
        const TextCard c = _buildTextCard(QString::fromLatin1(look.icon), s.title, s.content, "sectionCard");
        c.card->setColor(QColor::fromRgba(look.card));
        // Icon and heading share the look's title colour while the body uses the fixed kText for
        // every section.
        setIconColor(c.icon, QColor::fromRgba(look.title));
        TextLook::setColor(c.heading, QColor::fromRgba(look.title));
        c.text->setTextColor(QColor::fromRgba(kText));
        column->addWidget(c.card);
    }
}

} // namespace lumavo
