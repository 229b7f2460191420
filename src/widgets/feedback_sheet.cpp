/*
 * Builds the report sheet and runs its one send flow. The constructor lays out a header, a row of
 * exclusive kind chips, the length-limited DetailField with its counter, and the SubmitButton.
 * These sit inside a scroll area placed below a fixed band that holds the drag handle. Chip clicks
 * go to setKind, and each text change is trimmed by DetailField::enforceLimit, connected first,
 * before updateCounter runs; the button and Ctrl+Enter both start submit() only while m_submitting
 * is false. submit() sets the button busy, awaits FeedbackService, and touches the widget
 * afterwards only if the life token is alive and the enclosing BottomSheet is still open. Colours
 * come from the theme at construction and on every themeChanged, and the card and handle are
 * painted by hand behind a translucent widget.
 */
#include "widgets/feedback_sheet.h"

#include "core/async.h"
#include "services/feedback_service.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/chip.h"
#include "ui/color_math.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Radius of the card's top corners, handed both to paintSheetCard and to the BottomSheet's
// topRadius in show().
constexpr qreal kCornerRadius = 20;
// Left and right inset of the scrolled body; kBottomMargin is the room under the send button.
constexpr int kSideMargin = 20;
constexpr int kTopMargin = 12;
constexpr int kBottomMargin = 24;
// With kTopMargin and the 16 px gap this makes kHeadSpace 12 + 4 + 16 = 32 px, which the outer
// layout reserves at its top and both size hints add back.
constexpr int kHandleHeight = 4;
// The handle and the gap under it stay above the scrolling part.
constexpr int kHeadSpace = kTopMargin + kHandleHeight + 16;
// Visible rows fitHeight sizes the detail field to; longer text scrolls inside the field.
constexpr int kFieldLines = 4;

// The colours of the mode in effect; during a switch, already those of the new mode.
const Theme& sheetTheme() {
    // When no controller instance exists, the static current() theme is used instead.
    const ThemeController* themes = ThemeController::instance();
    return themes ? themes->theme() : ThemeController::current();
}

// Gives the #AARRGGBB form, so a colour's alpha reaches the style sheet; opaque white becomes
// "#ffffffff".
QString css(const QColor& c) {
    return c.name(QColor::HexArgb);
}

// Counts user-perceived characters: each step to a later boundary closes one cluster, and
// toNextBoundary returns -1 at the end, which ends the loop. An empty string gives 0, and "e"
// followed by a combining accent gives 1.
int graphemeCount(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

// A plain-text field of at most `maxLength` characters (grapheme clusters, so an emoji counts once), as
// many as a typed or pasted text brings until the limit; what goes beyond it is dropped from the end of
// the insertion. Ctrl+Enter asks for the report to be sent.
class FeedbackSheet::DetailField : public QPlainTextEdit {
public:
    // Tab moves the focus instead of inserting a tab, and lines wrap at the widget width, mid-word
    // when a word is too long, with no horizontal scrolling. The height is fixed and set by
    // fitHeight, not by the layout.
    DetailField(int maxLength, QWidget* parent) : QPlainTextEdit(parent), m_max(maxLength) {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Records where the latest change starts and how many characters it added, for
        // enforceLimit to read on the textChanged that follows; a pure removal records added = 0.
        connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
            m_lastPosition = position;
            m_lastAdded = added;
        });
        // Connected in the field's own constructor, so it runs before any textChanged slot the
        // sheet connects later, such as the counter update.
        connect(this, &QPlainTextEdit::textChanged, this, &DetailField::enforceLimit);
    }

    // Set by the sheet and called on Ctrl+Enter; when it is empty the key is still swallowed.
    std::function<void()> onSubmitShortcut;

    // The text as typed: paragraph and line separators as "\n", no-break spaces kept (toPlainText()
    // would turn them into plain blanks).
    QString text() const {
        // toRawText keeps U+2029 between blocks and U+2028 for soft breaks; both become "\n", so
        // the paragraphs "a" and "b" read back as "a\nb".
        QString raw = document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, u'\n');
        raw.replace(QChar::LineSeparator, u'\n');
        return raw;
    }
    // Separators count as one character in both forms, so this matches the count enforceLimit
    // trims against.
    int length() const { return graphemeCount(text()); }

    // Four lines of the current font, the padding and the frame.
    void fitHeight() {
        // Example: a 20 px line spacing, a document margin of 4 and a 1 px frame on each side give
        // 4 × 20 + 8 + 2 = 90 px. changeEvent and the sheet's restyle call this again because
        // fonts and styles change these values.
        const QFontMetrics fm(font());
        const QMargins frame = contentsMargins();
        const int docMargin = qCeil(document()->documentMargin());
        setFixedHeight(kFieldLines * fm.lineSpacing() + 2 * docMargin + frame.top() + frame.bottom());
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Return and the keypad's Enter both count. With Ctrl the event is accepted and not passed
        // on, so no line break goes in; any other Enter falls through to the editor.
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && (e->modifiers() & Qt::ControlModifier)) {
            if (onSubmitShortcut)
                onSubmitShortcut();
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            fitHeight();
    }

