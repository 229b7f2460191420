#pragma once

#include "support/widget_window.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/growing_text_field.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace lumavo::test {

// A tile that keeps versions of what is written in it (an answer or an insight tile) alone in a 420x760
// window over a fresh platform. Its widgets are found by their object names, which begin with the tile's
// prefix ("answer", "insight"): <prefix>Field, <prefix>Save, <prefix>EraseAll, the list <prefix>Versions
// and its cards <prefix>Version_<n> with their <prefix>VersionTime.
template <typename Tile> class VersionTileWindow : public WidgetWindow {
public:
    explicit VersionTileWindow(QString prefix) : WidgetWindow({420, 760}), m_prefix(std::move(prefix)) {}
    virtual ~VersionTileWindow() = default;

    // Shows `t` at the top of the window.
    void show(Tile* t) {
        tile = t;
        layout->addWidget(t);
        layout->addStretch(1);
        window->show();
    }
    // Puts `fresh` in the old tile's place and deletes the old one.
    void replace(Tile* fresh) {
        layout->insertWidget(0, fresh);
        delete tile.data();
        tile = fresh;
    }

    GrowingTextField* field() const { return child<GrowingTextField>(named("Field")); }
    QPushButton* button(const QString& name) const { return child<QPushButton>(name); }
    QLabel* label(const QString& name) const { return child<QLabel>(name); }
    Card* card(int shown) const { return child<Card>(named("Version_") + QString::number(shown)); }
    QString cardTime(int shown) const {
        QWidget* c = card(shown);
        return c->findChild<QLabel*>(named("VersionTime"))->text();
    }
    int cardCount() const {
        QWidget* r = root();
        int n = 0;
        for (Card* c : r->findChildren<Card*>())
            n += c->objectName().startsWith(named("Version_")) && !c->isHidden();
        return n;
    }
    bool listShown() const { return child<QWidget>(named("Versions"))->isVisibleTo(root()); }
    bool eraseShown() const { return button(named("EraseAll"))->isVisibleTo(root()); }

    // Types into the field as the tile's users do (keys or input-method commits).
    virtual void type(const QString& text) = 0;
    void save() { QTest::mouseClick(button(named("Save")), Qt::LeftButton); }
    // Types `text`, saves it and lets the save finish.
    void saveVersion(const QString& text) {
        type(text);
        save();
        settle();
    }
    // Lets queued work (snack bars, deferred deletes) run.
    void settle() { QCoreApplication::processEvents(); }
    // Taps "erase all" and returns the dialog it opens.
    AlertDialog* openErase() {
        QTest::mouseClick(button(named("EraseAll")), Qt::LeftButton);
        return window->findChild<AlertDialog*>();
    }

    QPointer<Tile> tile;

private:
    QWidget* root() const { return tile.data(); }
    template <typename T> T* child(const QString& name) const {
        QWidget* r = root();
        return r->findChild<T*>(name);
    }
    QString named(const char* name) const { return m_prefix + QLatin1String(name); }
    QString m_prefix;
};

} // namespace lumavo::test
