#pragma once

#include "core/async.h"
#include "services/devotional_service.h"
#include "ui/page.h"

#include <qcoro/qcorotask.h>

class QPushButton;

namespace lumavo {

class GrowingTextField;
class LampVerseList;

// Today's verse in full: the source chip, the title, the verse card, the Sunday reminder or the lamp's
// three layers (the reader's lamp-verse block with its insight tile), on Sundays the Sunday note, and the
// button that counts the day. The note is stored on every change and once more when the screen closes.
class DevotionalDetailScreen : public Page {
    Q_OBJECT
public:
    explicit DevotionalDetailScreen(DevotionalEntry entry, QWidget* parent = nullptr);
    ~DevotionalDetailScreen() override;

    // "devotional_note_" + source label + "::" + title.
    static QString noteKeyFor(const DevotionalEntry& entry);

    const DevotionalEntry& entry() const { return m_entry; }
    bool offersNote() const { return m_entry.isSunday; }
    QString noteKey() const { return noteKeyFor(m_entry); }
    // The field's lines at most.
    static constexpr int kNoteMaxLines = 4;

    // The note as the screen knows it: stored when the screen opened, then as typed.
    const QString& noteText() const { return m_noteText; }
    bool isCompleted() const { return m_completed; }
    QPushButton* completeButton() const { return m_complete; }
    // The Sunday note's field; null on other days.
    GrowingTextField* noteField() const { return m_noteField; }
    // The lamp's block column; null without a lamp (or for a lamp that has only an intro).
    LampVerseList* lampList() const { return m_lampList; }

    // What the button does: stores the note (Sundays), then counts the day.
    QCoro::Task<void> complete();

signals:
    // A press of the button has finished, counted or not.
    void completionFinished(bool counted);

private:
    QWidget* _buildVerseCard();
    QWidget* _buildSectionHeading(const QString& text);
    QWidget* _buildUnderHeading();
    QWidget* _buildNoteBlock();
    void _showCompleted();

    DevotionalEntry m_entry;
    QString m_noteText;
    bool m_noteSaved = true;
    bool m_completed = false;
    bool m_completing = false;
    QPushButton* m_complete = nullptr;
    GrowingTextField* m_noteField = nullptr;
    LampVerseList* m_lampList = nullptr;
    LifeToken m_life;
};

} // namespace lumavo
