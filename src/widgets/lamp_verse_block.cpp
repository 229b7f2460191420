#include "widgets/lamp_verse_block.h"

#include "core/lamp_verse_parser.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/pending_layouts.h"
#include "widgets/insight_note_tile.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

const QColor kGold(0xFFC89A3C);
const QColor kNoteAccent(0xFF7AAD6A);

bool isDark(const std::optional<ReaderSkin>& skin) {
    return skin && skin->dark;
}

QColor boxFill(const std::optional<ReaderSkin>& skin) {
    return isDark(skin) ? QColor(0xFF2E2818) : QColor(0xFFFFFDF6);
}

TextStyle bodyStyle(const std::optional<ReaderSkin>& skin) {
    TextStyle s;
    s.fontSize = 14.5;
    s.weight = QFont::Bold;
    s.color = isDark(skin) ? skin->text : QColor(0xFF1F1A16);
    s.height = 1.85;
    return s;
}

TextStyle verseStyle(const std::optional<ReaderSkin>& skin) {
    TextStyle s;
    s.fontSize = 16;
    s.weight = QFont::Bold;
    s.color = isDark(skin) ? skin->text : QColor(0xFF1A1A1A);
    s.height = 1.75;
    return s;
}

} // namespace

ParaColor paragraphColor(const QString& label) {
    if (label == u"字源")
        return {QColor(0xFFB8860B), QColor(0xFFFFF8E6)};
    if (label == u"处境")
        return {QColor(0xFF1F5C99), QColor(0xFFEEF5FC)};
    if (label == u"落地")
        return {QColor(0xFFC0392B), QColor(0xFFFDF0EE)};
    if (label == u"解读" || label == u"原文解读" || label == u"创业语境")
        return {QColor(0xFF5B8C5A), QColor(0xFFF1F8F0)};
    return {QColor(0xFF5D4037), QColor(0xFFF7F1EA)};
}

namespace {

// The chip's marker "📖 " as painted at one font and pixel ratio. A colour emoji's glyph is decoded from
// its picture on every layout and paint; a page of chips would do that dozens of times, so the marker is
// measured and painted once and then copied.
struct MarkerGlyph {
    QPixmap pixmap;
    qreal advance = 0; // the space after it included
    qreal ascent = 0;
    qreal descent = 0;
};

const MarkerGlyph& markerGlyph(const QFont& font, qreal dpr) {
    static const QString marker = u"📖 "_s;
    static QHash<QString, MarkerGlyph> made;
    const QString key = font.key() + u'|' + QString::number(dpr);
    if (auto it = made.constFind(key); it != made.constEnd())
        return *it;
    if (made.size() > 32)
        made.clear();
    QTextLayout layout(marker, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    MarkerGlyph glyph;
    glyph.advance = QFontMetricsF(font).horizontalAdvance(marker);
    glyph.ascent = line.ascent();
    glyph.descent = line.descent();
    const QSizeF size(std::ceil(glyph.advance), std::ceil(glyph.ascent + glyph.descent));
    glyph.pixmap = QPixmap((size * dpr).toSize());
    glyph.pixmap.setDevicePixelRatio(dpr);
    glyph.pixmap.fill(Qt::transparent);
    QPainter p(&glyph.pixmap);
    layout.draw(&p, QPointF(0, 0));
    p.end();
    return *made.insert(key, glyph);
}

} // namespace

// The reference chip: a small bordered label that wraps only when the row is too narrow for it.
class LampVerseBlock::TagChip : public QWidget {
public:
    static constexpr int kPadX = 10, kPadY = 4;

    TagChip(QString ref, QWidget* parent) : QWidget(parent), m_ref(std::move(ref)) {
        setObjectName(u"lampRefChip"_s);
        setAccessibleName(u"📖 "_s + m_ref);
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        TextStyle s;
        s.fontSize = 13;
        s.weight = QFont::Bold;
        ReaderSurface::setTextStyle(this, s);
    }
    void setColors(const QColor& ink, const QColor& fill) {
        m_ink = ink;
        m_fill = fill;
        update();
    }
    QColor ink() const { return m_ink; }
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override {
        // Asked on every layout pass; the font is all it depends on.
        if (!m_hint.isValid()) {
            const qreal advance = marker().advance + QFontMetricsF(font()).horizontalAdvance(m_ref);
            QTextLayout layout;
            m_hint = {int(std::ceil(advance)) + 2 * kPadX + 2,
                      int(std::ceil(layOut(layout, 1e6))) + 2 * kPadY + 2};
        }
        return m_hint;
    }
    QSize minimumSizeHint() const override { return {2 * kPadX + 24, sizeHint().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Asked many times per layout pass, at more than one width.
        if (auto it = m_heights.constFind(width); it != m_heights.constEnd())
            return *it;
        if (m_heights.size() > 16)
            m_heights.clear();
        QTextLayout layout;
        const int height = int(std::ceil(layOut(layout, innerWidth(width)))) + 2 * kPadY + 2;
        m_heights.insert(width, height);
        return height;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kGold, 1));
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The lines centred in the padding, the marker on the first line's baseline.
        QTextLayout layout;
        const qreal height = layOut(layout, innerWidth(width()));
        const QPointF origin(kPadX + 1, kPadY + 1 + (this->height() - 2 * kPadY - 2 - height) / 2);
        const MarkerGlyph& glyph = marker();
        const qreal baseline = std::max(glyph.ascent, layout.lineAt(0).ascent());
        p.drawPixmap(origin + QPointF(0, baseline - glyph.ascent), glyph.pixmap);
        p.setPen(m_ink);
        layout.draw(&p, origin);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) {
            m_heights.clear();
            m_hint = QSize();
            updateGeometry();
        }
        QWidget::changeEvent(e);
    }

