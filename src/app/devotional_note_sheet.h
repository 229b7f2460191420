#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace lumavo {

class GrowingTextField;

// The Sunday note's editor, shown in a modal bottom sheet: the note's title and source, the field and
// "完成". Every change is stored at once, and once more when the sheet goes.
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
    // it turns from empty to written or back. Failures are ignored: the previous value stays.
    static void persistNote(const QString& noteKey, const QString& text);

    const QString& noteKey() const { return m_key; }
    GrowingTextField* field() const { return m_field; }
    QPushButton* doneButton() const { return m_done; }

signals:
    // After each change has been stored; carries the whole text.
    void noteEdited(const QString& text);

private:
    QString m_key;
    GrowingTextField* m_field;
    QPushButton* m_done;
};

} // namespace lumavo
