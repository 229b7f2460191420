/*
 * Builds the bottom sheet of reader settings: text-size tiles, skin circles and font rows, with a
 * title, a close button and a restore button, all in a scroll area. The tiles are painted Tile
 * subclasses. Each tap starts a coroutine that writes to ReaderSettings. The settings' changed
 * signal calls refresh, which moves the selection marks and restyles when the effective font
 * family changes. build runs at construction, on a theme change and when the window resizes. It
 * takes the effective skin and family and restyles every part: labels and buttons through their
 * own style sheets, tiles through the skin and family fields they paint with.
 */
#include "widgets/reader_settings_sheet.h"

#include "core/async.h"
#include "services/reader_settings.h"
#include "ui/app_dark_mode.h"
#include "ui/bottom_sheet.h"
#include "ui/color_math.h"
#include "ui/focus_modality.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace lumavo {

namespace {

constexpr qreal kCornerRadius = 20;
constexpr int kHandleSpace = 22; // the grab handle and the gap below it
constexpr int kSideMargin = 20;

// Indexed by the same i as ReaderSettings::scales in the constructor, so the labels and the scales
// go together by position.
const std::array<QString, 5> kScaleLabels{QStringLiteral("小"), QStringLiteral("标准"),
                                          QStringLiteral("中大"), QStringLiteral("大"),
                                          QStringLiteral("特大")};
const QString kSample = QStringLiteral("Lumavo，慢慢长成。");

// With no theme controller the app counts as light.
bool appIsDark() {
    const ThemeController* themes = ThemeController::instance();
    return themes && themes->isDark();
}

// A font of `base` at a pixel size that may have a fraction (the size tiles' glyphs: 13 × scale + 3).
QFont sized(QFont base, qreal pixels, QFont::Weight weight, const QWidget* w) {
    // Pixels are converted to points at the widget's logical vertical DPI, or at 96 when it
    // reports none. Example: scale 1.2 gives 13 × 1.2 + 3 = 18.6 px, and at 96 dpi that is 13.95
    // pt.
    const int dpi = w->logicalDpiY() > 0 ? w->logicalDpiY() : 96;
    base.setPointSizeF(pixels * 72.0 / dpi);
    base.setWeight(weight);
    return base;
}

QCoro::Task<void> switchDarkMode(bool dark) {
    // A copy: the slot may be refilled while the switch runs.
    const DarkModeToggle toggle = appDarkModeToggle();
    // An empty toggle switches nothing, and the caller goes on as if the switch were done.
    if (toggle)
        co_await toggle(dark);
}

// A store failure keeps the reset in effect for this run (the setter changed it first); the other resets
// still run.
QCoro::Task<void> keepGoing(QCoro::Task<void> step, const char* what) {
    try {
        // Only errors derived from std::exception are caught and logged; anything else still
        // propagates to the caller.
        co_await std::move(step);
    } catch (const std::exception& e) {
        qDebug().noquote() << what << "not stored:" << e.what();
    }
}

} // namespace