private:
    static qreal innerWidth(int width) { return std::max(1, width - 2 * kPadX - 2); }
    const MarkerGlyph& marker() const { return markerGlyph(font(), devicePixelRatioF()); }

    // Lays the reference out behind the marker: the first line starts after it and is as tall as it is,
    // the lines after it start at the left. Gives the height of all the lines.
    qreal layOut(QTextLayout& layout, qreal width) const {
        const MarkerGlyph& glyph = marker();
        layout.setText(m_ref);
        layout.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (line.lineNumber() == 0) {
                line.setLineWidth(std::max(1.0, width - glyph.advance));
                line.setPosition(QPointF(glyph.advance, std::max(0.0, glyph.ascent - line.ascent())));
                y = std::max(glyph.ascent, line.ascent()) + std::max(glyph.descent, line.descent());
            } else {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
        }
        layout.endLayout();
        return y;
    }

    QString m_ref;
    QColor m_ink, m_fill;
    mutable QHash<int, int> m_heights;
    mutable QSize m_hint;
};

// A labelled paragraph: a panel with a coloured stripe at its left, the label badge and a rule, then the
// text.
class LampVerseBlock::ParagraphPanel : public QWidget {
public:
    static constexpr int kStripe = 4, kSpaceUnder = 2;

    ParagraphPanel(const LampParagraph& paragraph, QWidget* parent)
        : QWidget(parent), m_colors(paragraphColor(paragraph.label)) {
        setObjectName(u"lampParagraphPanel"_s);
        setProperty("label", paragraph.label);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kStripe + 12, 10, 12, 11 + kSpaceUnder);
        column->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        m_badge = new QLabel(paragraph.label, this);
        m_badge->setObjectName(u"lampParagraphLabel"_s);
        m_badge->setTextFormat(Qt::PlainText);
        TextStyle badgeStyle;
        badgeStyle.fontSize = 12.5;
        badgeStyle.weight = QFont::Bold;
        badgeStyle.letterSpacing = 1.0;
        ReaderSurface::setTextStyle(m_badge, badgeStyle);
        // The badge keeps the plain label colour on every skin.
        m_badge->setStyleSheet(
            u"QLabel{background:%1;color:#ffffff;border-radius:6px;padding:3px 9px;}"_s.arg(
                color::css(m_colors.color)));
        row->addWidget(m_badge, 0);
        m_rule = new QWidget(this);
        m_rule->setObjectName(u"lampParagraphRule"_s);
        m_rule->setFixedHeight(1);
        m_rule->setAutoFillBackground(true);
        QPalette rulePalette = m_rule->palette();
        rulePalette.setColor(QPalette::Window, color::withByteAlpha(m_colors.color, 0.25));
        m_rule->setPalette(rulePalette);
        row->addWidget(m_rule, 1, Qt::AlignVCenter);
        column->addLayout(row);
        m_text = new StyledText(paragraph.text, {}, this);
        m_text->setObjectName(u"lampParagraphText"_s);
        column->addWidget(m_text);
    }

    StyledText* text() const { return m_text; }
    QColor fill() const { return m_fill; }
    QColor stripe() const { return m_stripe; }

    void restyle(const std::optional<ReaderSkin>& skin) {
        if (isDark(skin)) {
            m_fill = color::blend(m_colors.background, 0.16, skin->card);
            m_stripe = skin->onCard(m_colors.color);
        } else {
            m_fill = m_colors.background;
            m_stripe = m_colors.color;
        }
        m_text->setTextStyle(bodyStyle(skin));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, width(), height() - kSpaceUnder), 12, 12);
        p.setClipPath(box);
        p.fillRect(rect(), m_fill);
        p.fillRect(QRectF(0, 0, kStripe, height()), m_stripe);
    }

private:
    ParaColor m_colors;
    QColor m_fill, m_stripe;
    QLabel* m_badge;
    QWidget* m_rule;
    StyledText* m_text;
};

