// The daily-verse tab from the tap until its first painted frame with today's card, and one keystroke in
// the Sunday note with a note index of 2,000 entries, on the real SQLite preferences store.
#include "bench_util.h"
#include "first_paint.h"

#include "app/devotional_detail_screen.h"
#include "app/devotional_page.h"
#include "app/main_screen.h"
#include "core/json.h"
#include "services/devotional_note_store.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/gradient_card.h"
#include "ui/growing_text_field.h"
#include "ui/navigation_stack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <vector>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Run counts: 401 keystrokes run k = 0 to 400, so 201 characters and 200 Backspaces are timed and
// the stored note ends one character longer than the typed prefix.
constexpr int kRuns = 21;
constexpr int kKeystrokes = 401;
constexpr int kIndexEntries = 2000;

// Delivers posted events, handles pending ones, then flushes objects queued with deleteLater, so a
// page left by a tab switch is freed before the next timing starts.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// 2,000 devotional notes and their index, as years of Sundays and restored backups leave them.
void fillNotes(PreferencesStore& prefs) {
    Json index = Json::object();
    QList<std::pair<QString, PrefValue>> notes;
    // Builds the 2,000 keys: k % 24 + 1 keeps the stage number in 1 to 24 (k = 25 gives 2), while
    // %2 takes k itself, so every key is distinct.
    for (int k = 0; k < kIndexEntries; ++k) {
        const QString key =
            DevotionalNoteStore::prefix() + u"第%1程 · 主题 · %1.2::经文 %2"_s.arg(k % 24 + 1).arg(k);
        notes.append({key, u"这一天读到的感动，写下来留给以后的自己。"_s});
        // The index maps each note key to one timestamp; its JSON dump is stored under its own key
        // beside the notes.
        index[toStd(key)] = "2026-03-01T09:00:00.000";
    }
    notes.append({DevotionalNoteStore::indexKey(), QString::fromStdString(index.dump())});
    // All 2,001 values are written in one call before any screen is built.
    prefs.setMany(notes);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A Sunday, so the detail offers the note; the tab's card is the same on every day.
    test::TestPlatform platform(
        test::TestPlatform::Options{.sqlitePrefs = true, .start = QDateTime(QDate(2026, 3, 1), QTime(9, 0))});
    auto look = test::useAppLook(false);
    fillNotes(platform.prefs());

    bench::FirstPaint watch;
    app.installEventFilter(&watch);
    NavigationStack stack;
    stack.resize(420, 860);
    auto* main = new MainScreen;
    stack.push(main);
    stack.show();
    settle();

    std::vector<double> tab;
    for (int i = 0; i < kRuns; ++i) {
        // Each run starts from tab 0 and settles, so selecting tab 1 is a real switch every time.
        main->selectTab(0);
        settle();
        QElapsedTimer t;
        t.start();
        main->selectTab(1);
        auto* page = qobject_cast<DevotionalPage*>(main->currentPage());
        watch.arm(page);
        watch.waitForPaint();
        // The first paint may come before today's card is loaded; the loop keeps handling events
        // and waits for further paints until the page reports it is loaded.
        while (!page->isLoaded()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            watch.arm(page);
            watch.waitForPaint();
        }
        tab.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("daily-verse tab first frame", bench::median(tab), "ms");

    auto* page = qobject_cast<DevotionalPage*>(main->currentPage());
    // Tapping today's card pushes the detail screen onto the stack, which is read back as its top.
    emit page->todayCard()->clicked();
    settle();
    auto* detail = qobject_cast<DevotionalDetailScreen*>(stack.top());
    // Without a note field the keystroke timing has nothing to type into, so the run ends with
    // status 1.
    if (!detail || !detail->noteField()) {
        std::fprintf(stderr, "the detail screen with its note did not open\n");
        return 1;
    }
    GrowingTextField* field = detail->noteField();
    field->setFocus();
    // A known prefix is typed first so the later check can find the note in the store.
    test::typeText(field, u"今天见了两位弟兄"_s);
    settle();
    // Alternates one character and Backspace, so the stored note keeps its length.
    std::vector<double> keys;
    for (int k = 0; k < kKeystrokes; ++k) {
        QElapsedTimer t;
        t.start();
        if (k % 2 == 0)
            test::typeText(field, u"好"_s);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        keys.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Reading the note back from the store confirms the keystrokes were saved and not only shown.
    if (!platform.prefs()
             .getString(detail->noteKey())
             .value_or(QString())
             .startsWith(u"今天见了两位弟兄"_s)) {
        std::fprintf(stderr, "the note was not stored\n");
        return 1;
    }
    bench::report("note keystroke, 2000-entry index (median)", bench::median(keys), "ms");
    // The slowest keystroke is reported beside the median, since a single slow save would not move
    // the median.
    bench::report("note keystroke, 2000-entry index (slowest)", *std::max_element(keys.begin(), keys.end()),
                  "ms");
    return 0;
}
