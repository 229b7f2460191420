/*
 * Builds the prayer-entry form and fills it from any stored draft. Every user edit writes the
 * draft again and updates the hint. submit checks that the title is not blank, stores the draft
 * one last time and marks the sheet submitted. It then emits the new prayer and closes the sheet
 * with result 1. From that point no further draft writes happen, including the final one in the
 * destructor.
 */
#include "app/prayer_draft_sheet.h"

#include "core/json.h"
#include "core/prayer_items.h"
#include "core/record_version.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "services/prayer_store.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/growing_text_field.h"
#include "ui/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumavo {

PrayerDraftSheet::PrayerDraftSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("prayerDraftSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("添加祷告"));
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    heading->setFont(hf);
    layout->addWidget(heading);
    auto* hint = new QLabel(QStringLiteral("输入内容会自动保存，意外退出也能找回"));
    hint->setObjectName(QStringLiteral("prayerDraftHint"));
    m_hint = hint;
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, QColor(0xFF9E9E9E));
    hint->setPalette(hp);
    QFont sf = hint->font();
    sf.setPixelSize(12);
    hint->setFont(sf);
    layout->addWidget(hint);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("prayerTitle"));
    m_title->setPlaceholderText(QStringLiteral("祷告事项"));
    m_title->setMinimumHeight(40);
    // The text starts as far in as the detail field's (its padding is 10).
    m_title->setTextMargins(8, 0, 8, 0);
    layout->addWidget(m_title);
    m_detail = new GrowingTextField;
    m_detail->setObjectName(QStringLiteral("prayerDetail"));
    m_detail->setHint(QStringLiteral("详细说明（可选）"));
    m_detail->setLines(1, 3);
    m_detail->setOutline(QColor(0xFFBDBDBD), 6);
    m_detail->setPadding(QMargins(10, 8, 10, 8));
    layout->addWidget(m_detail);
    m_save = makeButton(QStringLiteral("保存祷告"), ButtonRole::Raised);
    m_save->setObjectName(QStringLiteral("savePrayer"));
    m_save->setMinimumHeight(44);
    layout->addSpacing(4);
    layout->addWidget(m_save);

    // Restored before the edit signals are connected, so filling the fields writes no draft.
    if (const auto draft = PrayerStore::loadDraft()) {
        m_title->setText(draft->title);
        m_detail->setText(draft->detail);
    }
    connect(m_title, &QLineEdit::textEdited, this, [this] {
        saveDraft();
        sayDraftState();
    });
    // Return in the title moves on to the detail field instead of submitting.
    connect(m_title, &QLineEdit::returnPressed, m_detail, [this] { m_detail->setFocus(); });
    connect(m_detail, &GrowingTextField::textEdited, this, [this] {
        saveDraft();
        sayDraftState();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
}

PrayerDraftSheet::~PrayerDraftSheet() {
    // Keeps the last text when the sheet is closed without "保存祷告"; after a submit, saveDraft
    // returns early.
    saveDraft();
}

void PrayerDraftSheet::saveDraft() {
    // After "保存祷告" the draft is left as it is: the page removes it once the list is stored.
    if (m_submitted)
        return;
    // Remembers whether this save succeeded, for sayDraftState.
    m_draftSaved = PrayerStore::saveDraft({m_title->text(), m_detail->text()});
}

void PrayerDraftSheet::sayDraftState() {
    // The hint's current text shows whether it still promises saving. If a save fails while it
    // promises, a snack bar appears and the hint changes. A second failure returns early without
    // another snack bar. The next success restores the promise silently.
    const bool wasSaying = m_hint->text() == QStringLiteral("输入内容会自动保存，意外退出也能找回");
    if (m_draftSaved == wasSaying)
        return;
    if (!m_draftSaved)
        SnackBar::show(this, QStringLiteral("保存失败，文字仍留在输入框里"));
    m_hint->setText(m_draftSaved ? QStringLiteral("输入内容会自动保存，意外退出也能找回")
                                 : QStringLiteral("草稿没能保存，关闭后输入的内容会丢失"));
}

void PrayerDraftSheet::submit() {
    // Whitespace-only titles trim to empty and are refused.
    const QString title = text::trimmed(m_title->text());
    if (title.isEmpty()) {
        SnackBar::show(this, QStringLiteral("请先填写祷告事项"));
        return;
    }
    // Stored while m_submitted is still false, so the final text survives as a draft if the list
    // save later fails.
    saveDraft();
    m_submitted = true;
    // One clock reading feeds both the creation milliseconds and the version stamp, so the two
    // agree.
    const QDateTime now = Platform::clock().now();
    emit submitted(PrayerItems::make(title, text::trimmed(m_detail->text()), now.toMSecsSinceEpoch(),
                                     RecordVersion::stamp(now)));
    // Result 1 follows the emit, so the listener has the prayer by the time the sheet's wait
    // returns.
    BottomSheet::close(this, 1);
}

} // namespace lumavo