LampVerseBlock::LampVerseBlock(LampVerse verse, QString stageId, QString sectionId, int index,
                               std::optional<ReaderSkin> skin, QWidget* parent)
    : QWidget(parent), m_verse(std::move(verse)), m_stageId(std::move(stageId)),
      m_sectionId(std::move(sectionId)), m_index(index), m_skin(std::move(skin)) {
    setObjectName(u"lampVerseBlock"_s);
    setProperty("index", m_index);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    if (m_verse.isEmpty()) {
        column->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        m_built = true;
        return;
    }
    // Until the parts are made, Tab stops here and hands the focus on to them.
    setFocusPolicy(Qt::TabFocus);
}

void LampVerseBlock::ensureBuilt() {
    if (!m_built) {
        m_built = true;
        m_restylePending = false;
        // Made unseen and shown at once, so that the room they take is known now rather than on the
        // layout's later call. Showing a part inside a shown widget lays out every layout up to the window,
        // the whole page each time: the block shows its parts with itself, in one such pass.
        const bool unseen = isVisible() && !hasFocus();
        if (unseen)
            hide();
        build();
        restyle();
        if (unseen)
            show();
        else if (isVisible())
            for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!part->testAttribute(Qt::WA_WState_ExplicitShowHide))
                    part->show();
        placeInFocusChain();
        setFocusPolicy(Qt::NoFocus);
        updateGeometry();
    } else if (m_restylePending) {
        m_restylePending = false;
        restyle();
    }
}

InsightNoteTile* LampVerseBlock::noteTile() {
    ensureBuilt();
    return m_tile;
}

void LampVerseBlock::build() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (!m_verse.raw.isEmpty()) {
        m_rawText = new StyledText(m_verse.raw, {}, this);
        m_rawText->setObjectName(u"lampRawText"_s);
        column->addWidget(m_rawText);
        column->addSpacing(10);
    } else {
        if (!m_verse.ref.isEmpty()) {
            m_chip = new TagChip(m_verse.ref, this);
            column->addWidget(m_chip, 0, Qt::AlignLeft);
            column->addSpacing(8);
        }
        if (!m_verse.verse.isEmpty()) {
            m_verseBox = new Card(this);
            m_verseBox->setObjectName(u"lampVerseBox"_s);
            m_verseBox->setShadow(Shadow{});
            m_verseBox->setRadius(12);
            auto* inner = new QVBoxLayout(m_verseBox);
            inner->setContentsMargins(14, 12, 14, 12);
            m_verseText = new StyledText(wrapVerse(m_verse.verse), {}, m_verseBox);
            m_verseText->setObjectName(u"lampVerseText"_s);
            inner->addWidget(m_verseText);
            column->addWidget(m_verseBox);
            column->addSpacing(12);
        }
        for (const LampParagraph& paragraph : std::as_const(m_verse.paragraphs)) {
            if (paragraph.label.isEmpty()) {
                auto* text = new StyledText(paragraph.text, {}, this);
                text->setObjectName(u"lampParagraph"_s);
                m_plainParagraphs.append(text);
                column->addWidget(text);
            } else {
                auto* panel = new ParagraphPanel(paragraph, this);
                m_panels.append(panel);
                column->addWidget(panel);
            }
            column->addSpacing(10);
        }
    }

    InsightNoteTile::Fields fields;
    fields.stageId = m_stageId;
    fields.sectionId = m_sectionId;
    fields.index = m_index;
    fields.kind = InsightKind::lamp;
    fields.hint = u"这处经文今天对你说了什么？…（可不填，随写随存）"_s;
    fields.clearPrompt = u"擦除这处经文的全部心得？"_s;
    fields.accent = kNoteAccent;
    fields.skin = m_skin;
    m_tile = new InsightNoteTile(std::move(fields), this);
    column->addWidget(m_tile);
}

void LampVerseBlock::setSkin(std::optional<ReaderSkin> skin) {
    if (skin != m_skin) {
        m_skin = std::move(skin);
        m_restylePending = m_built;
    }
    if (m_restylePending) {
        m_restylePending = false;
        restyle();
    }
}

void LampVerseBlock::setSkinLater(std::optional<ReaderSkin> skin) {
    if (skin == m_skin)
        return;
    m_skin = std::move(skin);
    m_restylePending = m_built;
}

