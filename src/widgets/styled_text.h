#pragma once

#include "ui/height_cache.h"
#include "ui/theme.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QString>

namespace lumavo {

// A stretch of text whose UTF-16 units all fall in one language class, with the style it is set in.
struct StyledRun {
    QString text;
    TextStyle style;
    QString family; // "Times New Roman" for Hebrew and Greek runs; empty: the surrounding family
    bool operator==(const StyledRun&) const = default;
};

// Hebrew: U+0590..U+05FF. Greek: U+0370..U+03FF and U+1F00..U+1FFF. Everything else (surrogate halves
// included) is Other.
enum class LanguageClass { Other, Hebrew, Greek };
LanguageClass languageClassOf(QChar unit);

// The text cut into maximal runs of one class, in text order; none for an empty text. Blanks between two
// Greek words are a run of their own in the base style.
QList<StyledRun> splitTextByLanguage(const QString& text, const TextStyle& style);

// Selectable, read-only course text whose Hebrew and Greek runs are set in "Times New Roman", so the
// original-language words quoted in the commentary have their letters. Copy and select-all come with the
// usual context menu. The text is never read as markup.
//
//     auto* body = buildStyledText(paragraph, TextStyle{14.5, QFont::Bold, skin.text, {}, 1.85});
//     body->setTextStyle(...);     // restyles in place (a skin change); the text stays
//
// Sizes are scaled by the enclosing ReaderSurface and the family follows it; both are picked up again
// whenever the reader settings change. Use setPlainText()/plainText(), not QLabel's setText()/text().
class StyledText : public QLabel {
    Q_OBJECT
public:
    explicit StyledText(const QString& text = {}, const TextStyle& style = {}, QWidget* parent = nullptr);

    void setPlainText(const QString& text);
    QString plainText() const { return m_text; }
    void setTextStyle(const TextStyle& style);
    const TextStyle& textStyle() const { return m_style; }
    // The runs as split (none for an empty text).
    const QList<StyledRun>& runs() const { return m_runs; }
    // The family the whole text is set in: "Times New Roman" when it is one Hebrew or Greek run, else empty.
    QString wholeFamily() const;

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* e) override;

private:
    void restyle();

    QString m_text;
    TextStyle m_style;
    QList<StyledRun> m_runs;
    // Heights already laid out, by width: a layout pass asks for several widths, each many times, and
    // every answer lays the whole text out again (a colour emoji decoded from its picture each time).
    mutable HeightCache m_heights;
};

StyledText* buildStyledText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

} // namespace lumavo
