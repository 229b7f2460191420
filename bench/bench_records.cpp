// The personal records at volume, on the real SQLite preferences store: the record hub opening over 5,000
// personal keys, their export to the clipboard with its dialog, the import of that text with the hub's
// reload, the same for a paste near the size limit whose prayer list and version lists meet long ones on
// the device (for the opening and each import also the longest stretch the UI thread is held), and a
// keystroke in the notes page's search over 2,000 notes.
#include "bench_util.h"
#include "first_paint.h"
#include "stall_watch.h"

#include "app/my_notes_screen.h"
#include "core/backup_text.h"
#include "core/json.h"
#include "screens/my_records_screen.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/alert_dialog.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"
#include "widgets/record_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <vector>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 7;

QString sentence(int i, int units) {
    static const QString base =
        u"在这一周里我学着放慢脚步，每天清晨读经之后写下一点回应，记下所蒙的恩典与还想改变的地方。"_s;
    QString out = QString::number(i) + u' ';
    while (out.size() < units)
        out += base;
    return out.left(units);
}

QString versions(int i, int units) {
    Json list = Json::array();
    list.push_back({{"id", toStd(u"00000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QChar(u'0')))},
                    {"text", toStd(sentence(i, units))},
                    {"createdAt", toStd(u"2026-%1-%2T08:00:00.000"_s.arg(1 + i % 12, 2, 10, QChar(u'0'))
                                            .arg(1 + i % 28, 2, 10, QChar(u'0')))}});
    return QString::fromUtf8(dumpCompact(list));
}

QString stage(int i) {
    return u"stage_%1"_s.arg(1 + i % 24, 2, 10, QChar(u'0'));
}

// 5,000 personal keys: answers, challenges, cells, insights of three kinds, notes with their index and a
// prayer list, about 800,000 characters in all.
QList<std::pair<QString, PrefValue>> personalKeys() {
    QList<std::pair<QString, PrefValue>> out;
    for (int i = 0; i < 1500; ++i)
        out.append(
            {u"reflection_%1_%2.%3_%4"_s.arg(stage(i)).arg(1 + i % 24).arg(1 + i / 24 % 12).arg(1 + i / 288),
             versions(i, 40)});
    for (int i = 0; i < 1500; ++i)
        out.append(
            {u"actionplan_%1_%2.%3_%4"_s.arg(stage(i)).arg(1 + i % 24).arg(1 + i / 24 % 12).arg(1 + i / 288),
             versions(i, 40)});
    for (int i = 0; i < 500; ++i)
        out.append({u"actionplan_cell_%1_%2.%3_0_%4_%5"_s.arg(stage(i))
                        .arg(1 + i % 24)
                        .arg(1 + i / 24 % 12)
                        .arg(1 + i / 288)
                        .arg(1 + i % 3),
                    sentence(i, 60)});
    const char* prefixes[] = {"insight_", "insightw_", "insightf_"};
    for (int i = 0; i < 1000; ++i)
        out.append({QString::fromLatin1(prefixes[i % 3]) +
                        u"%1_%2.%3_%4"_s.arg(stage(i)).arg(1 + i % 24).arg(1 + i / 24 % 12).arg(1 + i / 288),
                    versions(i, 50)});
    Json index = Json::object();
    for (int i = 0; i < 498; ++i) {
        const QString key = u"devotional_note_每日亮光::第%1天"_s.arg(i);
        out.append({key, sentence(i, 100)});
        index[toStd(key)] = toStd(u"2026-02-%1T07:30:00.000"_s.arg(1 + i % 28, 2, 10, QChar(u'0')));
    }
    out.append({u"devotional_note_index"_s, QString::fromUtf8(dumpCompact(index))});
    Json prayers = Json::array();
    for (int i = 0; i < 60; ++i)
        prayers.push_back({{"id", std::to_string(1767225600000LL + i)},
                           {"title", toStd(sentence(i, 20))},
                           {"detail", toStd(sentence(i, 60))},
                           {"createdAt", "2026-01-01T08:00:00.000"},
                           {"status", i % 2 ? "answered" : "active"}});
    out.append({u"my_prayers_v1"_s, QString::fromUtf8(dumpCompact(prayers))});
    return out;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename Done> void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString prayerList(int count, int from, bool withIds) {
    Json prayers = Json::array();
    for (int i = 0; i < count; ++i) {
        Json prayer = Json::object();
        if (withIds)
            prayer["id"] = std::to_string(1767225600000LL + from + i);
        prayer["title"] = toStd(sentence(from + i, 8));
        prayer["createdAt"] = toStd(u"2026-%1-%2T08:00:00.000"_s.arg(1 + (from + i) % 12, 2, 10, QChar(u'0'))
                                        .arg(1 + (from + i) % 28, 2, 10, QChar(u'0')));
        prayer["status"] = "active";
        prayers.push_back(std::move(prayer));
    }
    return QString::fromUtf8(dumpCompact(prayers));
}

// Versions without ids, as an older build wrote them.
QString idlessVersions(int count, int from) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(
            {{"text", toStd(sentence(from + i, 6))},
             {"createdAt", toStd(u"2026-%1-%2T08:00:00.000"_s.arg(1 + (from + i) % 12, 2, 10, QChar(u'0'))
                                     .arg(1 + (from + i) % 28, 2, 10, QChar(u'0')))}});
    return QString::fromUtf8(dumpCompact(list));
}

const QString kLongVersions = u"reflection_stage_01_1.2_1"_s;

// A paste just under the size limit: 16,000 keys, among them a prayer list of 30,000 and a version list of
// 30,000 id-less versions.
QString largePaste() {
    QList<BackupBlock> blocks;
    blocks.append({u"my_prayers_v1"_s, prayerList(30000, 1000, true)});
    blocks.append({kLongVersions, idlessVersions(30000, 1000)});
    for (int i = 0; blocks.size() < 16000; ++i)
        blocks.append({u"devotional_note_每日亮光::第%1天"_s.arg(i), sentence(i, 40)});
    return BackupText::write(u"2026-03-01T09:00:00.000"_s, blocks);
}

// What the device holds before the large paste comes: 1,000 prayers and 1,000 id-less versions of its own.
QList<std::pair<QString, PrefValue>> deviceLists() {
    return {{u"my_prayers_v1"_s, prayerList(1000, 0, true)}, {kLongVersions, idlessVersions(1000, 0)}};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    test::TestPlatform platform(test::TestPlatform::Options{.sqlitePrefs = true});
    ThemeController themes(false);
    bench::FirstPaint watch;
    app.installEventFilter(&watch);

    const auto keys = personalKeys();
    platform.prefs().setMany(keys);

    NavigationStack stack;
    stack.resize(440, 860);
    stack.push(new Page(u"我的"_s));
    stack.show();
    settle();

    // Opening the hub: from the push until the gathered cards have painted (they fill the first screen,
    // the total line needs every count), and the longest the event loop waited meanwhile.
    std::vector<double> open, openStalls;
    MyRecordsScreen* hub = nullptr;
    bench::StallWatch openStall;
    for (int i = 0; i < kRuns + 1; ++i) {
        if (hub) {
            stack.popNow();
            settle();
        }
        QElapsedTimer t;
        t.start();
        openStall.start();
        hub = new MyRecordsScreen;
        stack.push(hub);
        spinUntil([&] { return !hub->isLoading(); });
        watch.arm(hub);
        watch.waitForPaint();
        open.push_back(double(t.nsecsElapsed()) / 1e6);
        openStalls.push_back(openStall.stop());
    }
    bench::report("record hub open 5000 keys", bench::median(open), "ms");
    bench::report("record hub open longest stall", bench::median(openStalls), "ms");

    // Export: a tap on the button until the dialog holding the whole text has painted.
    auto* exportButton = hub->findChild<QToolButton*>(u"exportButton"_s);
    std::vector<double> exports;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        exportButton->click();
        AlertDialog* dialog = nullptr;
        spinUntil([&] { return (dialog = stack.findChild<AlertDialog*>()) != nullptr; });
        watch.arm(dialog);
        watch.waitForPaint();
        exports.push_back(double(t.nsecsElapsed()) / 1e6);
        dialog->actionButton(0)->click();
        settle();
    }
    bench::report("records export 5000 keys with dialog", bench::median(exports), "ms");
    bench::report("records export size", double(platform.clipboard.value.size()) / 1000.0, "kchars");

    // Import of that text from the clipboard: the tap on "从剪贴板一键导入" until the snack bar says how many
    // keys came in, the hub gathered again; and the longest the event loop waited meanwhile.
    auto* importButton = hub->findChild<QToolButton*>(u"importButton"_s);
    bench::StallWatch stall;
    const auto importOnce = [&](std::vector<double>& imports, std::vector<double>& stalls) {
        importButton->click();
        AlertDialog* dialog = nullptr;
        spinUntil([&] { return (dialog = stack.findChild<AlertDialog*>()) != nullptr; });
        settle();
        auto* fromClipboard = dialog->findChild<QPushButton*>(u"importFromClipboard"_s);
        if (SnackBar* old = SnackBar::current(&stack))
            delete old;
        QElapsedTimer t;
        t.start();
        stall.start();
        fromClipboard->click();
        spinUntil([&] {
            SnackBar* bar = SnackBar::current(&stack);
            return bar && bar->text().startsWith(u"已导入"_s);
        });
        watch.arm(hub);
        watch.waitForPaint();
        imports.push_back(double(t.nsecsElapsed()) / 1e6);
        stalls.push_back(stall.stop());
        settle();
    };
    std::vector<double> imports, stalls;
    for (int i = 0; i < kRuns; ++i)
        importOnce(imports, stalls);
    bench::report("records import 5000 keys with hub reload", bench::median(imports), "ms");
    bench::report("records import longest stall", bench::median(stalls), "ms");

    // The large paste, over the device's own long lists; the store is put back before each run.
    const QString paste = largePaste();
    bench::report("records import 8 MB paste size", double(paste.toUtf8().size()) / 1e6, "MB");
    std::vector<double> largeImports, largeStalls;
    for (int i = 0; i < 3; ++i) {
        platform.prefs().clear();
        platform.prefs().setMany(keys);
        platform.prefs().setMany(deviceLists());
        platform.clipboard.value = paste;
        importOnce(largeImports, largeStalls);
    }
    bench::report("records import 8 MB paste with hub reload", bench::median(largeImports), "ms");
    bench::report("records import 8 MB paste longest stall", bench::median(largeStalls), "ms");

    // A keystroke in the notes search over 2,000 notes, with the list's update and repaint.
    QList<std::pair<QString, PrefValue>> notes;
    Json index = Json::object();
    for (int i = 0; i < 2000; ++i) {
        const QString key = u"devotional_note_每日亮光::笔记%1"_s.arg(i);
        notes.append({key, sentence(i, 200)});
        index[toStd(key)] = toStd(u"2026-02-%1T07:30:00.000"_s.arg(1 + i % 28, 2, 10, QChar(u'0')));
    }
    platform.prefs().clear();
    notes.append({u"devotional_note_index"_s, QString::fromUtf8(dumpCompact(index))});
    platform.prefs().setMany(notes);
    stack.popNow();
    settle();
    auto* page = new MyNotesScreen;
    stack.push(page);
    spinUntil([&] { return page->isLoaded(); });
    settle();
    page->searchField()->setFocus();
    std::vector<double> keystrokes;
    const QString typed = u"恩7"_s; // every note, then about a third of them
    for (int k = 0; k < 201; ++k) {
        QElapsedTimer t;
        t.start();
        if (k % 2 == 0)
            test::typeText(page->searchField(), typed.mid((k / 2) % 2, 1));
        else
            QTest::keyClick(page->searchField(), Qt::Key_Backspace);
        watch.arm(page->list()->viewport());
        QCoreApplication::sendPostedEvents();
        page->list()->viewport()->repaint();
        QCoreApplication::processEvents();
        keystrokes.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("notes search keystroke 2000 notes", bench::median(keystrokes), "ms");
    return 0;
}
