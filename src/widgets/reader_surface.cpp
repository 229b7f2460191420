#include "widgets/reader_surface.h"

#include "services/reader_settings.h"
#include "ui/font_sizing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace lumavo {

namespace {

const char* const kStylerName = "readerTextStyler";

// Keeps one widget's text style in effect: applies it when the widget is polished (first shown), moved
// to another parent, or told that the reader settings changed.
class TextStyler : public QObject {
public:
    TextStyler(QWidget* target, TextStyle style) : QObject(target), m_target(target), m_style(style) {
        setObjectName(QLatin1String(kStylerName));
        target->installEventFilter(this);
    }
    void setStyle(const TextStyle& style) { m_style = style; }
    void apply() { m_target->setFont(ReaderSurface::fontFor(m_target, m_style)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_target &&
            (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange ||
             event->type() == ReaderSurface::settingsChangedEvent()))
            apply();
        return false;
    }

private:
    QWidget* m_target;
    TextStyle m_style;
};

qreal basePixelSize(const QFont& f) {
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return QFontInfo(f).pixelSize();
}

} // namespace

ReaderSurface::ReaderSurface(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    setObjectName(QStringLiteral("readerSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, [this] { apply(true); });
    apply(false);
}

ReaderSurface* ReaderSurface::of(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* surface = qobject_cast<ReaderSurface*>(const_cast<QWidget*>(p)))
            return surface;
    return nullptr;
}

double ReaderSurface::scaleFor(const QWidget* w) {
    const ReaderSurface* surface = of(w);
    return surface ? surface->m_scale : 1.0;
}

QFont ReaderSurface::fontFor(const QWidget* w, const TextStyle& style) {
    // A default-constructed font resolves nothing, so what is not set here (the family above all) is
    // inherited from the widget's parents: the surface's reader family, or the theme's.
    QFont f;
    if (style.fontSize)
        f = withPixelSize(f, *style.fontSize * scaleFor(w));
    if (style.weight)
        f.setWeight(*style.weight);
    if (style.letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
    return f;
}

void ReaderSurface::setTextStyle(QWidget* w, const TextStyle& style) {
    auto* styler = w->findChild<TextStyler*>(QLatin1String(kStylerName), Qt::FindDirectChildrenOnly);
    if (styler)
        styler->setStyle(style);
    else
        styler = new TextStyler(w, style);
    styler->apply();
}

QEvent::Type ReaderSurface::settingsChangedEvent() {
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

void ReaderSurface::apply(bool notify) {
    const ReaderSettings& settings = ReaderSettings::instance();
    const double scale = settings.textScaler().factor;
    const std::optional<QString> family = ReaderSettings::effectiveFontFamily();
    if (notify && scale == m_scale && family == m_family)
        return; // a skin change: the page restyles its colours itself
    m_scale = scale;
    m_family = family;

    // Texts that keep the inherited font follow through Qt's font inheritance. Without a family and at
    // scale 1 the surface resolves nothing, so the theme's font applies again.
    QFont f;
    if (m_family)
        f.setFamilies({*m_family});
    if (m_scale != 1.0)
        f = withPixelSize(f, basePixelSize(QApplication::font()) * m_scale);
    setFont(f);

    if (!notify)
        return;
    QEvent changed(settingsChangedEvent());
    // A widget may drop others while it restyles.
    QList<QPointer<QWidget>> inside;
    for (QWidget* w : findChildren<QWidget*>())
        inside.append(w);
    for (const QPointer<QWidget>& w : std::as_const(inside))
        if (w)
            QCoreApplication::sendEvent(w, &changed);
    emit restyled();
}

} // namespace lumavo
