#include "widgets/version_tile_flow.h"

#include "core/text_util.h"
#include "ui/alert_dialog.h"
#include "ui/growing_text_field.h"
#include "ui/snack_bar.h"

#include <QDebug>

namespace lumavo {

VersionTileFlow::VersionTileFlow(QWidget* tile, Words words, std::function<Calls()> calls,
                                 std::function<void(QList<RecordVersion>)> loaded)
    : m_tile(tile), m_words(std::move(words)), m_calls(std::move(calls)), m_loaded(std::move(loaded)) {}

VersionTileFlow::~VersionTileFlow() {
    m_life.reset();
}

QCoro::Task<void> VersionTileFlow::load() {
    const LifeToken::Watch life = m_life.watch();
    const QString many = m_words.many;
    const quint64 seq = ++m_loadSeq;
    QList<RecordVersion> versions;
    try {
        versions = co_await m_calls().read();
    } catch (const std::exception& e) {
        qDebug().noquote() << many << "not readable:" << e.what();
    }
    // A later load (after a newer change) wins over one that finishes late.
    if (!life.alive() || seq != m_loadSeq)
        co_return;
    m_loading = false;
    // Last: the tile's listeners may delete the tile, and the flow with it.
    m_loaded(std::move(versions));
}

QCoro::Task<bool> VersionTileFlow::save(GrowingTextField* field) {
    const LifeToken::Watch life = m_life.watch();
    const QString one = m_words.one;
    QWidget* const tile = m_tile;
    const QString text = text::repairSurrogates(text::trimmed(field->text()));
    if (text.isEmpty()) {
        SnackBar::show(tile, QStringLiteral("先写点什么，再保存这一版"));
        co_return false;
    }
    if (m_saving)
        co_return false; // one save at a time: a second tap would store the same text twice
    m_saving = true;
    try {
        co_await m_calls().add(text);
    } catch (const std::exception& e) {
        qDebug().noquote() << one << "not saved:" << e.what();
        if (!life.alive())
            co_return false;
        m_saving = false;
        SnackBar::show(tile, QStringLiteral("保存失败，文字仍留在输入框里"));
        co_return false;
    }
    if (!life.alive())
        co_return true;
    m_saving = false;
    field->setText(QString());
    co_await load();
    // A listener of the tile's load may have removed the tile.
    if (!life.alive())
        co_return true;
    SnackBar::show(tile, m_words.saved);
    co_return true;
}

bool VersionTileFlow::holdsUnsavedText(const GrowingTextField* field) {
    return field && !text::isBlank(field->text());
}

QCoro::Task<void> VersionTileFlow::deleteOne(QString id) {
    const LifeToken::Watch life = m_life.watch();
    const QString one = m_words.one;
    QWidget* const tile = m_tile;
    try {
        co_await m_calls().remove(id);
    } catch (const std::exception& e) {
        qDebug().noquote() << one << "version not deleted:" << e.what();
        if (life.alive())
            SnackBar::show(tile, QStringLiteral("删除失败，请再试一次"));
    }
    if (!life.alive())
        co_return;
    co_await load();
}

QCoro::Task<void> VersionTileFlow::clearAll(QString title, QString text) {
    const LifeToken::Watch life = m_life.watch();
    const QString many = m_words.many;
    QWidget* const tile = m_tile;
    // The item as it is now: the tile may be gone when the dialog closes.
    const Calls calls = m_calls();
    QList<AlertAction> actions;
    actions.append(AlertAction{QStringLiteral("取消")});
    actions.append(AlertAction{QStringLiteral("擦除"), ButtonRole::Destructive});
    const int answer = co_await AlertDialog::show(tile, title, text, actions);
    if (answer != 1)
        co_return;
    // The user said yes: erase even when the tile went away meanwhile.
    bool failed = false;
    try {
        co_await calls.clear();
    } catch (const std::exception& e) {
        qDebug().noquote() << many << "not erased:" << e.what();
        failed = true;
    }
    if (!life.alive())
        co_return;
    if (failed)
        SnackBar::show(tile, QStringLiteral("擦除失败，请再试一次"));
    co_await load();
}

} // namespace lumavo
