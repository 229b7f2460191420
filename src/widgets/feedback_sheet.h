#pragma once

#include "core/async.h"
#include "services/feedback_kind.h"

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QScrollArea;

namespace lumavo {

class Chip;

// The bottom sheet in which the user reports an error in the course for one section: the kind of error,
// a text of up to 500 characters and a send button. The report goes through FeedbackService; the result
// appears in a snack bar, and the sheet closes itself only when the service accepted the report.
//
// Closing the sheet while a report is on its way does not stop the report: the service call holds
// nothing of the sheet, and its result is then not shown.
class FeedbackSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500; // characters as the user sees them
    static constexpr int kSnackMs = 4000;

    FeedbackSheet(QString sectionId, QString stageId, std::optional<FeedbackKind> initialKind = {},
                  QWidget* parent = nullptr);
    ~FeedbackSheet() override;

    // Opens the sheet over the window of `context` for the section `sectionId` of stage `stageId`, with
    // `initialKind` selected (typo when none is named); completes when the sheet closes.
    static QCoro::Task<void> show(QWidget* context, QString sectionId, QString stageId,
                                  std::optional<FeedbackKind> initialKind = {});
    using QWidget::show;

    QString sectionId() const { return m_sectionId; }
    QString stageId() const { return m_stageId; }
    FeedbackKind kind() const { return m_kind; }
    // Selects a kind as a tap on its chip does.
    void setKind(FeedbackKind kind);
    bool isSubmitting() const { return m_submitting; }
    // The report as typed, line breaks as "\n".
    QString detail() const;
    // Moves the keyboard focus to the text field.
    void focusDetail();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class DetailField;
    class SubmitButton;

    // The send button: sends the text with the selected kind and shows the outcome.
    QCoro::Task<void> submit();
    void setSubmitting(bool submitting);
    // False once the sheet that holds it has been closed.
    bool isOpen() const;
    void updateCounter();
    // Takes the colours from the theme of the current mode.
    void restyle();

    QString m_sectionId;
    QString m_stageId;
    FeedbackKind m_kind;
    bool m_submitting = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QButtonGroup* m_kinds = nullptr;
    std::array<Chip*, 4> m_chips{};
    DetailField* m_field = nullptr;
    QLabel* m_counter = nullptr;
    SubmitButton* m_send = nullptr;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
