/*
 * Makes numbered answer tiles for questions on top of AnswerTile. The hint and the erase dialog's
 * title and text are fixed in kind(), while a Fields value supplies the item key, badge, tag,
 * question, accent and skin. The constructor and setFields push the same texts into the base
 * class, and setFields also forwards the accent, the skin and the item key.
 */
#include "widgets/well_question_tile.h"

#include "services/reflection_service.h"

namespace lumavo {

namespace {

// A new Kind bound to ReflectionService is built for each tile.
AnswerTile::Kind kind() {
    return AnswerTile::Kind::of<ReflectionService>(
        QStringLiteral("写下你的回应…（可不填，随写随存）"), QStringLiteral("擦除这一问的全部反思？"),
        QStringLiteral("将删除该问题下保存过的所有版本，且不可恢复。"), 6);
}

} // namespace

WellQuestionTile::WellQuestionTile(Fields fields, QWidget* parent)
    : AnswerTile(kind(), fields.stageId, fields.sectionId, fields.index, fields.accent, fields.skin, parent),
      m_fields(std::move(fields)) {
    setObjectName(QStringLiteral("wellQuestionTile_%1").arg(m_fields.index));
    setBadgeText(badgeText(m_fields.label, m_fields.index));
    setTagText(m_fields.tag);
    setPromptText(m_fields.question);
}

WellQuestionTile::Fields WellQuestionTile::wellQuestion(const QString& stageId, const QString& sectionId,
                                                        int index, const QString& question,
                                                        const QString& tag, const QColor& accent,
                                                        const ReaderSkin& skin) {
    // The braces follow the order in which Fields declares its members, so the tag comes before
    // the question and the label is seventh.
    return Fields{stageId, sectionId, index, tag, question, accent, QStringLiteral("叩问"), skin};
}

WellQuestionTile::Fields WellQuestionTile::stopoverQuestion(const QString& stageId, int index,
                                                            const QString& question, const ReaderSkin& skin) {
    // The section id is fixed, so stopover questions with the same stage and index share one key.
    return Fields{stageId,
                  QStringLiteral("zhu"),
                  index,
                  QString(),
                  question,
                  QColor::fromRgba(kStopoverAccent),
                  QStringLiteral("反思"),
                  skin};
}

void WellQuestionTile::setFields(Fields fields) {
    m_fields = std::move(fields);
    setBadgeText(badgeText(m_fields.label, m_fields.index));
    setTagText(m_fields.tag);
    setPromptText(m_fields.question);
    setAccent(m_fields.accent);
    setSkin(m_fields.skin);
    // The item key goes in last, after the texts, accent and skin are set.
    setItem(m_fields.stageId, m_fields.sectionId, m_fields.index);
}

// For example, "反思" with 1 gives "反思 1".
QString WellQuestionTile::badgeText(const QString& label, int index) {
    return label + u' ' + QString::number(index);
}

} // namespace lumavo
