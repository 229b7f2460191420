#pragma once

#include "screens/reader/section_card_body.h"
#include "ui/theme.h"

#include <QString>

class QVBoxLayout;

namespace lumavo {

// The body of an ordinary block card (🔦, 💡, ⚠️, and 🚶 or 👣 without cases): the block text cut
// at its tables, each stretch a paragraph (for 💡 its lamp verses) and each table a sideways-scrolling table.
class OrdinaryCardBody : public SectionCardBody {
    Q_OBJECT
public:
    OrdinaryCardBody(const QString& icon, const QString& text, const QString& stageId,
                     const QString& sectionId, const ReaderSkin& skin, QWidget* parent = nullptr);

    // The style of the ordinary, case and path cards' paragraphs.
    static TextStyle paragraphStyle(const ReaderSkin& skin);

private:
    void addStretch(const QString& stretch);

    QString m_icon, m_stageId, m_sectionId;
    QVBoxLayout* m_layout;
    bool m_hasChild = false;
    int m_nextLamp = 1; // the number of the next lamp verse of a 💡 block
};

} // namespace lumavo
