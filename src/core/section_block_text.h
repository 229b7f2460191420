#pragma once

#include <QString>

namespace lumavo {

// What read-aloud says for one card of a section: the block's spoken heading, then its text.
class SectionBlockText {
public:
    SectionBlockText() = delete;

    // `perspective` is the stage's role for a 🔦 block, empty otherwise; `text` is the block's text as
    // written (the rebuilt case lines for a block with cases), without the perspective line the card shows.
    static QString of(const QString& icon, const QString& title, const QString& text,
                      const QString& perspective = {});
};

} // namespace lumavo
