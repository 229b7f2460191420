/*
 * Maps icon names to glyphs of the icon font and turns those glyphs into icons, pixmaps and
 * labels. A name becomes a codepoint through a binary search of a sorted table, with a fallback
 * for style suffixes. glyph() turns the codepoint into one character of text. GlyphIconEngine
 * draws that character in Icons::font() at whatever size QIcon asks for, so a single icon serves
 * every size and device pixel ratio. Labels show the character directly as text in the same font.
 */
#include "ui/icons.h"

#include "ui/fonts.h"

#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <array>

namespace lumavo {

namespace {

// Each entry pairs a name with its codepoint. The name views point at string literals, so the
// table can be constexpr and needs no allocation.
struct Named {
    std::u16string_view name;
    char32_t codepoint;
};

// Sorted by name: looked up by binary search.
constexpr Named kGlyphs[] = {
    {u"access_time", 0xe192},
    {u"add", 0xe145},
    {u"arrow_back", 0xe5c4},
    {u"arrow_back_ios", 0xe5e0},
    {u"arrow_drop_down", 0xe5c5},
    {u"arrow_forward", 0xe5c8},
    {u"arrow_forward_ios", 0xe5e1},
    {u"article", 0xef42},
    {u"auto_stories", 0xe666},
    {u"bedtime", 0xef44},
    {u"book", 0xe865},
    {u"bookmark", 0xe866},
    {u"bookmark_border", 0xe867},
    {u"broadcast_on_personal", 0xf8f9},
    {u"calendar_today", 0xe935},
    {u"call_end", 0xe0b1},
    {u"camera", 0xe3af},
    {u"cast_for_education", 0xefec},
    {u"chat_bubble_outline", 0xe0cb},
    {u"check", 0xe5ca},
    {u"check_box", 0xe834},
    {u"check_box_outline_blank", 0xe835},
    {u"check_circle", 0xe86c},
    {u"check_circle_outline", 0xe92d},
    {u"chevron_left", 0xe5cb},
    {u"chevron_right", 0xe5cc},
    {u"church", 0xeaae},
    {u"close", 0xe5cd},
    {u"cloud_done", 0xe2bf},
    {u"cloud_off", 0xe2c1},
    {u"cloud_upload", 0xe2c3},
    {u"content_copy", 0xe14d},
    {u"content_paste", 0xe14f},
    {u"dark_mode", 0xe51c},
    {u"delete", 0xe872},
    {u"delete_forever", 0xe92b},
    {u"delete_outline", 0xe92e},
    {u"directions_walk", 0xe536},
    {u"done", 0xe876},
    {u"download", 0xf090},
    {u"edit", 0xe3c9},
    {u"edit_note", 0xe745},
    {u"email", 0xe0be},
    {u"emoji_objects", 0xea24},
    {u"emoji_people", 0xea1d},
    {u"equalizer", 0xe01d},
    {u"error", 0xe000},
    {u"error_outline", 0xe001},
    {u"event", 0xe878},
    {u"expand_less", 0xe5ce},
    {u"expand_more", 0xe5cf},
    {u"explore", 0xe87a},
    {u"favorite", 0xe87d},
    {u"favorite_border", 0xe87e},
    {u"feedback", 0xe87f},
    {u"file_download", 0xe2c4},
    {u"flag", 0xe153},
    {u"folder", 0xe2c7},
    {u"font_download", 0xe167},
    {u"format_list_numbered", 0xe242},
    {u"format_quote", 0xe244},
    {u"format_size", 0xe245},
    {u"forum", 0xe0bf},
    {u"gavel", 0xe90e},
    {u"groups", 0xf233},
    {u"headphones", 0xf01f},
    {u"help_outline", 0xe8fd},
    {u"history", 0xe889},
    {u"home", 0xe88a},
    {u"hourglass_empty", 0xe88b},
    {u"import_export", 0xe0c3},
    {u"info", 0xe88e},
    {u"info_outline", 0xe88f},
    {u"ios_share", 0xe6b8},
    {u"key", 0xe73c},
    {u"light_mode", 0xe518},
    {u"lightbulb", 0xe0f0},
    {u"lightbulb_outline", 0xe90f},
    {u"link", 0xe157},
    {u"live_tv", 0xe639},
    {u"local_library", 0xe54b},
    {u"location_on", 0xe0c8},
    {u"lock", 0xe897},
    {u"lock_open", 0xe898},
    {u"lock_outline", 0xe899},
    {u"login", 0xea77},
    {u"logout", 0xe9ba},
    {u"mail_outline", 0xe0e1},
    {u"map", 0xe55b},
    {u"menu", 0xe5d2},
    {u"menu_book", 0xea19},
    {u"mic", 0xe029},
    {u"mic_off", 0xe02b},
    {u"more_horiz", 0xe5d3},
    {u"more_vert", 0xe5d4},
    {u"nature_people", 0xe407},
    {u"nightlight", 0xf03d},
    {u"note", 0xe06f},
    {u"note_alt", 0xf040},
    {u"notifications", 0xe7f4},
    {u"open_in_new", 0xe89e},
    {u"palette", 0xe40a},
    {u"pause", 0xe034},
    {u"pause_circle", 0xe1a2},
    {u"pause_circle_filled", 0xe035},
    {u"pause_circle_outline", 0xe036},
    {u"people", 0xe7fb},
    {u"person", 0xe7fd},
    {u"person_add", 0xe7fe},
    {u"person_outline", 0xe7ff},
    {u"play_arrow", 0xe037},
    {u"play_circle", 0xe1c4},
    {u"play_circle_outline", 0xe039},
    {u"podcasts", 0xf048},
    {u"privacy_tip", 0xf0dc},
    {u"radio_button_checked", 0xe837},
    {u"radio_button_unchecked", 0xe836},
    {u"record_voice_over", 0xe91f},
    {u"refresh", 0xe5d5},
    {u"remove", 0xe15b},
    {u"replay", 0xe042},
    {u"report", 0xe160},
    {u"report_problem", 0xe8b2},
    {u"restore", 0xe8b3},
    {u"route", 0xeacd},
    {u"save", 0xe161},
    {u"schedule", 0xe8b5},
    {u"school", 0xe80c},
    {u"search", 0xe8b6},
    {u"self_improvement", 0xea78},
    {u"send", 0xe163},
    {u"settings", 0xe8b8},
    {u"share", 0xe80d},
    {u"shield", 0xe9e0},
    {u"skip_next", 0xe044},
    {u"skip_previous", 0xe045},
    {u"speed", 0xe9e4},
    {u"star", 0xe838},
    {u"star_border", 0xe83a},
    {u"stop", 0xe047},
    {u"system_update", 0xe62a},
    {u"text_fields", 0xe262},
    {u"text_format", 0xe165},
    {u"timer", 0xe425},
    {u"translate", 0xe8e2},
    {u"tune", 0xe429},
    {u"undo", 0xe166},
    {u"unfold_less", 0xe5d6},
    {u"unfold_more", 0xe5d7},
    {u"update", 0xe923},
    {u"upload", 0xf09b},
    {u"verified_user", 0xe8e8},
    {u"videocam", 0xe04b},
    {u"videocam_off", 0xe04c},
    {u"visibility", 0xe8f4},
    {u"visibility_off", 0xe8f5},
    {u"volume_off", 0xe04f},
    {u"volume_up", 0xe050},
    {u"volunteer_activism", 0xea70},
    {u"warning", 0xe002},
    {u"warning_amber", 0xf083},
    {u"wb_sunny", 0xe430},
    {u"wifi", 0xe63e},
    {u"wifi_off", 0xe648},
};

// The table must stay sorted by UTF-16 code units, the order that std::u16string_view's operator<
// uses. In that order an underscore comes before lowercase letters, so "light_mode" sits before
// "lightbulb", and a prefix comes before its longer forms, as "arrow_back" does before
// "arrow_back_ios".
char32_t lookup(QStringView name) {
    const std::u16string_view key(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
    auto it = std::lower_bound(std::begin(kGlyphs), std::end(kGlyphs), key,
                               [](const Named& n, std::u16string_view k) { return n.name < k; });
    // lower_bound finds the first entry that is not less than the key, so only an exact match of
    // that entry counts. An unknown name, or one past the last entry, gives 0.
    return it != std::end(kGlyphs) && it->name == key ? it->codepoint : 0;
}

// Paints the glyph centred in whatever rectangle the icon is asked for.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor color) : m_glyph(std::move(glyph)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = m_color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38f);
        painter->save();
        painter->setPen(c);
        // The glyph's pixel size is the shorter side of the rectangle, so a 32×24 rectangle draws
        // a 24 px glyph centred in it.
        painter->setFont(Icons::font(std::min(rect.width(), rect.height())));
        painter->drawText(rect, Qt::AlignCenter, m_glyph);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The buffer holds physical pixels and is painted in logical ones: a 24×24 request at
        // scale 2 gives a 48×48 pixmap with a ratio of 2, and the glyph is drawn at 24 px into a
        // 24×24 rectangle. It is filled transparent first because a new QPixmap's contents are
        // undefined.
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // QIcon copies its engine through clone() when the icon is detached, so the copy carries both
    // the glyph and the colour.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color); }

private:
    QString m_glyph;
    QColor m_color;
};

} // namespace

char32_t Icons::codepoint(QStringView name) {
    // The exact name is tried first, so a name that is itself in the table is never rewritten by
    // the suffix rule.
    if (char32_t cp = lookup(name))
        return cp;
    for (QStringView suffix : {u"_outlined", u"_rounded", u"_sharp"}) {
        if (!name.endsWith(suffix))
            continue;
        // For "lock_sharp", the base "lock" is tried as "lock_outline", which exists. For
        // "star_rounded", "star_outline" is absent, so "star" is used. The first suffix that
        // matches ends the search, even if its lookup gives 0.
        const QStringView base = name.chopped(suffix.size());
        if (char32_t cp = lookup(QString(base.toString() + QStringLiteral("_outline"))))
            return cp;
        return lookup(base);
    }
    return 0;
}

QString Icons::glyph(QStringView name) {
    const char32_t cp = codepoint(name);
    // An unknown name gives an empty string. An icon built from it then paints nothing, and a
    // label built from it shows nothing.
    return cp ? QString::fromUcs4(&cp, 1) : QString();
}

QFont Icons::font(qreal pixelSize) {
    return Fonts::iconFont(pixelSize);
}

QIcon Icons::icon(QStringView name, const QColor& color) {
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph(name), color));
}

QPixmap Icons::pixmap(QStringView name, int size, const QColor& color, qreal devicePixelRatio) {
    return icon(name, color).pixmap(QSize(size, size), devicePixelRatio);
}

QLabel* Icons::label(QStringView name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(glyph(name));
    l->setFont(font(size));
    l->setAlignment(Qt::AlignCenter);
    // A fixed square of `size` pixels, matching the glyph's pixel size, keeps the label from
    // growing to the font's line height.
    l->setFixedSize(size, size);
    setColor(l, color);
    return l;
}

void Icons::setColor(QLabel* label, const QColor& color) {
    // The colour is set both through the palette and through a style sheet, so it holds whichever
    // of the two governs the label. HexArgb keeps the colour's alpha in the style sheet.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

QStringList Icons::names() {
    QStringList out;
    // The names come out in table order, which is sorted order.
    for (const Named& n : kGlyphs)
        out << QString::fromUtf16(n.name.data(), qsizetype(n.name.size()));
    return out;
}

} // namespace lumavo
