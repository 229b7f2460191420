#include "widgets/reader_surface.h"

#include "services/reader_settings.h"
#include "ui/font_sizing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QVBoxLayout>

namespace lumavo {

namespace {

const char* const kStylerName = "readerTextStyler";
// On widgets whose font the surface set: that font, to tell it from one the widget set itself later.
const char* const kSurfaceFont = "readerSurfaceFont";
const char* const kWatched = "readerSurfaceWatched";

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
    if (child)
        adopt(child);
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
    const ReaderSurface* surface = of(w);
    QFont f = QApplication::font();
    if (surface && surface->m_family)
        f.setFamilies({*surface->m_family});
    if (surface && !style.fontSize)
        f = withPixelSize(f, basePixelSize(QApplication::font()) * surface->m_scale);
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

    if (m_child)
        adopt(m_child);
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

void ReaderSurface::adopt(QWidget* w) {
    QList<QWidget*> all = w->findChildren<QWidget*>();
    all.prepend(w);
    for (QWidget* x : std::as_const(all)) {
        // Marked with the surface, so a widget moved into another surface is watched by that one.
        if (x->property(kWatched).value<QObject*>() != this) {
            x->setProperty(kWatched, QVariant::fromValue<QObject*>(this));
            x->installEventFilter(this);
        }
        stylePlain(x);
    }
}

void ReaderSurface::stylePlain(QWidget* w) {
    if (w->testAttribute(Qt::WA_SetFont)) {
        const QVariant mine = w->property(kSurfaceFont);
        // A font the widget set itself is its own business.
        if (!mine.isValid() || mine.value<QFont>() != w->font())
            return;
    }
    const QFont f = fontFor(w, {});
    w->setProperty(kSurfaceFont, f);
    if (w->font() != f)
        w->setFont(f);
}

bool ReaderSurface::eventFilter(QObject* watched, QEvent* e) {
    // A child polished inside the surface (one added after the page was built included), or one that
    // was polished elsewhere and moved in. A child just being made is left until it is polished.
    const bool movedIn =
        e->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(e)->child()->isWidgetType() &&
        static_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())->testAttribute(Qt::WA_WState_Polished);
    if (e->type() == QEvent::ChildPolished || movedIn) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType() && of(static_cast<QWidget*>(child)) == this)
            adopt(static_cast<QWidget*>(child));
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace lumavo
