#include "screens/page_parts.h"

#include "ui/gradient_card.h"
#include "ui/icons.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

QProgressBar* PageParts::busyBar(const QString& objectName) {
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    return bar;
}

QScrollArea* PageParts::bodyScroll(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

GradientCard* PageParts::raised(QRgb from, QRgb to, const QString& objectName) {
    auto* card = new GradientCard;
    card->setObjectName(objectName);
    card->setGradient(QColor::fromRgba(from), QColor::fromRgba(to));
    card->setRadius(16);
    QColor shadow = QColor::fromRgba(to);
    shadow.setAlphaF(0.3f);
    card->setShadow({shadow, QPointF(0, 2), kShadowBlur});
    return card;
}

GradientCard* PageParts::iconTile(QStringView icon, int iconPx, qreal fillAlpha, qreal radius) {
    auto* tile = new GradientCard;
    QColor fill(Qt::white);
    fill.setAlphaF(float(fillAlpha));
    tile->setColor(fill);
    tile->setRadius(radius);
    tile->setFixedSize(44, 44);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Icons::label(icon, iconPx, Qt::white), 0, Qt::AlignCenter);
    return tile;
}

} // namespace lumavo