private:
    // Runs on each change and does nothing while the count is within m_max. m_trimming keeps the
    // textChanged caused by its own removals from re-entering. Example: with m_max 500, 498
    // clusters present and 5 pasted, the excess is 3 and the last three pasted clusters are
    // removed. joinPreviousEditBlock folds the removal into the edit before it, so undo takes back
    // the insertion and its trim together.
    void enforceLimit() {
        if (m_trimming)
            return;
        const QString raw = document()->toRawText();
        int excess = graphemeCount(raw) - m_max;
        if (excess <= 0)
            return;
        m_trimming = true;
        QTextCursor cursor(document());
        cursor.joinPreviousEditBlock();
        // What the last change brought goes first, from its end backwards.
        const int end = std::clamp(m_lastPosition + m_lastAdded, 0, int(raw.size()));
        const int start = std::clamp(m_lastPosition, 0, end);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, raw);
        finder.setPosition(end);
        int cut = end;
        // Each step moves back one cluster boundary. A boundary before the insertion's start ends
        // the walk and leaves the remaining excess for the next stage.
        while (excess > 0 && cut > start) {
            const int previous = int(finder.toPreviousBoundary());
            if (previous < start)
                break;
            cut = previous;
            --excess;
        }
        // True only when at least one cluster was taken off the end of the insertion.
        if (cut < end) {
            cursor.setPosition(cut);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // Still too long (it was before the change): the first characters up to the limit stay.
        if (excess > 0) {
            // Walks m_max clusters from the front and removes everything after that point. The
            // loop also stops at the text's end, so a text already within the limit keeps
            // everything: the cursor then lies at End and the selection is empty.
            const QString rest = document()->toRawText();
            QTextBoundaryFinder keep(QTextBoundaryFinder::Grapheme, rest);
            for (int i = 0; i < m_max && keep.position() < rest.size(); ++i)
                keep.toNextBoundary();
            cursor.setPosition(int(keep.position()));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        // m_trimming is cleared only after endEditBlock, so the textChanged signals raised when
        // the block closes are ignored too.
        cursor.endEditBlock();
        m_trimming = false;
    }

    int m_max;
    // Start and added length of the latest change, as reported by contentsChange.
    int m_lastPosition = 0;
    int m_lastAdded = 0;
    bool m_trimming = false;
};

// The full-width send button: a send mark and "提交反馈", or while a report is on its way a small spinner
// and "提交中…". The style paints the button itself; the mark and the text are drawn here so that the
// spinner can stand where the mark stands.
class FeedbackSheet::SubmitButton : public QPushButton {
public:
    // The spinner child ignores the mouse, so a press over it still reaches the button.
    // setBusy(false) at the end sets the idle text and hides the spinner, the same state a
    // finished send leaves behind.
    explicit SubmitButton(QWidget* parent) : QPushButton(parent), m_ring(new ProgressRing(16, 2, this)) {
        m_ring->setObjectName(QStringLiteral("feedbackSubmitSpinner"));
        m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_ring->hide();
        setButtonRole(this, ButtonRole::Raised);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(46);
        setBusy(false);
    }

    // Disabling the button is what blocks a second click while busy. placeRing runs because the
    // new text changes the width of the centred block and with it the mark slot's position.
    void setBusy(bool busy) {
        setText(busy ? QStringLiteral("提交中…") : QStringLiteral("提交反馈"));
        setEnabled(!busy);
        m_ring->setVisible(busy);
        placeRing();
        update();
    }
    // Reads busy from the spinner's visibility relative to the button, so the answer holds even
    // while the button itself is hidden.
    bool isBusy() const { return m_ring->isVisibleTo(this); }

