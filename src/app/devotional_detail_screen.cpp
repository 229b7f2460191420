/*
 * Builds the page for one devotional entry in a transparent scroll area. The column holds a source
 * chip, the title, a verse card and a section heading. Below these come the content chosen by the
 * kind of entry, a note field when the entry offers one, and a completion button. The note text
 * lives in m_noteText: it is read from DevotionalNoteStore at construction and saved through
 * DevotionalNoteSheet::persistNote on each edit, on completion and in the destructor. Completing
 * counts a devotional day through UserService, and completionFinished reports whether that count
 * succeeded.
 */
#include "app/devotional_detail_screen.h"

#include "app/devotional_note_sheet.h"
#include "screens/page_parts.h"
#include "services/devotional_note_store.h"
#include "services/user_service.h"
#include "ui/buttons.h"
#include "ui/chip.h"
#include "ui/color_math.h"
#include "ui/gradient_card.h"
#include "ui/growing_text_field.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_colors.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/styled_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// One accent is shared by the chip, the heading bar and marks, the note outline and the note
// cursor.
constexpr QRgb kAccent = 0xFFD4A574;
constexpr auto kAppFont = PageParts::LabelFont::App;

QColor mutedColor() {
    return QColor(0xFF9E9E9E);
}

// Size, weight and line height stay the same in both themes and only the colour changes, so a
// theme switch just calls setTextStyle.
TextStyle bodyStyle(const Theme& theme) {
    TextStyle style;
    style.fontSize = 14.5;
    style.weight = QFont::Bold;
    style.color = theme.isDark() ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16);
    style.height = 1.85;
    return style;
}

// A body text in the page's look, now and after every light/dark switch.
StyledText* bodyText(const QString& text) {
    StyledText* body = buildStyledText(text, bodyStyle(ThemeColors::target()));
    ThemeColors::follow(body, [body](const Theme& t) { body->setTextStyle(bodyStyle(t)); });
    return body;
}

} // namespace

