#pragma once

#include "core/json_util.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumavo {

class GrowingTextField;

// The add sheet of the prayer list: "祷告事项" and "详细说明（可选）", kept as a draft on every keystroke so
// an accidental exit loses nothing. A draft the store refuses is said once in a snack bar, and the hint
// under the heading stops promising that the input is kept until a draft is stored again. "保存祷告" emits
// the new prayer and closes; the draft stays until the list holding the prayer has been saved (the prayer
// page removes it then).
class PrayerDraftSheet : public QWidget {
    Q_OBJECT
public:
    explicit PrayerDraftSheet(QWidget* parent = nullptr);
    ~PrayerDraftSheet() override;

    QLineEdit* titleField() const { return m_title; }
    GrowingTextField* detailField() const { return m_detail; }
    QPushButton* saveButton() const { return m_save; }

signals:
    // The new prayer object, as the sheet closes.
    void submitted(const Json& prayer);

private:
    void saveDraft();
    // Says a refused draft, and takes the hint back once a draft is stored again.
    void sayDraftState();
    void submit();

    QLabel* m_hint;
    QLineEdit* m_title;
    GrowingTextField* m_detail;
    QPushButton* m_save;
    bool m_submitted = false;
    bool m_draftSaved = true;
};

} // namespace lumavo
