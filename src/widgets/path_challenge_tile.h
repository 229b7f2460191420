#pragma once

#include "widgets/answer_tile.h"

namespace lumavo {

// The answer tile under a numbered challenge of a 🗺 "今日当行的路" block: the user writes a plan and
// saves it as a version. Its versions are kept by ActionPlanService under
// actionplan_<stageId>_<sectionId>_<index>.
//
//     auto* tile = new PathChallengeTile({.stageId = stage, .sectionId = section, .index = 1,
//                                         .challenge = text, .accent = block.color, .skin = skin});
class PathChallengeTile : public AnswerTile {
    Q_OBJECT
public:
    struct Fields {
        QString stageId;
        QString sectionId;
        int index = 1; // the challenge's number from 1
        QString challenge;
        QColor accent;
        ReaderSkin skin;
    };

    explicit PathChallengeTile(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return m_fields; }
    // As WellQuestionTile::setFields.
    void setFields(Fields fields);

    // "路标 n".
    static QString badgeText(int index);

private:
    Fields m_fields;
};

} // namespace lumavo
