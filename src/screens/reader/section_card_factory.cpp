/*
 * Turns a section's block records into expandable cards, each paired with the text read aloud for
 * it. make() builds the speech, then the card through makeCard(), and falls back to an empty
 * placeholder widget when building throws or yields null. makeCard() picks the header face and the
 * body by block kind; each body factory captures copies of the block data, so the body can be
 * built later, when the card first opens.
 */
#include "screens/reader/section_card_factory.h"

#include "core/ecma_regex.h"
#include "core/insight_kind.h"
#include "core/section_block_text.h"
#include "core/stage_roles.h"
#include "core/text_util.h"
#include "screens/reader/case_card_body.h"
#include "screens/reader/ordinary_card_body.h"
#include "screens/reader/path_card_body.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/well_card_body.h"

#include <QDebug>
#include <exception>

namespace lumavo {

SectionCardFactory::SectionCardFactory(QString stageId, QString sectionId)
    : m_stageId(std::move(stageId)), m_sectionId(std::move(sectionId)) {}

QString SectionCardFactory::_getStagePerspective() const {
    return StageRoles::role(m_stageId);
}

QColor SectionCardFactory::colorOf(const BlockRecord& block) {
    // A zero colour counts as none, and the default tan is used instead.
    return block.color ? QColor::fromRgba(block.color) : QColor(0xFFD4A574);
}

QString SectionCardFactory::footprintText(const QString& text) {
    // Matches a first line holding only the footprint heading, with spaces allowed around it; that
    // line is dropped because makeCard gives the card this heading as its title.
    static const QRegularExpression heading = ecma::regex(uR"(^👣\s*【过来人的脚印】\s*$)");
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && heading.match(text::trimmed(lines.first())).hasMatch())
        lines.removeFirst();
    return text::trimmed(lines.join(u'\n'));
}

SectionCardFactory::Made SectionCardFactory::make(const BlockRecord& block, const ReaderSkin& skin) const {
    Made made;
    // Only core-view blocks get the stage's perspective in their spoken text.
    const QString persp = block.kind == BlockKind::CoreView ? _getStagePerspective() : QString();
    made.speech = SectionBlockText::of(block.icon, block.title, block.content, persp);
    try {
        made.card = makeCard(block, skin);
    } catch (const std::exception& e) {
        qDebug().noquote() << "block card" << block.title << "failed:" << e.what();
        made.card = nullptr;
    }
    if (made.card) {
        made.widget = made.card;
    } else {
        // A parentless placeholder, so the caller still gets a widget for every block and must
        // take ownership of it.
        made.widget = new QWidget;
        made.widget->setObjectName(QStringLiteral("emptyBlock"));
    }
    return made;
}

SectionBlockCard* SectionCardFactory::ordinary(const QString& icon, const QString& title, const QString& text,
                                               const QColor& color, const ReaderSkin& skin) const {
    // Copied into locals so the body lambda captures plain values rather than depending on this
    // factory when the card first opens.
    const QString stage = m_stageId, section = m_sectionId;
    return new SectionBlockCard({icon, title, {}, color}, skin, [=](const ReaderSkin& s) -> SectionCardBody* {
        return new OrdinaryCardBody(icon, text, stage, section, s);
    });
}

SectionBlockCard* SectionCardFactory::makeCard(const BlockRecord& block, const ReaderSkin& skin) const {
    const QColor color = colorOf(block);
    const QString stage = m_stageId, section = m_sectionId;
    switch (block.kind) {
    case BlockKind::CoreView: {
        const QString persp = _getStagePerspective();
        const QString text =
            persp.isEmpty() ? block.content : u'【' + persp + QStringLiteral("】\n\n") + block.content;
        return ordinary(block.icon, block.title, text, color, skin);
    }
    case BlockKind::Ambrel:
    case BlockKind::Footprint: {
        const InsightKind kind =
            block.kind == BlockKind::Footprint ? InsightKind::footprint : InsightKind::ambrel;
        // Blocks with cases get a case card whose subtitle comes from the case count; the kind
        // only chooses the emoji and the body's kind.
        if (!block.cases.isEmpty()) {
            const QList<CaseRecord> cases = block.cases;
            const QString emoji = kind == InsightKind::footprint ? QStringLiteral("👣") : QStringLiteral("🚶");
            return new SectionBlockCard(
                {emoji, block.title, CaseCardBody::subtitle(int(cases.size())), color}, skin,
                [=](const ReaderSkin& s) -> SectionCardBody* {
                    return new CaseCardBody(cases, kind, color, stage, section, s);
                });
        }
        // Without cases, an ambrel block becomes an ordinary card, while a footprint block loses
        // its heading line and returns null when nothing is left, so make() shows the placeholder.
        if (kind == InsightKind::ambrel)
            return ordinary(block.icon, block.title, block.content, color, skin);
        const QString text = footprintText(block.content);
        if (text.isEmpty())
            return nullptr;
        return ordinary(QStringLiteral("👣"), QStringLiteral("过来人的脚印"), text, color, skin);
    }
    case BlockKind::Well: {
        const QString text = block.content;
        return new SectionBlockCard({QStringLiteral("🌊"), QStringLiteral("井边叩问"), {}, color}, skin,
                                    [=](const ReaderSkin& s) -> SectionCardBody* {
                                        return new WellCardBody(text, color, stage, section, s);
                                    });
    }
    case BlockKind::Path: {
        const QString text = block.content;
        return new SectionBlockCard({QStringLiteral("🗺"), QStringLiteral("今日当行的路"), {}, color}, skin,
                                    [=](const ReaderSkin& s) -> SectionCardBody* {
                                        return new PathCardBody(text, color, stage, section, s);
                                    });
    }
    case BlockKind::Lamp:
    case BlockKind::Notice:
        // Lamp and Notice fall through to the ordinary card below.
        break;
    }
    return ordinary(block.icon, block.title, block.content, color, skin);
}

} // namespace lumavo
