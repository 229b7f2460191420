#pragma once

#include "screens/reader/reader_card.h"
#include "services/reader_skin.h"
#include "ui/theme.h"

namespace lumavo {

class StyledText;

// A card of plain course text on a section page: the header card (title, subtitle and location under a
// thin gold strip) or the raw card (a whole content in which no block heading was found).
class SectionBodyCard : public ReaderCard {
    Q_OBJECT
public:
    enum class Kind { Header, Raw };

    SectionBodyCard(Kind kind, const QString& text, const ReaderSkin& skin, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    StyledText* textView() const { return m_text; }
    void setSkin(const ReaderSkin& skin);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TextStyle textStyle() const;

    Kind m_kind;
    ReaderSkin m_skin;
    StyledText* m_text;
};

} // namespace lumavo