    void restyle(const Theme& theme) {
        m_ring->setColor(theme.primaryColor);
        m_foreground = theme.raisedButton.foreground;
        // The colour for the mark and the text while disabled, which includes the busy state.
        m_disabled = color::withAlpha(theme.colorScheme.onSurface, 0.38);
        update();
    }

    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // Mark, gap, text width and 48 px of side room; a 60 px text gives 18 + 8 + 60 + 48 = 134
        // px wide and 46 px tall.
        return {kMark + kGap + fm.horizontalAdvance(text()) + 48, 46};
    }

protected:
    // The style draws only the frame, because the option's text and icon are cleared. The mark and
    // the label are then drawn over it, greyed when disabled. While busy the mark is skipped and
    // the spinner child shows in its slot.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, option);

        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QColor color = isEnabled() ? m_foreground : m_disabled;
        const QRect content = contentRect();
        if (!isBusy()) {
            p.setFont(Icons::font(kMark));
            p.setPen(color);
            p.drawText(QRect(content.left(), 0, kMark, height()), Qt::AlignCenter, Icons::glyph(u"send"));
        }
        p.setFont(font());
        p.setPen(color);
        p.drawText(QRect(content.left() + kMark + kGap, 0, content.width() - kMark - kGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // Both a resize and a font change move the centred block, so the spinner is placed again.
    void resizeEvent(QResizeEvent* e) override {
        QPushButton::resizeEvent(e);
        placeRing();
    }
    void changeEvent(QEvent* e) override {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::FontChange)
            placeRing();
    }

private:
    static constexpr int kMark = 18;
    static constexpr int kGap = 8;

    // The mark (or spinner) and the text, centred together.
    QRect contentRect() const {
        // Example: on a 300 px button with a 60 px text, w = 86 and the block starts at x = 107.
        const int w = kMark + kGap + QFontMetrics(font()).horizontalAdvance(text());
        return {(width() - w) / 2, 0, w, height()};
    }
    void placeRing() {
        const QRect content = contentRect();
        // Centres the spinner horizontally in the kMark-wide slot at the block's left and
        // vertically in the button.
        m_ring->move(content.left() + (kMark - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
    }

    ProgressRing* m_ring;
    QColor m_foreground = Qt::white;
    QColor m_disabled = QColor(0x61000000);
};

FeedbackSheet::FeedbackSheet(QString sectionId, QString stageId, std::optional<FeedbackKind> initialKind,
                             QWidget* parent)
    : QWidget(parent), m_sectionId(std::move(sectionId)), m_stageId(std::move(stageId)),
      m_kind(initialKind.value_or(FeedbackKind::typo)) {
    setObjectName(QStringLiteral("feedbackSheet"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    // The top margin keeps kHeadSpace above the scroll area, so the handle drawn in paintEvent
    // does not scroll with the body.
    outer->setContentsMargins(0, kHeadSpace, 0, 0);
    m_scroll = makeSheetScrollArea(QStringLiteral("feedbackScroll"), this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, kBottomMargin);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("feedbackIcon"));
    m_icon->setFixedSize(22, 22);
    m_title = new QLabel(QStringLiteral("告诉我们哪里不对"));
    m_title->setObjectName(QStringLiteral("feedbackTitle"));
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    column->addLayout(header);
    column->addSpacing(14);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true); // a tap on the selected chip keeps it selected
    // Each kind's value is both its id in the group and its index in m_chips; setKind finds the
    // chip by that id, and idClicked turns the id back into a kind.
    for (FeedbackKind kind : FeedbackKind::values()) {
        auto* chip = new Chip(kind.label());
        chip->setObjectName(QStringLiteral("feedbackKind_") + kind.wire());
        chip->setCheckable(true);
        chip->setChecked(kind == m_kind);
        chip->setPadding(12, 5);
        m_kinds->addButton(chip, int(kind.value()));
        m_chips[size_t(kind.value())] = chip;
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    // idClicked comes only from clicks, so the setChecked call in setKind does not loop back here.
    connect(m_kinds, &QButtonGroup::idClicked, this,
            [this](int id) { setKind(FeedbackKind(FeedbackKind::Value(id))); });
    column->addLayout(chips);
    column->addSpacing(14);

    m_field = new DetailField(kMaxLength, m_body);
    m_field->setObjectName(QStringLiteral("feedbackDetail"));
    m_field->setPlaceholderText(m_kind.hint());
    m_field->setAccessibleName(QStringLiteral("告诉我们哪里不对"));
    // The same guard as the button's. While busy, the button is disabled but the field is not.
    m_field->onSubmitShortcut = [this] {
        if (!m_submitting)
            detach(submit(), "feedback submit");
    };
    connect(m_field, &QPlainTextEdit::textChanged, this, &FeedbackSheet::updateCounter);
    column->addWidget(m_field);
    column->addSpacing(4);
    m_counter = new QLabel;
    m_counter->setObjectName(QStringLiteral("feedbackCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(m_counter);
    column->addSpacing(10);

    m_send = new SubmitButton(m_body);
    m_send->setObjectName(QStringLiteral("feedbackSubmit"));
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (!m_submitting)
            detach(submit(), "feedback submit");
    });
    column->addWidget(m_send);

    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false); // setWidget() turned it on

    // With no controller instance there is no signal to follow, and the sheet keeps the colours
    // this first restyle picks.
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &FeedbackSheet::restyle);
    restyle();
    // The empty field starts the counter at "0/500".
    updateCounter();
}

FeedbackSheet::~FeedbackSheet() {
    // Resetting the token before the members are destroyed makes a submit() that is still awaiting
    // the service find life.alive() false when it resumes.
    m_life.reset();
}

QCoro::Task<void> FeedbackSheet::show(QWidget* context, QString sectionId, QString stageId,
                                      std::optional<FeedbackKind> initialKind) {
    auto* sheet = new FeedbackSheet(std::move(sectionId), std::move(stageId), initialKind);
    BottomSheetOptions options;
    // As tall as its content, up to the whole window.
    options.maxHeightFraction = 1.0;
    // The sheet paints its own card in the theme's surface colour.
    options.background = Qt::transparent;
    options.topRadius = kCornerRadius;
    // The sheet brings its own scroll area under the fixed head band.
    options.scrollable = false;
    BottomSheet* bottom = BottomSheet::open(context, sheet, options);
    // Ready to type at once.
    sheet->focusDetail();
    // Only waits for the close; whatever result() yields is not used.
    co_await bottom->result();
}

void FeedbackSheet::setKind(FeedbackKind kind) {
    m_kind = kind;
    // A chip that a click has already checked is left alone. A kind with no chip is still stored,
    // and only the hint changes.
    if (QAbstractButton* chip = m_kinds->button(int(kind.value())); chip && !chip->isChecked())
        chip->setChecked(true);
    m_field->setPlaceholderText(kind.hint());
    // The field repaints a changed hint only when the hint appears or goes, not while it stays shown.
    m_field->viewport()->update();
}

QString FeedbackSheet::detail() const {
    return m_field->text();
}

void FeedbackSheet::focusDetail() {
    m_field->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> FeedbackSheet::submit() {
    // The watch is taken before the first await, so the check after it can tell whether the sheet
    // was destroyed meanwhile.
    const LifeToken::Watch life = m_life.watch();
    setSubmitting(true);
    // Everything the service needs is copied here: it goes on when the sheet is gone.
    std::optional<FeedbackResult> result;
    try {
        result = co_await FeedbackService::submit(m_field->text(), m_kind, m_sectionId, m_stageId);
    } catch (const std::exception& e) {
        // A thrown exception leaves result empty. The button becomes usable again, and the failure
        // is only logged, with no message shown.
        qDebug().noquote() << "feedback submit failed:" << e.what();
    }
    // A sheet that is destroyed, or closed but not yet destroyed, is not touched, not even
    // m_submitting.
    if (!life.alive() || !isOpen())
        co_return;
    setSubmitting(false);
    if (!result)
        co_return;
    SnackBar* bar = SnackBar::show(this, result->message, kSnackMs);
    // On success the sheet closes with 1 as its result. Otherwise it stays open with the text
    // kept, so the user can send again.
    if (result->ok) {
        BottomSheet::close(this, 1);
    } else if (bar) {
        // The message lies over the send button while the sheet stays open: a tap still reaches it.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void FeedbackSheet::setSubmitting(bool submitting) {
    // Keeps the guard flag and the button's busy look in step.
    m_submitting = submitting;
    m_send->setBusy(submitting);
}

bool FeedbackSheet::isOpen() const {
    // A sheet not inside any BottomSheet counts as open, so a sheet shown on its own still handles
    // its result.
    const BottomSheet* sheet = BottomSheet::of(const_cast<FeedbackSheet*>(this));
    return !sheet || !sheet->isClosed();
}

void FeedbackSheet::updateCounter() {
    // Example: "12/500". An emoji adds 1, as in the trimming.
    m_counter->setText(QStringLiteral("%1/%2").arg(m_field->length()).arg(kMaxLength));
}

void FeedbackSheet::restyle() {
    const Theme& t = sheetTheme();
    const QColor text = t.colorScheme.onSurface;
    const QColor muted = color::withAlpha(text, 0.6);
    // Opaque black, 17 and 700 give "color:#ff000000;font-size:17px;font-weight:700;".
    auto rule = [](const QColor& color, int pixels, int weight) {
        return QStringLiteral("color:%1;font-size:%2px;font-weight:%3;")
            .arg(css(color))
            .arg(pixels)
            .arg(weight);
    };

    m_icon->setPixmap(Icons::pixmap(u"warning_amber", 22, t.primaryColor, devicePixelRatioF()));
    m_title->setStyleSheet(QStringLiteral("QLabel{%1background:transparent;}").arg(rule(text, 17, 700)));
    for (Chip* chip : m_chips) {
        chip->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;"));
        chip->setColors(ChipColors{QColor(Qt::transparent), color::withAlpha(t.primaryColor, 0.22),
                                   t.colorScheme.outline, t.primaryColor, text, text});
    }
    // The field's outline turns to the primary colour while it has the focus, as an outlined field does.
    m_field->setStyleSheet(
        QStringLiteral("QPlainTextEdit{%1background:%2;border:1px solid %3;border-radius:10px;"
                       "padding:6px 8px;selection-background-color:%4;selection-color:%5;}"
                       "QPlainTextEdit:focus{border:2px solid %6;padding:5px 7px;}")
            .arg(rule(text, 15, 400), css(t.colorScheme.surface), css(t.colorScheme.outline),
                 css(color::withAlpha(t.primaryColor, 0.45)), css(text), css(t.primaryColor)));
    // The placeholder takes the muted colour through the palette. In the style sheet above, the
    // focus rule's 2 px border pairs with 1 px less padding (5px 7px against 6px 8px), so the text
    // stays in place when focus arrives.
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::PlaceholderText, muted);
    m_field->setPalette(pal);
    m_field->verticalScrollBar()->setStyleSheet(
        sheetScrollBarStyle(color::withAlpha(text, 0.25), u"2px 1px 2px 0", 24));
    // Refitted after the new style sheet is applied, so its margins count in the height.
    m_field->fitHeight();
    m_counter->setStyleSheet(QStringLiteral("QLabel{%1background:transparent;}").arg(rule(muted, 12, 400)));
    m_send->setStyleSheet(QStringLiteral("QPushButton{font-size:15px;font-weight:700;border-radius:10px;}"));
    m_send->restyle(t);
    m_scroll->verticalScrollBar()->setStyleSheet(sheetScrollBarStyle(color::withAlpha(text, 0.25)));
    update();
}

QSize FeedbackSheet::sizeHint() const {
    const QSize body = m_body->sizeHint();
    // Example: a 400 px body asks for 432 px.
    return {body.width(), body.height() + kHeadSpace};
}

QSize FeedbackSheet::minimumSizeHint() const {
    // At least the head band plus 120 px, so a short window still shows part of the form, with the
    // rest reached by scrolling.
    return {QWidget::minimumSizeHint().width(), kHeadSpace + 120};
}

void FeedbackSheet::paintEvent(QPaintEvent*) {
    const Theme& t = sheetTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widget is translucent, so this card is its only background; the theme is read on each
    // paint, and the handle is drawn kTopMargin from the top.
    paintSheetCard(p, rect(), kCornerRadius, t.colorScheme.surface);
    paintSheetHandle(p, rect(), kTopMargin, color::withAlpha(t.colorScheme.onSurface, 0.3));
}

} // namespace lumavo
