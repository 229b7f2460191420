#pragma once

#include "core/json_util.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace lumavo {

class GrowingTextField;

// The add sheet of the prayer list: "祷告事项" and "详细说明（可选）", kept as a draft on every keystroke so
// an accidental exit loses nothing. "保存祷告" emits the new prayer and closes; the draft stays until the
// list holding the prayer has been saved (the prayer page removes it then).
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
    void submit();

    QLineEdit* m_title;
    GrowingTextField* m_detail;
    QPushButton* m_save;
    bool m_submitted = false;
};

} // namespace lumavo
