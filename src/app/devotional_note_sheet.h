#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lumavo {

class DiscardGuard;
class GrowingTextField;

// A devotional note's editor, shown in a modal bottom sheet: the note's title and source, the field and
// "完成". Every change is stored at once, and once more when the sheet goes. A change the store refuses is
// said in a snack bar, the source line stops saying it was saved, and "完成" stays until a save goes
// through (each refused try says so again); the text stays in the field. While it is not saved, Esc or a
// tap beside the sheet tries once more and then asks before the text is dropped.
//
//     auto* sheet = new DevotionalNoteSheet(key, title, source, storedText);
//     connect(sheet, &DevotionalNoteSheet::noteEdited, this, ...);
//     co_await BottomSheet::show(this, sheet);
class DevotionalNoteSheet : public QWidget {
    Q_OBJECT
public:
    DevotionalNoteSheet(QString noteKey, const QString& title, const QString& source, const QString& text,
                        QWidget* parent = nullptr);
    ~DevotionalNoteSheet() override;

    static constexpr int kMaxLines = 4;

    // Stores the note (a blank text removes it and leaves its index entry) and bumps profileRefresh when
    // it turns from empty to written or back. False when the store refused: the previous value stays.
    static bool persistNote(const QString& noteKey, const QString& text);
    // What a refused save says.
    static QString failureText();

    bool isSaved() const { return m_saved; }

    const QString& noteKey() const { return m_key; }
    GrowingTextField* field() const { return m_field; }
    QPushButton* doneButton() const { return m_done; }
    DiscardGuard* discardGuard() const { return m_guard; }

signals:
    // After each change has been stored; carries the whole text.
    void noteEdited(const QString& text);

private:
    // `retried`: a try again of a refused text, which says again that it failed.
    void store(const QString& text, bool retried = false);

    QString m_key;
    QString m_source;
    GrowingTextField* m_field;
    QLabel* m_sourceLine;
    QPushButton* m_done;
    DiscardGuard* m_guard = nullptr;
    bool m_saved = true;
    bool m_dropped = false;
};

} // namespace lumavo