DevotionalDetailScreen::DevotionalDetailScreen(DevotionalEntry entry, QWidget* parent)
    : Page(QStringLiteral("今日亮光"), parent), m_entry(std::move(entry)) {
    setObjectName(QStringLiteral("devotionalDetail"));
    // Read before any widget is built, so _buildNoteBlock can fill the field; when no note is
    // stored, the text is empty.
    if (offersNote())
        m_noteText = DevotionalNoteStore::read(noteKey()).value_or(QString());

    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("devotionalDetailScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("devotionalDetailContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    auto* chip = new Chip(m_entry.sourceLabel);
    chip->setObjectName(QStringLiteral("devotionalSourceChip"));
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setPadding(10, 4);
    QColor chipFill = QColor::fromRgba(kAccent);
    // The chip fill is the accent at 15% opacity, which is about 38 of 255 in alpha.
    chipFill.setAlphaF(0.15f);
    chip->setColors({chipFill, chipFill, QColor::fromRgba(kAccent), QColor::fromRgba(kAccent),
                     QColor(0xFF8A6410), QColor(0xFF8A6410)});
    chip->setFont(PageParts::appFont(12, true));
    column->addWidget(chip, 0, Qt::AlignLeft);

    auto* title = PageParts::label(m_entry.title, 22, true, kAppFont, {}, "devotionalDetailTitle");
    ThemeColors::setText(title, ThemeColors::ink());
    title->setWordWrap(true);
    column->addWidget(title);

    column->addWidget(_buildVerseCard());
    // The heading depends only on isSunday, the same test _buildUnderHeading makes first.
    column->addWidget(_buildSectionHeading(m_entry.isSunday ? QStringLiteral("周日提醒")
                                                            : QStringLiteral("这处经文的三个层面")));
    // nullptr comes back only for an entry that is neither Sunday nor lamp and has no note;
    // nothing is added then.
    if (QWidget* under = _buildUnderHeading())
        column->addWidget(under);
    if (offersNote())
        column->addWidget(_buildNoteBlock());

    m_complete = makeButton(QStringLiteral("完成今日亮光"), ButtonRole::Raised);
    m_complete->setObjectName(QStringLiteral("devotionalComplete"));
    m_complete->setMinimumHeight(44);
    // Each click starts a detached run of complete(), which ignores clicks while a run is going or
    // after success.
    connect(m_complete, &QPushButton::clicked, this, [this] { detach(complete(), "complete daily verse"); });
    column->addSpacing(8);
    column->addWidget(m_complete);
    column->addStretch(1);

    // Transparent, so the page's background follows a theme switch.
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
}

DevotionalDetailScreen::~DevotionalDetailScreen() {
    m_life.reset();
    // Every change was stored as it was typed; the text once more as the screen closes.
    if (offersNote())
        DevotionalNoteSheet::persistNote(noteKey(), m_noteText);
}

QString DevotionalDetailScreen::noteKeyFor(const DevotionalEntry& entry) {
    // The key joins the store prefix, the source label, "::" and the title, so two entries with
    // the same source and title share one note.
    return DevotionalNoteStore::prefix() + entry.sourceLabel + QStringLiteral("::") + entry.title;
}

QWidget* DevotionalDetailScreen::_buildVerseCard() {
    auto* card = new GradientCard;
    card->setObjectName(QStringLiteral("devotionalVerseCard"));
    // Redone on every theme switch, because the card's fill differs between light and dark.
    ThemeColors::follow(card, [card](const Theme& t) {
        card->setColor(t.isDark() ? QColor(0xFF2E2818) : QColor(0xFFFFFDF6));
    });
    card->setBorder(QColor(0xFFC89A3C), 1.2);
    card->setRadius(14);
    card->setShadow({QColor(0, 0, 0, 20), QPointF(0, 2), PageParts::kShadowBlur});
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(PageParts::label(QStringLiteral("✦"), 14, true, kAppFont, QColor::fromRgba(kAccent)));
    head->addWidget(
        PageParts::label(m_entry.isSunday ? QStringLiteral("今日经文") : QStringLiteral("今日亮光"), 13, true,
                         kAppFont, QColor::fromRgba(kAccent), "devotionalVerseHeading"));
    head->addStretch(1);
    layout->addLayout(head);

    // The verse is wrapped in curly quotes and can be selected for copying.
    auto* verse = PageParts::label(QStringLiteral("“") + m_entry.shownText() + QStringLiteral("”"), 17, true,
                                   kAppFont, {}, "devotionalVerseText");
    ThemeColors::setText(verse, ThemeColors::lightDark(QColor(0xFF1A1A1A), QColor(0xFFE9E2D6)));
    verse->setWordWrap(true);
    verse->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(verse);

    const QString ref = m_entry.shownRef();
    // The reference row is left out when shownRef is empty.
    if (!ref.isEmpty()) {
        auto* refLabel = PageParts::label(ref, 13, false, kAppFont, mutedColor(), "devotionalRef");
        refLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        refLabel->setWordWrap(true);
        layout->addWidget(refLabel);
    }
    return card;
}

QWidget* DevotionalDetailScreen::_buildSectionHeading(const QString& text) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("devotionalSectionHeading"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* bar = new QWidget;
    // A 4 by 18 bar painted in the accent through its Window palette role, which
    // autoFillBackground fills.
    bar->setFixedSize(4, 18);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kAccent));
    bar->setPalette(pal);
    layout->addWidget(bar);
    QLabel* title = PageParts::label(text, 16, true, kAppFont, {}, "devotionalSectionTitle");
    ThemeColors::setText(title, ThemeColors::ink());
    layout->addWidget(title);
    layout->addStretch(1);
    return row;
}

QWidget* DevotionalDetailScreen::_buildUnderHeading() {
    // Sunday entries show their note, or a muted placeholder when it is missing or empty; lamp
    // entries and others are handled below.
    if (m_entry.isSunday) {
        const QString note = m_entry.note.value_or(QString());
        if (note.isEmpty()) {
            auto* none = PageParts::label(QStringLiteral("（本篇暂无提醒）"), 14, false, kAppFont,
                                          mutedColor(), "devotionalNoReminder");
            return none;
        }
        StyledText* text = bodyText(note);
        text->setObjectName(QStringLiteral("devotionalReminder"));
        return text;
    }
    if (m_entry.lamp) {
        const LampEntry& lamp = *m_entry.lamp;
        // A lamp with only an intro has no verse marker, so the block list would show nothing.
        if (lamp.isIntroOnly()) {
            StyledText* text = bodyText(lamp.intro);
            text->setObjectName(QStringLiteral("devotionalLampIntro"));
            return text;
        }
        // Numbered as the reader numbers it in its section, so the note tile is that verse's.
        m_lampList =
            buildLampVerseList(lamp.rawContent(), lamp.section, lamp.stage, {}, nullptr, lamp.blockIndex);
        m_lampList->setObjectName(QStringLiteral("devotionalLampList"));
        return m_lampList;
    }
    // The fallback of an empty lamp index carries a note of its own.
    const QString note = m_entry.note.value_or(QString());
    // Returns nullptr, so the heading has nothing under it.
    if (note.isEmpty())
        return nullptr;
    StyledText* text = bodyText(note);
    text->setObjectName(QStringLiteral("devotionalReminder"));
    return text;
}

