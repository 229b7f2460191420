#include "widgets/lamp_verse_list.h"

#include "core/lamp_verse_parser.h"
#include "ui/pending_layouts.h"
#include "widgets/lamp_verse_block.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace lumavo {

namespace {

// What the ancestors of `w` leave showing (a scroll area's viewport, the window), in the coordinates of
// `w`; its own rectangle when it is a window.
QRect viewOf(const QWidget* w) {
    std::optional<QRect> view;
    QPoint offset;
    for (const QWidget* p = w; !p->isWindow() && p->parentWidget(); p = p->parentWidget()) {
        offset += p->pos();
        const QRect part = p->parentWidget()->rect().translated(-offset);
        view = view ? *view & part : part;
    }
    return view.value_or(w->rect());
}

// The vertical bar of the scroll area whose viewport holds `w`, if any.
QScrollBar* scrollBarAround(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w))
            return area->verticalScrollBar();
    return nullptr;
}

} // namespace

LampVerseList::LampVerseList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lampVerseList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void LampVerseList::addBlock(LampVerseBlock* block) {
    layout()->addWidget(block);
    m_blocks.append(block);
    scheduleBuild();
}

QRect LampVerseList::nearScreen(std::optional<int> reach) const {
    if (!isVisible())
        return {};
    const QRect view = viewOf(this);
    if (view.isEmpty())
        return {};
    const int r = reach.value_or(window()->height() / 2);
    return QRect(0, view.top() - r, width(), view.height() + 2 * r);
}

void LampVerseList::setSkin(std::optional<ReaderSkin> skin) {
    const QRect near = nearScreen();
    for (LampVerseBlock* block : std::as_const(m_blocks)) {
        if (block->geometry().intersects(near))
            block->setSkin(skin);
        else
            block->setSkinLater(skin);
    }
    // The layout may still move blocks in or out of reach.
    scheduleBuild();
}

void LampVerseList::watchAncestors() {
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* p = parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        p->installEventFilter(this);
        m_watched.append(p);
    }
}

bool LampVerseList::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleBuild();
        break;
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
        scheduleBuild();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool LampVerseList::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleBuild();
        break;
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
        scheduleBuild();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void LampVerseList::scheduleBuild() {
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    // After the events in hand: a block added or shown just now has no place yet.
    QMetaObject::invokeMethod(this, &LampVerseList::buildNearScreen, Qt::QueuedConnection);
}

bool LampVerseList::anyUnmadeWithin(int reach) const {
    const QRect near = nearScreen(reach);
    if (near.isEmpty())
        return false;
    // A block not laid out in this column yet (its width is not the column's) may stand anywhere.
    for (const LampVerseBlock* block : m_blocks)
        if (!block->isReady() && (block->width() != width() || block->geometry().intersects(near)))
            return true;
    return false;
}

void LampVerseList::buildNearScreen() {
    m_buildScheduled = false;
    // Every list of the page hears every scroll. Settling the layouts runs whatever the page has pending,
    // which can be the whole page's layout: only a list with an unmade block near the screen, as the
    // blocks stand now, pays for it. Its geometry may still be stale, so that test reaches a window
    // further than the one after settling.
    if (!anyUnmadeWithin(window()->height() / 2 + window()->height()))
        return;
    // A made block is taller or shorter than the room it held, which moves the others: again until none
    // more comes near (each round makes at least one).
    for (qsizetype round = 0; round <= m_blocks.size(); ++round) {
        // The layouts settle first, so that every block stands where it will be painted.
        settlePendingLayouts(this);
        const QRect near = nearScreen();
        if (near.isEmpty())
            return;
        const int shownTop = viewOf(this).top();
        QList<std::pair<LampVerseBlock*, int>> above;
        bool made = false;
        for (LampVerseBlock* block : std::as_const(m_blocks)) {
            if (block->isReady() || !block->geometry().intersects(near))
                continue;
            if (block->geometry().bottom() < shownTop)
                above.append({block, block->height()});
            block->ensureBuilt();
            made = true;
        }
        if (!made)
            return;
        if (above.isEmpty())
            continue;
        settlePendingLayouts(this);
        int gained = 0;
        for (const auto& [block, before] : std::as_const(above))
            gained += block->height() - before;
        if (QScrollBar* bar = scrollBarAround(this); bar && gained != 0)
            bar->setValue(bar->value() + gained);
    }
}

LampVerseList* buildLampVerseList(const QString& text, const QString& sectionId, const QString& stageId,
                                  std::optional<ReaderSkin> skin, QWidget* parent, int firstIndex) {
    auto* list = new LampVerseList(parent);
    LampVerseNumbers numbers = numberLampVerses(text, firstIndex);
    for (NumberedLampVerse& numbered : numbers.verses)
        list->addBlock(
            new LampVerseBlock(std::move(numbered.verse), stageId, sectionId, numbered.index, skin));
    list->setNextIndex(numbers.next);
    return list;
}

} // namespace lumavo