// A painted choice: tapped with the mouse, or with Space or Enter when focused.
class ReaderSettingsSheet::Tile : public QWidget {
public:
    explicit Tile(QWidget* parent) : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a mouse tap does not move focus, while Tab and the arrow keys do.
        setFocusPolicy(Qt::TabFocus);
    }
    // Called on a left release inside the tile after a left press on it. A tile without one
    // ignores taps and the three activation keys.
    std::function<void()> onTap;
    // Groups are matched by the string's content (qstrcmp), not by pointer.
    const char* groupName = "";    // the arrows move between the tiles of one group
    ReaderSkin skin;               // the sheet's colours
    std::optional<QString> family; // the sheet's font family; none: the app's own

    // A font of the sheet's texts at a pixel size that may have a fraction.
    QFont textFont(qreal pixels, QFont::Weight weight) const {
        QFont f = font();
        if (family)
            f.setFamilies({*family});
        return sized(f, pixels, weight, this);
    }

    bool selected() const { return m_selected; }
    // The property is set on every call; a repaint is asked only when the state really changes.
    void setSelected(bool selected) {
        setProperty("selected", selected);
        if (selected != m_selected) {
            m_selected = selected;
            update();
        }
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only a left press arms a tap; a press of any other button disarms it.
        m_pressed = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Sliding off the tile before releasing cancels the tap.
        const bool tap =
            m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        e->accept();
        if (tap && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // These keys are consumed only when there is an onTap; without one they fall through to
        // the arrow handling and then to the base class.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onTap) {
            onTap();
            return;
        }
        // The arrows move between the choices of one row (sizes, skins) or column (fonts).
        const int step = e->key() == Qt::Key_Left || e->key() == Qt::Key_Up      ? -1
                         : e->key() == Qt::Key_Right || e->key() == Qt::Key_Down ? 1
                                                                                 : 0;
        if (step != 0 && parentWidget()) {
            QList<Tile*> group;
            // Tile has no meta-object of its own: findChildren<Tile*>() would give every widget.
            for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (auto* t = dynamic_cast<Tile*>(w); t && qstrcmp(t->groupName, groupName) == 0)
                    group.append(t);
            // The focus moves to the neighbour in the list the parent's direct children give. At
            // either end nothing moves, but the key is still consumed.
            const qsizetype at = group.indexOf(this) + step;
            if (at >= 0 && at < group.size())
                group[at]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void paintFocus(QPainter& p, const QRectF& r, qreal radius) {
        // The ring is drawn only when FocusModality::shows allows it for this tile.
        if (!FocusModality::shows(this))
            return;
        p.setPen(QPen(FocusRing::color(), FocusRing::kWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    bool m_selected = false;
    bool m_pressed = false;
};

// One text size: the character "行" at that size above its label.
class ReaderSettingsSheet::ScaleOption : public Tile {
public:
    ScaleOption(double scale, QString label, QWidget* parent) : Tile(parent), m_scale(scale) {
        m_label = std::move(label);
        setProperty("label", m_label);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {56, 64}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal penWidth = selected() ? 1.6 : 1.0;
        // The box is inset by half the pen's width so the whole border stays inside the tile.
        const QRectF box = QRectF(rect()).adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
        p.setPen(QPen(selected() ? skin.text : skin.border, penWidth));
        p.setBrush(selected() ? QBrush(color::withByteAlpha(skin.border, 0.35)) : Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
        paintFocus(p, box.adjusted(3, 3, -3, -3), 8);

        // One baseline for every tile's glyph, so the labels line up across the row.
        const QFont glyphFont = textFont(13 * m_scale + 3, QFont::Normal);
        const QFont labelFont = textFont(11, QFont::Normal);
        const QFontMetricsF labelMetrics(labelFont);
        // The label ends 10 px above the tile's bottom and the glyph's baseline sits 5 px above
        // the label. Example: height 64 and a label 15 px tall give labelTop 39 and a baseline at
        // 34. Since every tile shares the label font, only the glyph's size differs.
        const qreal labelTop = height() - 10 - labelMetrics.height();
        const qreal glyphBaseline = labelTop - 5;
        p.setFont(glyphFont);
        p.setPen(skin.text);
        const QString glyph = QStringLiteral("行");
        const qreal glyphWidth = QFontMetricsF(glyphFont).horizontalAdvance(glyph);
        // The glyph is centred across the tile by its advance width.
        p.drawText(QPointF((width() - glyphWidth) / 2, glyphBaseline), glyph);
        p.setFont(labelFont);
        p.setPen(selected() ? skin.text : skin.textSecondary);
        p.drawText(QRectF(0, labelTop, width(), labelMetrics.height()), Qt::AlignCenter, m_label);
    }

private:
    double m_scale;
    QString m_label;
};

// One skin, painted in the colours of the skin it offers, with its name below.
class ReaderSettingsSheet::SkinCircle : public Tile {
public:
    SkinCircle(ReaderSkin offered, QWidget* parent) : Tile(parent), m_offered(std::move(offered)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(78);
    }
    QSize sizeHint() const override { return {64, 78}; }
    const ReaderSkin& offered() const { return m_offered; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        constexpr qreal outer = 48, inner = 26;
        // The outer disc is 48 px across with its top 4 px from the tile's top; the inner disc is
        // 26 px across.
        const QPointF centre(width() / 2.0, 4 + outer / 2);
        const qreal ring = selected() ? 2.2 : 1.2;
        p.setPen(QPen(selected() ? m_offered.text : m_offered.border, ring));
        p.setBrush(m_offered.background);
        // The radius is shortened by half the ring's pen width, so the ring stays within the 48 px
        // disc.
        p.drawEllipse(centre, outer / 2 - ring / 2, outer / 2 - ring / 2);
        p.setPen(QPen(m_offered.border, 1.0));
        p.setBrush(m_offered.card);
        p.drawEllipse(centre, inner / 2, inner / 2);
        // Dark skins mark the inner disc with the dark-mode glyph, in the skin's accent colour.
        if (m_offered.dark) {
            p.setFont(Icons::font(15));
            p.setPen(m_offered.accent);
            p.drawText(QRectF(centre.x() - inner / 2, centre.y() - inner / 2, inner, inner), Qt::AlignCenter,
                       Icons::glyph(u"dark_mode"));
        }
        // The focus ring sits 3 px outside the outer disc.
        paintFocus(p, QRectF(centre.x() - outer / 2 - 3, centre.y() - outer / 2 - 3, outer + 6, outer + 6),
                   outer / 2 + 3);

        // The name in the offered skin's colours, as the circle.
        QFont nameFont = textFont(12, selected() ? QFont::Bold : QFont::Normal);
        p.setFont(nameFont);
        p.setPen(selected() ? m_offered.text : m_offered.textSecondary);
        // The name starts at 4 + 48 + 6 = 58 px and gets the remaining 20 px of the fixed 78.
        const qreal nameTop = 4 + outer + 6;
        p.drawText(QRectF(0, nameTop, width(), height() - nameTop), Qt::AlignHCenter | Qt::AlignTop,
                   m_offered.name);
    }

private:
    ReaderSkin m_offered;
};

// One font: a round mark, the font's name and a sample sentence in that font.
class ReaderSettingsSheet::FontRow : public Tile {
public:
    FontRow(ReaderFont readerFont, QWidget* parent) : Tile(parent), m_font(std::move(readerFont)) {
        setProperty("previewFamily", m_font.preview());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(44);
    }
    QSize sizeHint() const override { return {320, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintFocus(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        // The mark is 20 px at the left. The name column is 64 px wide starting at 32, and the
        // sample starts 8 px after it, at 104.
        constexpr qreal mark = 20, nameLeft = mark + 12, nameWidth = 64;
        const QRectF markBox(1, (height() - mark) / 2, mark, mark);
        // Selected: a disc filled in the text colour with a white check. Otherwise: an empty ring
        // in the accent colour.
        if (selected()) {
            p.setPen(Qt::NoPen);
            p.setBrush(skin.text);
            p.drawEllipse(markBox);
            p.setFont(Icons::font(14));
            p.setPen(Qt::white);
            p.drawText(markBox, Qt::AlignCenter, Icons::glyph(u"check"));
        } else {
            p.setPen(QPen(skin.accent, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(markBox.adjusted(0.8, 0.8, -0.8, -0.8));
        }

        p.setFont(textFont(14, selected() ? QFont::Bold : QFont::Normal));
        p.setPen(selected() ? skin.text : skin.textSecondary);
        p.drawText(QRectF(nameLeft, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_font.name);

        QFont sampleFont = textFont(15, QFont::Normal);
        // The sample shows in the offered font's preview family, overriding the sheet's family.
        sampleFont.setFamilies({m_font.preview()});
        p.setFont(sampleFont);
        p.setPen(skin.text);
        const qreal sampleLeft = nameLeft + nameWidth + 8;
        // Clamped at 0 for tiles narrower than the fixed columns; the sample is cut with an
        // ellipsis to fit.
        const qreal sampleWidth = std::max<qreal>(0, width() - sampleLeft - 4);
        const QString shown = QFontMetricsF(sampleFont).elidedText(kSample, Qt::ElideRight, sampleWidth);
        p.drawText(QRectF(sampleLeft, 0, sampleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }

private:
    ReaderFont m_font;
};

ReaderSettingsSheet::ReaderSettingsSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("readerSettingsSheet"));
    // Translucent, so the corners outside the rounded card that paintEvent draws show what lies
    // behind the sheet.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    // The top margin leaves room for the grab handle that paintEvent draws above the scroll area.
    outer->setContentsMargins(0, kHandleSpace, 0, 0);
    m_scroll = makeSheetScrollArea(QStringLiteral("readerSettingsScroll"), this);
    outer->addWidget(m_scroll);

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 16);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(QStringLiteral("阅读设置"));
    m_title->setObjectName(QStringLiteral("readerSettingsTitle"));
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("readerSettingsClose"));
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(22, 22));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, [this] { BottomSheet::close(this); });
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    // The first section has 12 px above it and later ones 20. Each label is kept by its index so
    // restyle can recolour it.
    auto addSection = [&](int index, const QString& text) {
        column->addSpacing(index == 0 ? 12 : 20);
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("readerSettingsSection%1").arg(index));
        m_sectionLabels[size_t(index)] = label;
        column->addWidget(label);
        column->addSpacing(10);
    };

    auto& settings = ReaderSettings::instance();

    addSection(0, QStringLiteral("字号"));
    auto* scaleRow = new QHBoxLayout;
    scaleRow->setSpacing(8);
    for (int i = 0; i < int(ReaderSettings::scales.size()); ++i) {
        auto* option = new ScaleOption(ReaderSettings::scales[size_t(i)], kScaleLabels[size_t(i)], m_body);
        option->setObjectName(QStringLiteral("scaleOption%1").arg(i));
        option->setAccessibleName(kScaleLabels[size_t(i)]);
        // Each tile starts setScaleIndex with its own index; the task goes to detach with a label
        // naming the setting.
        option->onTap = [i] { detach(ReaderSettings::instance().setScaleIndex(i), "reader text size"); };
        option->groupName = "scale";
        m_scaleOptions[size_t(i)] = option;
        scaleRow->addWidget(option, 1);
    }
    column->addLayout(scaleRow);

    addSection(1, QStringLiteral("背景"));
    auto* skinRow = new QHBoxLayout;
    skinRow->setSpacing(8);
    for (size_t i = 0; i < ReaderSkin::all().size(); ++i) {
        const ReaderSkin& offered = ReaderSkin::all()[i];
        auto* circle = new SkinCircle(offered, m_body);
        circle->setObjectName(QStringLiteral("skinCircle_") + offered.id);
        circle->setAccessibleName(offered.name);
        // The offered skin is copied into the lambda, so a tap uses the skin as it was when the
        // sheet was built.
        circle->onTap = [offered] { detach(pickSkin(offered), "reader skin pick"); };
        circle->groupName = "skin";
        m_skinCircles[i] = circle;
        skinRow->addWidget(circle, 1);
    }
    column->addLayout(skinRow);

    addSection(2, QStringLiteral("字体"));
    for (size_t i = 0; i < ReaderFont::all().size(); ++i) {
        const ReaderFont& f = ReaderFont::all()[i];
        auto* row = new FontRow(f, m_body);
        row->setObjectName(QStringLiteral("fontRow_") + f.id);
        row->setAccessibleName(f.name);
        // The id is copied so the lambda keeps no reference into ReaderFont::all().
        const QString id = f.id;
        row->onTap = [id] { detach(ReaderSettings::instance().setFont(id), "reader font pick"); };
        row->groupName = "font";
        m_fontRows[i] = row;
        column->addWidget(row);
    }

    column->addSpacing(12);
    m_restore = new QPushButton(QStringLiteral("恢复默认"));
    m_restore->setObjectName(QStringLiteral("readerSettingsRestore"));
    m_restore->setCursor(Qt::PointingHandCursor);
    connect(m_restore, &QPushButton::clicked, this,
            [] { detach(restoreDefaults(), "reader settings reset"); });
    column->addWidget(m_restore, 0, Qt::AlignHCenter);

    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false); // setWidget() turned it on

    // A settings change only remarks the choices. A theme change rebuilds, because the effective
    // skin depends on whether the app is dark.
    connect(&settings, &ReaderSettings::changed, this, &ReaderSettingsSheet::refresh);
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &ReaderSettingsSheet::build);
    // Run once here, so every tile has a skin and family before its first paint.
    build();
}

ReaderSettingsSheet::~ReaderSettingsSheet() = default;

QCoro::Task<void> ReaderSettingsSheet::show(QWidget* context) {
    BottomSheetOptions options;
    // Up to 90% of the height. The sheet is not wrapped in another scroll area because it brings
    // its own.
    options.maxHeightFraction = 0.9;
    // The sheet paints its own rounded card in the skin's colour.
    options.background = Qt::transparent;
    options.scrollable = false;
    co_await BottomSheet::show(context, new ReaderSettingsSheet, options);
}

QCoro::Task<void> ReaderSettingsSheet::pickSkin(ReaderSkin skin) {
    // The app's dark mode is switched first when it differs from the skin's. If the switch throws,
    // the skin is not stored.
    if (appIsDark() != skin.dark)
        co_await switchDarkMode(skin.dark);
    co_await ReaderSettings::instance().setSkin(skin);
}

QCoro::Task<void> ReaderSettingsSheet::restoreDefaults() {
    // Dark mode is turned off first and is not wrapped. Each reset after it goes through
    // keepGoing, so one failed store does not stop the next.
    if (appIsDark())
        co_await switchDarkMode(false);
    auto& settings = ReaderSettings::instance();
    co_await keepGoing(settings.setScaleIndex(ReaderSettings::defaultScaleIndex), "reader text size");
    co_await keepGoing(settings.setFont(ReaderFont::system().id), "reader font");
    co_await keepGoing(settings.setSkin(ReaderSkin::paper()), "reader skin");
}

void ReaderSettingsSheet::build() {
    // The sheet's colours follow the effective skin for the app's current darkness, which can
    // differ from the stored skin. restyle applies them and refresh marks the stored choices.
    m_skin = ReaderSettings::effectiveSkin(appIsDark());
    m_family = ReaderSettings::effectiveFontFamily();
    restyle();
    refresh();
}

void ReaderSettingsSheet::refresh() {
    const auto& settings = ReaderSettings::instance();
    // A scale tile is selected when its position matches the stored scale index.
    for (size_t i = 0; i < m_scaleOptions.size(); ++i)
        m_scaleOptions[i]->setSelected(int(i) == settings.scaleIndex());
    // The stored skin is marked, also while the sheet paints in another (effective) one.
    for (auto* circle : m_skinCircles)
        circle->setSelected(circle->offered().id == settings.skin().id);
    for (size_t i = 0; i < m_fontRows.size(); ++i)
        m_fontRows[i]->setSelected(ReaderFont::all()[i].id == settings.fontId());
    // Only a changed effective family restyles here; m_skin changes only in build.
    if (const auto family = ReaderSettings::effectiveFontFamily(); family != m_family) {
        m_family = family;
        restyle();
    }
}

QString ReaderSettingsSheet::textRule(const QColor& color, int pixels, int weight) const {
    // Fonts and colours go in the widgets' own style sheets: under the app's style sheet a font or palette
    // set directly is lost when the sheet moves into its window.
    QString rule = QStringLiteral("color:%1;font-size:%2px;font-weight:%3;")
                       .arg(color.name(QColor::HexArgb))
                       .arg(pixels)
                       .arg(weight);
    // The family goes in single quotes, after colour, pixel size and weight. Example:
    // "color:#ff…;font-size:18px;font-weight:700;font-family:'…';".
    if (m_family)
        rule += QStringLiteral("font-family:'%1';").arg(*m_family);
    return rule;
}

void ReaderSettingsSheet::restyle() {
    m_title->setStyleSheet(QStringLiteral("QLabel{%1}").arg(textRule(m_skin.text, 18, 700)));
    m_close->setIcon(Icons::icon(u"close", m_skin.text));
    m_close->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:16px;"
                                          "padding:5px;}QToolButton:hover{background:%1;}")
                               .arg(color::withByteAlpha(m_skin.border, 0.6).name(QColor::HexArgb)));
    m_scroll->verticalScrollBar()->setStyleSheet(sheetScrollBarStyle(m_skin.border));
    for (QLabel* label : m_sectionLabels)
        label->setStyleSheet(QStringLiteral("QLabel{%1}").arg(textRule(m_skin.accent, 13, 700)));
    m_restore->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:none;%1"
                       "padding:8px 16px;border-radius:8px;}"
                       "QPushButton:hover{background:%2;}QPushButton:pressed{background:%3;}")
            .arg(textRule(m_skin.textSecondary, 14, 400),
                 color::withByteAlpha(m_skin.border, 0.5).name(QColor::HexArgb),
                 color::withByteAlpha(m_skin.border, 0.9).name(QColor::HexArgb)));
    // Tiles do not use style sheets: they paint from these two fields, so each takes them and
    // repaints.
    auto restyleTile = [this](Tile* tile) {
        tile->skin = m_skin;
        tile->family = m_family;
        tile->update();
    };
    for (auto* option : m_scaleOptions)
        restyleTile(option);
    for (auto* circle : m_skinCircles)
        restyleTile(circle);
    for (auto* row : m_fontRows)
        restyleTile(row);
    update();
}

QSize ReaderSettingsSheet::sizeHint() const {
    // The body's whole hint plus the handle's space, so the sheet asks for enough height to show
    // everything.
    const QSize body = m_body->sizeHint();
    return {body.width(), body.height() + kHandleSpace};
}

QSize ReaderSettingsSheet::minimumSizeHint() const {
    // The minimum is the handle's space plus 120 px of content; the scroll area takes the rest.
    return {QWidget::minimumSizeHint().width(), kHandleSpace + 120};
}

void ReaderSettingsSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card goes first with 20 px corners, then the handle on top in the border colour.
    paintSheetCard(p, rect(), kCornerRadius, m_skin.card);
    paintSheetHandle(p, rect(), 10, m_skin.border);
}

void ReaderSettingsSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sheet is built again when the window's size changes.
    QWidget* w = window();
    // The filter follows the sheet into whichever top-level window holds it, leaving the previous
    // one. When the sheet is its own window, nothing is watched.
    if (w != this && w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
}

bool ReaderSettingsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        build();
    return QWidget::eventFilter(watched, event);
}

} // namespace lumavo