QWidget* DevotionalDetailScreen::_buildNoteBlock() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("devotionalNoteBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    QLabel* heading =
        PageParts::label(QStringLiteral("我的心得"), 16, true, kAppFont, {}, "devotionalNoteHeading");
    ThemeColors::setText(heading, ThemeColors::ink());
    layout->addWidget(heading);

    m_noteField = new GrowingTextField;
    m_noteField->setObjectName(QStringLiteral("devotionalNoteField"));
    m_noteField->setFont(PageParts::appFont(14, false));
    m_noteField->setHint(QStringLiteral("记录你的感动..."));
    m_noteField->setHintFont(PageParts::appFont(13, false));
    // The field grows from 2 lines up to kNoteMaxLines as text is added.
    m_noteField->setLines(2, kNoteMaxLines);
    m_noteField->setPadding(QMargins(12, 10, 12, 10));
    m_noteField->setOutline(color::withByteAlpha(QColor::fromRgba(kAccent), 0.45), 10);
    ThemeColors::follow(m_noteField, [field = m_noteField](const Theme& t) {
        field->setFill(t.isDark() ? QColor(0xFF3A3A3A) : QColor(Qt::white));
        field->setTextColor(t.isDark() ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16));
    });
    m_noteField->setCursorColor(QColor::fromRgba(kAccent));
    // Filled from the note read in the constructor, so reopening the screen shows the stored text.
    m_noteField->setText(m_noteText);
    connect(m_noteField, &GrowingTextField::textEdited, this, [this](const QString& typed) {
        m_noteText = typed;
        // A refusal is said once until a save goes through again; the text stays in the field.
        const bool saved = DevotionalNoteSheet::persistNote(noteKey(), typed);
        // Only a change from saved to refused shows the bar: two refusals in a row show it once,
        // and the next success sets it up to show again.
        if (!saved && m_noteSaved)
            SnackBar::show(this, DevotionalNoteSheet::failureText());
        m_noteSaved = saved;
    });
    layout->addWidget(m_noteField);
    return block;
}

QCoro::Task<void> DevotionalDetailScreen::complete() {
    // Returns at once while a count is running or after a successful one.
    if (m_completed || m_completing)
        co_return;
    // Taken before the await, so the check after it can tell whether the screen still exists.
    const LifeToken::Watch life = m_life.watch();
    m_completing = true;
    m_complete->setEnabled(false);
    // Saved before counting, so the note is kept even when the count fails.
    if (offersNote())
        DevotionalNoteSheet::persistNote(noteKey(), m_noteText);
    bool counted = false;
    try {
        co_await UserService::incrementDevotionalDays();
        counted = true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "devotional day not counted:" << e.what();
    } catch (...) {
        qDebug().noquote() << "devotional day not counted";
    }
    // When the screen is gone, nothing of it is touched and completionFinished is not emitted.
    if (!life.alive())
        co_return;
    m_completing = false;
    if (counted) {
        m_completed = true;
        _showCompleted();
    } else {
        // Re-enabled so the user can try again; m_completed stays false, so complete() will run
        // once more.
        m_complete->setEnabled(true);
        SnackBar::show(this, QStringLiteral("今天的完成没能记下，请再试一次"));
    }
    // Emitted on both outcomes, with true only when the day was counted.
    emit completionFinished(counted);
}

void DevotionalDetailScreen::_showCompleted() {
    m_complete->setText(QStringLiteral("今日已完成 ✓"));
    // Stays disabled for good after success; m_completed also makes complete() return at once.
    m_complete->setEnabled(false);
}

} // namespace lumavo