void LampVerseBlock::placeInFocusChain() {
    QWidget* top = window();
    if (top == this)
        return;
    // The parts joined the window's chain at its end; each focusable one goes after the one before it,
    // starting at this block (still focusable here). They are found from the chain's end back, which
    // spares walking the whole page's chain for each verse made; the whole walk only when some part
    // stands elsewhere.
    auto focusable = [](const QWidget* w) { return bool(w->focusPolicy() & Qt::TabFocus); };
    const QList<QWidget*> descendants = findChildren<QWidget*>();
    const auto wanted = std::count_if(descendants.cbegin(), descendants.cend(), focusable);
    QList<QWidget*> parts;
    for (QWidget* w = top->previousInFocusChain(); w && w != top && isAncestorOf(w);
         w = w->previousInFocusChain())
        if (focusable(w))
            parts.prepend(w);
    if (parts.size() != wanted) {
        parts.clear();
        for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
            if (isAncestorOf(w) && focusable(w))
                parts.append(w);
    }
    QWidget* previous = this;
    for (QWidget* w : std::as_const(parts)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void LampVerseBlock::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (m_built)
        return;
    ensureBuilt();
    // Laid out first, so that the scroll area around brings the right place into view.
    settlePendingLayouts(this);
    // The first part for Tab, the last for Shift+Tab.
    QWidget* target = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this && isAncestorOf(w); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            target = w;
            if (e->reason() != Qt::BacktabFocusReason)
                break;
        }
    }
    if (target)
        target->setFocus(e->reason());
}

bool LampVerseBlock::event(QEvent* e) {
    // Unmade, the room it holds follows the reader's text size and its width.
    if (!m_built &&
        (e->type() == ReaderSurface::settingsChangedEvent() ||
         (e->type() == QEvent::Resize && static_cast<QResizeEvent*>(e)->oldSize().width() != width())))
        updateGeometry();
    return QWidget::event(e);
}

// Unmade, the block asks for the room it will take as its minimum too: a page shorter than its blocks would
// otherwise squeeze them all into view, and all would be made.
QSize LampVerseBlock::sizeHint() const {
    return m_built ? QWidget::sizeHint() : QSize(0, estimatedHeight(width() > 0 ? width() : 400));
}

QSize LampVerseBlock::minimumSizeHint() const {
    return m_built ? QWidget::minimumSizeHint() : sizeHint();
}

bool LampVerseBlock::hasHeightForWidth() const {
    return !m_built || QWidget::hasHeightForWidth();
}

int LampVerseBlock::heightForWidth(int width) const {
    return m_built ? QWidget::heightForWidth(width) : estimatedHeight(width);
}

int LampVerseBlock::estimatedHeight(int width) const {
    const double scale = ReaderSurface::scaleFor(this);
    // Han characters and full-width marks take about an em, the rest about half.
    auto height = [&](const QString& text, double px, double lineHeight, int inset) {
        double ems = 0;
        for (QChar c : text)
            ems += c.unicode() >= 0x2E80 ? 1.0 : 0.55;
        const double perLine = std::max(1.0, (width - inset) / (px * scale));
        return std::max(1.0, std::ceil(ems / perLine)) * std::round(px * scale * lineHeight);
    };
    // The paddings and gaps as build() lays them out, the texts at their line heights.
    double h = 16;
    if (!m_verse.raw.isEmpty()) {
        h += height(m_verse.raw, 14.5, 1.85, 0) + 10;
    } else {
        if (!m_verse.ref.isEmpty())
            h += std::round(13 * scale * 1.4) + 10 + 8;
        if (!m_verse.verse.isEmpty())
            h += height(m_verse.verse, 16, 1.75, 28) + 24 + 12;
        for (const LampParagraph& paragraph : std::as_const(m_verse.paragraphs))
            h += paragraph.label.isEmpty() ? height(paragraph.text, 14.5, 1.85, 0) + 10
                                           : height(paragraph.text, 14.5, 1.85, 28) +
                                                 std::round(12.5 * scale * 1.4) + 6 + 8 + 23 + 24;
    }
    // The note tile, empty: its header, field, privacy line and button.
    h += 40 + std::round(14 * scale * 1.6) + 16 + 6 + std::round(11 * scale * 1.4) + 6 +
         std::round(12.5 * scale * 1.4) + 12 + 26;
    return int(std::ceil(h));
}

void LampVerseBlock::restyle() {
    const QColor fill = boxFill(m_skin);
    if (m_rawText)
        m_rawText->setTextStyle(bodyStyle(m_skin));
    if (m_chip)
        m_chip->setColors(isDark(m_skin) ? QColor(0xFFE0B44A) : QColor(0xFF8A6410), fill);
    if (m_verseBox) {
        m_verseBox->setColor(fill);
        m_verseBox->setBorder(kGold, 1.2);
        m_verseText->setTextStyle(verseStyle(m_skin));
    }
    for (StyledText* text : std::as_const(m_plainParagraphs))
        text->setTextStyle(bodyStyle(m_skin));
    for (ParagraphPanel* panel : std::as_const(m_panels))
        panel->restyle(m_skin);
    if (m_tile)
        m_tile->setSkin(m_skin);
}

} // namespace lumavo
