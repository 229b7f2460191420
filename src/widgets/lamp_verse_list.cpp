#include "widgets/lamp_verse_list.h"

#include "core/lamp_verse_parser.h"
#include "ui/pending_layouts.h"
#include "widgets/lamp_verse_block.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <optional>
#include <utility>

namespace lumavo {

namespace {

// What shows around `w` (the viewport of the scroll area that holds it, else its window), in the
// coordinates of `w`; it may lie wholly above or below `w`.
QRect viewOf(const QWidget* w) {
    const QWidget* view = w->window();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p) {
            view = p;
            break;
        }
    }
    if (view == w)
        return w->rect();
    return QRect(w->mapFrom(view, QPoint(0, 0)), view->size());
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
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LampVerseList::addBlock(LampVerseBlock* block) {
    block->setParent(this);
    m_blocks.append(block);
    m_heights.clear();
    updateGeometry();
    if (isVisible()) {
        placeBlocks();
        block->show();
    }
    scheduleBuild();
}

int LampVerseList::blockHeight(const LampVerseBlock* block, int width) {
    const int h = block->hasHeightForWidth() ? block->heightForWidth(width) : block->sizeHint().height();
    return std::clamp(h, block->minimumHeight(), block->maximumHeight());
}

int LampVerseList::heightForWidth(int width) const {
    return m_heights.at(width, [&](int w) {
        int total = 0;
        for (const LampVerseBlock* block : m_blocks)
            if (!block->isHidden())
                total += blockHeight(block, w);
        return total;
    });
}

QSize LampVerseList::sizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 400)};
}

// The blocks are never squeezed: a page shorter than they are would otherwise pull them all into view.
QSize LampVerseList::minimumSizeHint() const {
    return sizeHint();
}

void LampVerseList::placeBlocks() {
    m_heights.clear();
    const int w = width();
    int y = 0;
    for (LampVerseBlock* block : std::as_const(m_blocks)) {
        if (block->isHidden())
            continue;
        const QRect place(0, y, w, blockHeight(block, w));
        if (block->geometry() != place)
            block->setGeometry(place);
        y += place.height();
    }
    if (y != m_placedHeight) {
        m_placedHeight = y;
        updateGeometry();
    }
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
    case QEvent::LayoutRequest:
        // A block changed its size, or the column its width.
        placeBlocks();
        scheduleBuild();
        break;
    case QEvent::Move:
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
    const int half = window()->height() / 2;
    if (anyUnmadeWithin(half + window()->height()))
        makeWithin(half, false);
    scheduleAhead();
}

int LampVerseList::aheadReach() const {
    return 2 * window()->height();
}

void LampVerseList::scheduleAhead() {
    if (m_aheadScheduled || !anyUnmadeWithin(aheadReach()))
        return;
    m_aheadScheduled = true;
    // One block a turn: the paint and the input between two blocks come first.
    QMetaObject::invokeMethod(this, &LampVerseList::buildAhead, Qt::QueuedConnection);
}

void LampVerseList::buildAhead() {
    m_aheadScheduled = false;
    if (!makeWithin(aheadReach(), true))
        return;
    // The page takes the block's height in this same turn, so that no turn ends laid out for the room
    // the block held.
    settlePendingLayouts(this);
    scheduleAhead();
}

bool LampVerseList::makeWithin(int reach, bool oneBelow) {
    bool any = false;
    // A made block is taller or shorter than the room it held, which moves the others: again until none
    // more comes near (each round makes at least one).
    for (qsizetype round = 0; round <= m_blocks.size(); ++round) {
        // The layouts settle first, so that every block stands where it will be painted.
        settlePendingLayouts(this);
        const QRect near = nearScreen(reach);
        if (near.isEmpty())
            return any;
        const QRect shown = viewOf(this);
        if (oneBelow) {
            // Below what shows only: what shows stays where it is.
            for (LampVerseBlock* block : std::as_const(m_blocks)) {
                if (!block->isReady() && block->geometry().top() > shown.bottom() &&
                    block->geometry().intersects(near)) {
                    block->ensureBuilt();
                    return true;
                }
            }
            return any;
        }
        QList<std::pair<LampVerseBlock*, int>> above;
        bool made = false;
        for (LampVerseBlock* block : std::as_const(m_blocks)) {
            if (block->isReady() || !block->geometry().intersects(near))
                continue;
            if (block->geometry().bottom() < shown.top())
                above.append({block, block->height()});
            block->ensureBuilt();
            made = true;
        }
        if (!made)
            return any;
        any = true;
        if (above.isEmpty())
            continue;
        settlePendingLayouts(this);
        int gained = 0;
        for (const auto& [block, before] : std::as_const(above))
            gained += block->height() - before;
        if (QScrollBar* bar = scrollBarAround(this); bar && gained != 0)
            bar->setValue(bar->value() + gained);
    }
    return any;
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
