/*
 * Builds the body of a case card. Each `CaseRecord` gets a row with the kind's emoji and a bold
 * wrapping label, then its trimmed story as styled text when there is one, then an
 * `InsightNoteTile` keyed by stage, section, the 1-based case number and the kind. Every styled
 * widget is passed to `follow()` with a lambda that reapplies its style for a given `ReaderSkin`,
 * so labels, paragraphs and tiles can be restyled later. The static helpers give the
 * kind-dependent strings and the label colour used both at build time and in those lambdas.
 */
#include "screens/reader/case_card_body.h"

#include "core/text_util.h"
#include "screens/reader/ordinary_card_body.h"
#include "screens/reader/reader_look.h"
#include "ui/wrapping_label.h"
#include "widgets/insight_note_tile.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// `QLabel` draws its text in the palette's `WindowText` colour.
void setInk(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

CaseCardBody::CaseCardBody(const QList<CaseRecord>& cases, InsightKind kind, const QColor& color,
                           const QString& stageId, const QString& sectionId, const ReaderSkin& skin,
                           QWidget* parent)
    : SectionCardBody(skin, parent) {
    setObjectName(QStringLiteral("caseCardBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Any kind other than footprint gets the walking emoji.
    const QString emoji = kind == InsightKind::footprint ? QStringLiteral("👣") : QStringLiteral("🚶");
    // Counting from 1 makes each tile's index and its `caseNote<i>` name 1-based, hence `cases[i -
    // 1]`.
    for (int i = 1; i <= cases.size(); ++i) {
        const CaseRecord& c = cases[i - 1];
        // There are 14 px between cases and none before the first.
        if (i > 1)
            layout->addSpacing(14);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* mark = new QLabel(emoji);
        mark->setTextFormat(Qt::PlainText);
        ReaderSurface::setTextStyle(mark, ReaderLook::style(13));
        // Top alignment keeps the emoji on the label's first line when the label wraps.
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* name = new WrappingLabel(label(kind, c.num));
        name->setObjectName(QStringLiteral("caseLabel"));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        ReaderSurface::setTextStyle(name, ReaderLook::style(13.5, QFont::Bold));
        // The lambda recolours the label on later skins; the next line colours it for the starting
        // skin.
        follow(name, [kind](QLabel* l, const ReaderSkin& s) { setInk(l, labelColor(kind, s)); });
        setInk(name, labelColor(kind, skin));
        row->addWidget(name, 1);
        layout->addLayout(row);

        // A story that is empty after trimming gets no paragraph, but its tile is still added.
        if (const QString story = text::trimmed(c.text); !story.isEmpty()) {
            auto* paragraph = buildStyledText(story, OrdinaryCardBody::paragraphStyle(skin));
            paragraph->setObjectName(QStringLiteral("caseText"));
            layout->addWidget(follow(paragraph, [](StyledText* t, const ReaderSkin& s) {
                t->setTextStyle(OrdinaryCardBody::paragraphStyle(s));
            }));
        }

        auto* tile = new InsightNoteTile({stageId, sectionId, i, kind, hint(kind), clearPrompt(kind), color,
                                          std::optional<ReaderSkin>(skin)});
        tile->setObjectName(QStringLiteral("caseNote%1").arg(i));
        layout->addWidget(follow(tile, [](InsightNoteTile* t, const ReaderSkin& s) { t->setSkin(s); }));
        // `m_tiles` is in case order, so tile k sits at index k − 1.
        m_tiles.append(tile);
    }
}

QString CaseCardBody::label(InsightKind kind, const QString& num) {
    return (kind == InsightKind::footprint ? QStringLiteral("过来人") : QStringLiteral("同是路人")) + num;
}

QColor CaseCardBody::labelColor(InsightKind kind, const ReaderSkin& skin) {
    // On a dark card the label is lifted to a readable lightness and toned down, as every accent there.
    return skin.onCard(QColor(kind == InsightKind::footprint ? 0xFF9A5A4A : 0xFF4A6FA5));
}

QString CaseCardBody::hint(InsightKind kind) {
    return kind == InsightKind::footprint ? QStringLiteral("这位过来人哪句话触到了你？…（可不填，随写随存）")
                                          : QStringLiteral("这个故事让你想到什么？…（可不填，随写随存）");
}

QString CaseCardBody::clearPrompt(InsightKind kind) {
    return kind == InsightKind::footprint ? QStringLiteral("擦除这一则脚印下的全部心得？")
                                          : QStringLiteral("擦除这一则同是路人下的全部批注？");
}

QString CaseCardBody::subtitle(int caseCount) {
    // For example, 3 cases give the number 3 followed by the fixed wording.
    return QString::number(caseCount) + QStringLiteral(" 则 · 每则下方可写自己的批注");
}

} // namespace lumavo
