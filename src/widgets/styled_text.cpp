/*
 * Splits course text into runs by the language class of each UTF-16 unit and shows them on a
 * selectable QLabel as one escaped rich-text paragraph, with the Hebrew and Greek runs given their
 * own family. splitTextByLanguage fills m_runs, which restyle() turns into the label's font and
 * HTML; setPlainText and setTextStyle split again and restyle, and event() restyles on polish,
 * reparenting and reader settings changes. Heights by width are cached in m_heights, which is
 * cleared whenever the font, style, contents rect or HTML changes, so heightForWidth does not
 * answer from an old layout.
 */
#include "widgets/styled_text.h"

#include "widgets/reader_surface.h"

#include <QFontInfo>
#include <cmath>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

const QString kOriginalFamily = u"Times New Roman"_s;

QString familyOf(LanguageClass c) {
    // An empty family means the surrounding family is kept; Hebrew and Greek share the one family.
    return c == LanguageClass::Other ? QString() : kOriginalFamily;
}

QString escaped(const QString& text) {
    // Escaping comes first, so the inserted line breaks are the only markup in the result.
    return text.toHtmlEscaped().replace(u'\n', u"<br/>"_s);
}

} // namespace

LanguageClass languageClassOf(QChar unit) {
    const char16_t u = unit.unicode();
    // Each QChar is a single UTF-16 unit, so surrogate halves match no range and fall through to
    // Other.
    if (u >= 0x0590 && u <= 0x05FF)
        return LanguageClass::Hebrew;
    if ((u >= 0x0370 && u <= 0x03FF) || (u >= 0x1F00 && u <= 0x1FFF))
        return LanguageClass::Greek;
    return LanguageClass::Other;
}

QList<StyledRun> splitTextByLanguage(const QString& text, const TextStyle& style) {
    QList<StyledRun> runs;
    QString buffer;
    // For "见 λόγος 一词" the loop yields "见 " (Other), "λόγος" (Greek, with a family) and " 一词"
    // (Other); a leading Other unit adds to the buffer without closing anything.
    LanguageClass current = LanguageClass::Other;
    auto close = [&] {
        if (!buffer.isEmpty())
            runs.append({buffer, style, familyOf(current)});
        buffer.clear();
    };
    for (QChar unit : text) {
        const LanguageClass c = languageClassOf(unit);
        if (c != current) {
            close();
            current = c;
        }
        buffer.append(unit);
    }
    // Flushes the last run; close() skips an empty buffer, so an empty text gives no runs.
    close();
    return runs;
}

StyledText::StyledText(const QString& text, const TextStyle& style, QWidget* parent)
    : QLabel(parent), m_text(text), m_style(style) {
    setObjectName(u"styledText"_s);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Selectable, but not a stop for every paragraph when tabbing through a page.
    setFocusPolicy(Qt::ClickFocus);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // restyle() reads m_runs, so the split has to come first.
    m_runs = splitTextByLanguage(m_text, m_style);
    restyle();
}

void StyledText::setPlainText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_runs = splitTextByLanguage(m_text, m_style);
    restyle();
}

void StyledText::setTextStyle(const TextStyle& style) {
    if (style == m_style)
        return;
    m_style = style;
    m_runs = splitTextByLanguage(m_text, m_style);
    restyle();
}

QString StyledText::wholeFamily() const {
    // Zero runs, several runs or a single Other run all give an empty family.
    return m_runs.size() == 1 ? m_runs.front().family : QString();
}

int StyledText::heightForWidth(int width) const {
    // Asks the cache for this width and passes QLabel's own computation for widths it does not
    // hold.
    return m_heights.at(width, [this](int w) { return QLabel::heightForWidth(w); });
}

bool StyledText::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        // Each of these changes the layout, so the cached heights no longer hold.
        m_heights.clear();
        break;
    default:
        break;
    }
    // Polish and ParentChange can put the label under another ReaderSurface, whose scale and
    // family fontFor reads.
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange ||
        e->type() == ReaderSurface::settingsChangedEvent())
        restyle();
    return QLabel::event(e);
}

void StyledText::restyle() {
    QFont f = ReaderSurface::fontFor(this, m_style);
    const QString whole = wholeFamily();
    // A text that is one Hebrew or Greek run takes the family on the whole font, so no span is
    // needed.
    if (!whole.isEmpty())
        f.setFamilies({whole});
    setFont(f);
    if (m_style.color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, *m_style.color);
        p.setColor(QPalette::Text, *m_style.color);
        setPalette(p);
    }

    // The runs as rich text: one paragraph, no style of its own but its line height, and a family only on
    // the Hebrew and Greek runs. Every run is escaped, so course text is never read as markup.
    QString body;
    // With zero or one run the whole text is escaped as is, its family already on the font.
    if (m_runs.size() >= 2) {
        for (const StyledRun& run : std::as_const(m_runs)) {
            if (run.family.isEmpty())
                body += escaped(run.text);
            else
                body += u"<span style=\"font-family:'"_s + run.family + u"'\">"_s + escaped(run.text) +
                        u"</span>"_s;
        }
    } else {
        body = escaped(m_text);
    }
    QString paragraph = u"margin:0;white-space:pre-wrap;"_s;
    if (m_style.height) {
        // Example: fontSize 14.5 at scale 1.0 and height 1.85 gives 26.825, rounded to 27px;
        // without a fontSize the font's actual pixel size is used.
        const qreal pixels = m_style.fontSize ? *m_style.fontSize * ReaderSurface::scaleFor(this)
                                              : QFontInfo(font()).pixelSize();
        paragraph += u"line-height:"_s + QString::number(std::round(pixels * *m_style.height)) + u"px;"_s;
    }
    const QString html = u"<p style=\""_s + paragraph + u"\">"_s + body + u"</p>"_s;
    // Repeated polish or settings events usually produce the same HTML; skipping setText then
    // keeps the height cache.
    if (html != QLabel::text()) {
        m_heights.clear();
        QLabel::setText(html);
    }
}

StyledText* buildStyledText(const QString& text, const TextStyle& style, QWidget* parent) {
    return new StyledText(text, style, parent);
}

} // namespace lumavo
