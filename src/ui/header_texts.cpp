/*
 * Builds an unparented vertical layout that stacks the title over its subtitle, turning both
 * labels into plain, word-wrapping text 2 px apart.
 */
#include "ui/header_texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

QVBoxLayout* makeHeaderTexts(QLabel* title, QLabel* subtitle) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel* l : {title, subtitle}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    return texts;
}

} // namespace lumavo
