/*
 * Builds the bottom-sheet editor for one devotional note and keeps it saved as the user types.
 * Each textEdited signal runs store(), which writes through persistNote(), updates the source line
 * and snack bar, and tells the DiscardGuard whether unsaved text is being held. m_saved is shared
 * by the field handler, the "完成" button and the guard's retry: the button and the guard's retry
 * act on it only after trying the save again. The destructor writes the text once more unless the
 * guard reported that the user chose to drop it.
 */
#include "app/devotional_note_sheet.h"

#include "screens/page_parts.h"
#include "services/devotional_note_store.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/color_math.h"
#include "ui/discard_guard.h"
#include "ui/growing_text_field.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {
constexpr QRgb kAccent = 0xFFD4A574;
constexpr auto kAppFont = PageParts::LabelFont::App;
} // namespace

DevotionalNoteSheet::DevotionalNoteSheet(QString noteKey, const QString& title, const QString& source,
                                         const QString& text, QWidget* parent)
    : QWidget(parent), m_key(std::move(noteKey)), m_source(source) {
    setObjectName(QStringLiteral("devotionalNoteSheet"));
    const Theme& theme = ThemeController::current();
    const bool dark = theme.isDark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(8);

    // A title that is empty or only whitespace gets a placeholder heading, so the sheet never
    // shows a blank title line.
    auto* head = PageParts::label(title.trimmed().isEmpty() ? QStringLiteral("（无标题）") : title, 16, true,
                                  kAppFont, theme.colorScheme.onSurface, "devotionalNoteSheetTitle");
    layout->addWidget(head);
    m_sourceLine = PageParts::label(source + QStringLiteral(" · 改动已自动保存"), 12, false, kAppFont,
                                    QColor(0xFF9E9E9E), "devotionalNoteSheetSource");
    layout->addWidget(m_sourceLine);

    m_field = new GrowingTextField;
    m_field->setObjectName(QStringLiteral("devotionalNoteField"));
    m_field->setFont(PageParts::appFont(14, false));
    m_field->setHint(QStringLiteral("记录你的感动..."));
    m_field->setHintFont(PageParts::appFont(13, false));
    m_field->setLines(3, kMaxLines);
    m_field->setPadding(QMargins(12, 10, 12, 10));
    m_field->setFill(dark ? QColor(0xFF3A3A3A) : QColor(Qt::white));
    m_field->setOutline(color::withByteAlpha(QColor::fromRgba(kAccent), 0.45), 10);
    m_field->setTextColor(dark ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16));
    m_field->setCursorColor(QColor::fromRgba(kAccent));
    m_field->setText(text);
    // Only edits reach the store; the setText just above loads the stored text without saving it
    // again.
    connect(m_field, &GrowingTextField::textEdited, this, [this](const QString& typed) {
        store(typed);
        emit noteEdited(typed);
    });
    layout->addWidget(m_field);

    m_done = makeButton(QStringLiteral("完成"), ButtonRole::Raised);
    m_done->setObjectName(QStringLiteral("devotionalNoteDone"));
    m_done->setMinimumHeight(40);
    connect(m_done, &QPushButton::clicked, this, [this] {
        // A text the store refused gets one more try; the sheet stays open while it is not stored.
        if (!m_saved)
            store(m_field->text(), true);
        if (m_saved)
            BottomSheet::close(this, 1);
    });
    layout->addSpacing(4);
    layout->addWidget(m_done);

    m_guard = new DiscardGuard(this, {QStringLiteral("改动还没有保存"),
                                      QStringLiteral("这段文字没能保存。现在关闭，改动就会丢失。"),
                                      QStringLiteral("放弃改动")});
    // The guard's retry leaves retried false: if the save is still refused, no new snack bar
    // appears and the guard goes on holding.
    m_guard->retry = [this] {
        store(m_field->text());
        return m_saved;
    };
    connect(m_guard, &DiscardGuard::answered, this, [this](bool dropped) { m_dropped = dropped; });
}

DevotionalNoteSheet::~DevotionalNoteSheet() {
    // The last text once more, as the sheet goes (every change was stored already), unless the user
    // chose to drop it.
    if (!m_dropped)
        persistNote(m_key, m_field->text());
}

bool DevotionalNoteSheet::persistNote(const QString& noteKey, const QString& text) {
    const DevotionalNoteStore::SaveResult r = DevotionalNoteStore::save(noteKey, text);
    // flipped comes from the store's result; only that change from empty to written, or back,
    // bumps the profile refresh.
    if (r.flipped)
        profileRefresh().bump();
    return r.saved;
}

QString DevotionalNoteSheet::failureText() {
    return QStringLiteral("保存失败，文字仍留在输入框里");
}

void DevotionalNoteSheet::store(const QString& text, bool retried) {
    const bool saved = persistNote(m_key, text);
    // A snack bar appears on the first refusal after a success, or on an explicit retry. For
    // example, a saved note whose next two keystrokes are refused shows it once; a "完成" press that
    // is refused again shows it a second time.
    if (!saved && (m_saved || retried))
        SnackBar::show(this, failureText());
    // The source line is rewritten only when the saved state flips, not on every keystroke.
    if (saved != m_saved)
        m_sourceLine->setText(
            m_source + (saved ? QStringLiteral(" · 改动已自动保存") : QStringLiteral(" · 改动没能保存")));
    m_saved = saved;
    // m_guard is null until the constructor creates it, so a store before that point only updates
    // the label and flags.
    if (m_guard)
        m_guard->setHolding(!saved);
}

} // namespace lumavo
