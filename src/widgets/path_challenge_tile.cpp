/*
 * Binds an answer tile to the action-plan store. One Kind built on ActionPlanService gives the
 * placeholder, the erase-confirmation texts and the number 10. The tile shows "路标 n" as its badge
 * and the challenge text as its prompt.
 */
#include "widgets/path_challenge_tile.h"

#include "services/action_plan_service.h"

namespace lumavo {

namespace {

AnswerTile::Kind kind() {
    return AnswerTile::Kind::of<ActionPlanService>(
        QStringLiteral("写下你的行动计划…（可不填，随写随存）"), QStringLiteral("擦除这一问的全部行动计划？"),
        QStringLiteral("将删除该挑战下保存过的所有版本，且不可恢复。"), 10);
}

} // namespace

PathChallengeTile::PathChallengeTile(Fields fields, QWidget* parent)
    : AnswerTile(kind(), fields.stageId, fields.sectionId, fields.index, fields.accent, fields.skin, parent),
      m_fields(std::move(fields)) {
    setObjectName(QStringLiteral("pathChallengeTile_%1").arg(m_fields.index));
    setBadgeText(badgeText(m_fields.index));
    setPromptText(m_fields.challenge);
}

// Applies every field again to a tile that already exists. The stored item is rebound last, after
// the texts, accent and skin.
void PathChallengeTile::setFields(Fields fields) {
    m_fields = std::move(fields);
    setBadgeText(badgeText(m_fields.index));
    setPromptText(m_fields.challenge);
    setAccent(m_fields.accent);
    setSkin(m_fields.skin);
    setItem(m_fields.stageId, m_fields.sectionId, m_fields.index);
}

QString PathChallengeTile::badgeText(int index) {
    return QStringLiteral("路标 ") + QString::number(index);
}

} // namespace lumavo
