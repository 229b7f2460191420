/*
 * Tests the four guide pages and the GuideFile reader behind them. Shown puts a CourseFiles store
 * under a TestPlatform, so a test can replace, break or remove a page's JSON and count reads
 * before opening the page on a fresh navigation stack. open then waits until the page stops
 * loading. pageKinds gives each page its file path, default title, factory, and audio key and
 * label; tests index it by position: 0 table of contents, 1 preface, 2 conclusion, 3 perspectives.
 * Other tests cover icon and colour choice by section id, read-aloud, the loading spinner, reader
 * font scaling and the night skin.
 */
#include "core/guide_file.h"
#include "core/guide_looks.h"
#include "core/json.h"
#include "screens/conclusion_screen.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/toc_screen.h"
#include "services/reader_settings.h"
#include "services/tts_service.h"
#include "support/course_files.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/app_bar.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"
#include "ui/progress_ring.h"
#include "ui/theme_controller.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/reader_surface.h"

#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <qfloat16.h> // QCOMPARE on JSON values looks at every conversion, qfloat16 among them

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

using Maker = std::function<GuidePage*()>;

// One guide page: its JSON path, the title shown when the file gives none, a factory, and the key
// and button label its audio mode bar uses.
struct PageKind {
    QString path;
    QString defaultTitle;
    Maker make;
    QString audioKey;
    QString audioLabel;
};

// A new list on each call; the data functions depend on its order through indexes.
QList<PageKind> pageKinds() {
    return {
        {u"assets/data/toc.json"_s, u"简要目录"_s, [] { return new TocScreen; }, u"toc#目录"_s,
         u"朗读目录"_s},
        {u"assets/data/preface.json"_s, u"前言"_s, [] { return new PrefaceScreen; }, u"preface#前言"_s,
         u"朗读前言"_s},
        {u"assets/data/conclusion.json"_s, u"全书结语"_s, [] { return new ConclusionScreen; },
         u"conclusion#结语"_s, u"朗读结语"_s},
        {u"assets/data/perspective.json"_s, u"视角说明"_s, [] { return new PerspectiveScreen; },
         u"perspective#视角"_s, u"朗读视角说明"_s},
    };
}

// A guide page on a navigation stack in a shown window, over the packaged course with the test's files.
struct Shown {
    // files is declared before p because p is given its address through the options; members are
    // destroyed in reverse order, so files outlives p.
    CourseFiles files;
    std::unique_ptr<TestPlatform> p;
    std::unique_ptr<NavigationStack> stack;
    GuidePage* page = nullptr;

    // The platform reads assets through files, so whatever is put into files.files or
    // files.missing before open is what the page loads.
    Shown() { p = std::make_unique<TestPlatform>(TestPlatform::Options{.assets = &files}); }
    ~Shown() {
        // The stack and its pages are destroyed before posted events are flushed and before the
        // platform and files go.
        stack.reset();
        flushPostedEvents();
    }
    // Each call builds a new stack, which destroys the stack and page from any earlier call; page
    // points only at the latest page.
    GuidePage* open(const Maker& make) {
        stack = std::make_unique<NavigationStack>();
        stack->resize(420, 860);
        // An empty widget goes first, so the guide page is pushed above it.
        stack->push(new QWidget);
        stack->show();
        page = make();
        stack->push(page);
        // Returns nullptr if the page is still loading when spinUntil gives up, and callers turn
        // that into a failed QVERIFY.
        if (!TestPlatform::spinUntil([this] { return !page->isLoading(); }))
            return nullptr;
        // One more round of events runs after loading ends, before the caller inspects the cards.
        QCoreApplication::processEvents();
        return page;
    }
    // Cards are found by object name anywhere under the current page.
    QList<GradientCard*> cards(const char* name) const {
        return page->findChildren<GradientCard*>(QLatin1String(name));
    }
};

// A guide page that never loads its file, so it stays in its loading state.
class NotStarted : public GuidePage {
public:
    NotStarted()
        : GuidePage({u"assets/data/toc.json"_s,
                     u"简要目录"_s,
                     false,
                     false,
                     "notStarted",
                     {u"toc"_s, u"目录"_s, u"朗读目录"_s}}) {}

protected:
    // Adds nothing, so the body holds only what GuidePage itself shows while loading.
    void buildCards(QVBoxLayout*, const GuideFile&) override {}
};

// Returns an empty string when the card has no cardIcon label, so a comparison with a glyph then
// fails.
QString iconOf(GradientCard* card) {
    auto* icon = card->findChild<QLabel*>(u"cardIcon"_s);
    return icon ? icon->text() : QString();
}

} // namespace

class TestGuidePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    // What the file gives whatever its values' types: shown as it is read aloud.
    void fileOfUnexpectedTypes_data() {
        // The rows pin down these rules. Sections keep only object elements whose content is
        // present, not null and not empty; a single space counts as content. Scalars become their
        // text form. A missing or null title takes the default, and a missing or null subtitle
        // stays unset.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle"); // "<none>" for none
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("sections"); // "id|title|content"
        QTest::newRow("as usual") << QByteArray(R"({"title":"T","subtitle":"S","content":"C",
            "sections":[{"id":"a","title":"A","content":"x"},{"title":"B","content":""},{"title":"C"}]})")
                                  << u"T"_s << u"S"_s << u"C"_s << QStringList{u"a|A|x"_s};
        QTest::newRow("no title, null subtitle")
            << QByteArray(R"({"subtitle":null})") << u"默认"_s << u"<none>"_s << QString() << QStringList{};
        QTest::newRow("null title") << QByteArray(R"({"title":null})") << u"默认"_s << u"<none>"_s
                                    << QString() << QStringList{};
        QTest::newRow("values by their text form")
            << QByteArray(R"({"title":24,"subtitle":true,"content":1.5,
                "sections":[{"id":7,"title":false,"content":12},{"content":null},{"content":" "}]})")
            << u"24"_s << u"true"_s << u"1.5"_s << QStringList{u"7|false|12"_s, u"|| "_s};
        QTest::newRow("sections not a list") << QByteArray(R"({"sections":{"content":"x"}})") << u"默认"_s
                                             << u"<none>"_s << QString() << QStringList{};
        QTest::newRow("elements not objects are skipped")
            << QByteArray(R"({"sections":["x",3,null,[],{"content":"y"}]})") << u"默认"_s << u"<none>"_s
            << QString() << QStringList{u"||y"_s};
    }
    void fileOfUnexpectedTypes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, content);
        QFETCH(QStringList, sections);
        const auto map = parseJsonObject(json);
        QVERIFY(map);
        // The second argument is the default title, which rows without a usable title expect back.
        const GuideFile f = GuideFile::read(*map, u"默认"_s);
        QCOMPARE(f.title, title);
        QCOMPARE(f.subtitle.value_or(u"<none>"_s), subtitle);
        QCOMPARE(f.content, content);
        QStringList got;
        // Each kept section is flattened to "id|title|content", so
        // {"id":7,"title":false,"content":12} becomes "7|false|12".
        for (const auto& s : f.sections)
            got << s.id + u'|' + s.title + u'|' + s.content;
        QCOMPARE(got, sections);
    }

    void looksById() {
        // Preface looks are chosen by section id; an unknown id, including the empty one, gets the
        // article icon.
        QCOMPARE(QLatin1String(GuideLooks::preface(u"注意事项"_s).icon), "warning"_L1);
        QCOMPARE(GuideLooks::preface(u"注意事项"_s).lightCard, QRgb(0xFFFFF3E0));
        QCOMPARE(QLatin1String(GuideLooks::preface(u"核心视角概览"_s).icon), "lightbulb"_L1);
        QCOMPARE(QLatin1String(GuideLooks::preface(u"别的"_s).icon), "article"_L1);
        QCOMPARE(QLatin1String(GuideLooks::preface(QString()).icon), "article"_L1);
        // Perspective ids other than judge get the lightbulb, and conclusion ids other than final
        // and blessing fall to Other.
        QCOMPARE(QLatin1String(GuideLooks::perspective(u"judge"_s).icon), "gavel"_L1);
        QCOMPARE(QLatin1String(GuideLooks::perspective(u"p01"_s).icon), "lightbulb"_L1);
        QCOMPARE(GuideLooks::conclusion(u"final"_s), GuideLooks::ConclusionKind::Final);
        QCOMPARE(GuideLooks::conclusion(u"blessing"_s), GuideLooks::ConclusionKind::Blessing);
        QCOMPARE(GuideLooks::conclusion(u"review"_s), GuideLooks::ConclusionKind::Other);
    }

    // Every packaged file opens with its title, its audio slot first and a card per section.
    void packagedPagesOpen_data() {
        QTest::addColumn<int>("kind");
        // Four rows, one per pageKinds entry, each named by the page's default title.
        for (int k = 0; k < 4; ++k)
            QTest::newRow(qPrintable(pageKinds()[k].defaultTitle)) << k;
    }
    void packagedPagesOpen() {
        QFETCH(int, kind);
        const PageKind pk = pageKinds()[kind];
        Shown s;
        GuidePage* page = s.open(pk.make);
        QVERIFY(page);
        QVERIFY(page->file());
        // The expected values come from the same packaged file the page read, so the test follows
        // the course text.
        const auto map = parseJsonObject(*s.files.read(pk.path));
        QVERIFY(map);
        QCOMPARE(page->appBar()->title(), QString::fromStdString((*map)["title"].get<std::string>()));
        QCOMPARE(page->appBar()->subtitle(), QString::fromStdString((*map)["subtitle"].get<std::string>()));
        QVERIFY(page->audioModeBarSlot());
        auto* bar = page->audioModeBarSlot()->findChild<AudioModeBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->key(), pk.audioKey);
        QVERIFY(bar->ttsAvailable());
        QCOMPARE(s.cards("headerCard").size(), 1);
        QCOMPARE(s.cards("introCard").size(), 1);
        size_t withContent = 0;
        // A section counts only if it has a non-empty content string, the rule GuideFile applies,
        // so the number of sectionCard cards must equal this count.
        for (const Json& sec : (*map)["sections"])
            withContent += sec.contains("content") && !sec["content"].get<std::string>().empty();
        QCOMPARE(size_t(s.cards("sectionCard").size()), withContent);
    }

    // The audio mode bar reads the page's file aloud under the page's key.
    void readsItsFileAloud() {
        Shown s;
        // A small preface whose second section has only a title; the spoken text must still
        // include that title.
        s.files.files[u"assets/data/preface.json"_s] =
            R"({"title":"序","content":"甲","sections":[{"title":"一","content":"乙"},{"title":"二"}]})";
        GuidePage* page = s.open([] { return new PrefaceScreen; });
        QVERIFY(page);
        auto* bar = page->findChild<AudioModeBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::auto_);
        // The start button carries the preface's audio label, as listed in pageKinds.
        auto* start = bar->findChild<QPushButton*>(u"autoStartButton"_s);
        QCOMPARE(start->text(), u"朗读前言"_s);
        start->click();
        // Speech has started once the service reports the page's audio key as its owner.
        QVERIFY(TestPlatform::spinUntil(
            [] { return TtsService::instance().status().owner == u"preface#前言"_s; }));
        // Each part is checked with contains, so neither the order nor the separators of the
        // spoken pieces matter.
        const QString spoken = s.p->speech.current()->spoken.join(QString());
        for (const QString& part : {u"序"_s, u"甲"_s, u"一"_s, u"乙"_s, u"二"_s})
            QVERIFY2(spoken.contains(part), qPrintable(spoken));
        // Leaving the page stops its read-aloud.
        s.stack.reset();
        // Destroying the stack destroys the page, after which the service must report no owner.
        QVERIFY(TestPlatform::spinUntil([] { return !TtsService::instance().status().owner; }));
    }

    // The first three read their file anew on each opening; the conclusion through the loader's cache.
    void readEachTimeButTheConclusion() {
        // One Shown serves all four kinds, so read counts add up per path across the loop.
        Shown s;
        for (const PageKind& pk : pageKinds()) {
            QVERIFY(s.open(pk.make));
            QVERIFY(s.open(pk.make));
            // Two openings give two reads, except for the conclusion, which is read once and then
            // served from the loader's cache.
            QCOMPARE(s.files.reads.value(pk.path), pk.path.contains(u"conclusion") ? 1 : 2);
        }
    }

    // Until its file is there a page shows a spinner in the middle of its body.
    void loadingShowsACentredSpinner() {
        // The stack is built by hand because open waits for loading to end, and for NotStarted it
        // never does.
        Shown s;
        s.stack = std::make_unique<NavigationStack>();
        s.stack->resize(420, 860);
        s.stack->push(new QWidget);
        s.stack->show();
        auto* page = new NotStarted;
        s.stack->push(page);
        settleEvents();
        QVERIFY(page->isLoading());
        auto* ring = page->body()->findChild<ProgressRing*>();
        QVERIFY(ring && ring->isVisible());
        // The ring must be at least 32 px square, and its centre must lie within 2 px of the
        // body's centre on both axes.
        QVERIFY(ring->width() >= 32 && ring->height() >= 32);
        const QPoint centre = ring->mapTo(page->body(), ring->rect().center());
        QVERIFY2(std::abs(centre.x() - page->body()->width() / 2) <= 2 &&
                     std::abs(centre.y() - page->body()->height() / 2) <= 2,
                 qPrintable(u"%1,%2 in %3x%4"_s.arg(centre.x())
                                .arg(centre.y())
                                .arg(page->body()->width())
                                .arg(page->body()->height())));
        // No QProgressBar stands in for the ring.
        QVERIFY(page->findChildren<QProgressBar*>().isEmpty());
    }

    // The preface and the conclusion read in the reader's font and size, their app bar included; the
    // table of contents and the perspectives keep the app's.
    void theAppBarFollowsTheReaderOnReadingPages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("follows");
        // Rows 1 and 2, the preface and the conclusion, follow the reader; the table of contents
        // and the perspectives do not.
        for (int k = 0; k < 4; ++k)
            QTest::newRow(qPrintable(pageKinds()[k].defaultTitle)) << k << (k == 1 || k == 2);
    }
    void theAppBarFollowsTheReaderOnReadingPages() {
        QFETCH(int, kind);
        QFETCH(bool, follows);
        Shown s;
        GuidePage* page = s.open(pageKinds()[kind].make);
        QVERIFY(page);
        QLabel* title = page->appBar()->titleLabel();
        QLabel* subtitle = page->appBar()->subtitleLabel();
        // Sizes and family are recorded before the reader settings change, as the baseline.
        const int titlePx = QFontInfo(title->font()).pixelSize();
        const int subtitlePx = QFontInfo(subtitle->font()).pixelSize();
        const QString family = title->font().family();
        // The app bar lies inside a ReaderSurface exactly on the pages that follow the reader.
        QCOMPARE(ReaderSurface::of(page->appBar()) != nullptr, follows);

        runTask(ReaderSettings::instance().setScaleIndex(4)); // 1.45
        runTask(ReaderSettings::instance().setFont(u"kai"_s));
        settleEvents();
        // Once the kai font is chosen, effectiveFontFamily must return a family.
        const std::optional<QString> kai = ReaderSettings::effectiveFontFamily();
        QVERIFY(kai);
        // Pages that don't follow keep their title size and family unchanged.
        if (!follows) {
            QCOMPARE(QFontInfo(title->font()).pixelSize(), titlePx);
            QCOMPARE(title->font().family(), family);
            return;
        }
        // Sizes scale with rounding: a 17 px subtitle becomes qRound(24.65) = 25.
        QCOMPARE(QFontInfo(title->font()).pixelSize(), qRound(titlePx * 1.45));
        QCOMPARE(QFontInfo(subtitle->font()).pixelSize(), qRound(subtitlePx * 1.45));
        QCOMPARE(title->font().families().value(0), *kai);
        QVERIFY(title->font().bold());
        // The bar grows to hold both lines, and the title is cut to the new width.
        QVERIFY2(page->appBar()->height() >= title->sizeHint().height() + subtitle->sizeHint().height(),
                 qPrintable(QString::number(page->appBar()->height())));
        QCOMPARE(title->text(), page->appBar()->title());
        // Index 1 must bring the title back to its first size, so it is the scale the page opened
        // with.
        runTask(ReaderSettings::instance().setScaleIndex(1));
        settleEvents();
        QCOMPARE(QFontInfo(title->font()).pixelSize(), titlePx);
    }

    void missingOrBrokenFile_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text"); // empty: missing
        // Three rows per kind, twelve in all: a missing file, valid JSON that is not an object,
        // and JSON cut off midway.
        for (int k = 0; k < 4; ++k) {
            QTest::newRow(qPrintable(pageKinds()[k].defaultTitle + u" missing"_s)) << k << QByteArray();
            QTest::newRow(qPrintable(pageKinds()[k].defaultTitle + u" an array"_s)) << k << QByteArray("[1]");
            QTest::newRow(qPrintable(pageKinds()[k].defaultTitle + u" not JSON"_s))
                << k << QByteArray("{\"title\":");
        }
    }
    void missingOrBrokenFile() {
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        const PageKind pk = pageKinds()[kind];
        Shown s;
        // An empty text marks the file as missing; any other text replaces the packaged file.
        if (text.isEmpty())
            s.files.missing.insert(pk.path);
        else
            s.files.files.insert(pk.path, text);
        GuidePage* page = s.open(pk.make);
        QVERIFY(page);
        // In every case the bar falls back to the default title and shows no subtitle.
        QCOMPARE(page->appBar()->title(), pk.defaultTitle);
        QVERIFY(page->appBar()->subtitle().isEmpty());
        auto* failure = page->findChild<QLabel*>(u"guideLoadError"_s);
        // Every page except the conclusion shows the guideLoadError label and holds no file.
        if (!pk.path.contains(u"conclusion")) {
            QVERIFY(failure);
            QCOMPARE(failure->text(), u"内容加载失败"_s);
            QVERIFY(!page->file());
            return;
        }
        // The conclusion keeps its fixed cards: header, invitation and the five map rows in order.
        QVERIFY(!failure);
        QCOMPARE(s.cards("headerCard").size(), 1);
        QCOMPARE(s.cards("introCard").size(), 0);
        QCOMPARE(s.cards("sectionCard").size(), 0);
        QCOMPARE(s.cards("invitationCard").size(), 1);
        QStringList names;
        // The row names are compared in order, so the order findChildren returns is part of what
        // is checked.
        for (auto* row : page->findChildren<QWidget*>(u"mapRow"_s))
            names << row->findChild<QLabel*>(u"mapName"_s)->text();
        QCOMPARE(names, (QStringList{u"从根源出发"_s, u"次序与节奏"_s, u"持家与守护"_s, u"同行与盐光"_s,
                                     u"足迹与传承"_s}));
    }

    void sectionCardsAndTheirLooks() {
        Shown s;
        // The preface's third section has empty content and gets no card, which leaves two.
        s.files.files.insert(u"assets/data/preface.json"_s, R"({"title":"前言","content":"<b>为什么</b>",
            "sections":[{"id":"注意事项","title":"小心","content":"a"},{"id":"别的","title":"其他","content":"b"},
                        {"id":"手册结构","title":"只有标题","content":""}]})");
        s.files.files.insert(u"assets/data/perspective.json"_s,
                             R"({"sections":[{"id":"judge","title":"审判","content":"j"},
            {"id":"p2","title":"看见","content":"k"}]})");
        GuidePage* preface = s.open([] { return new PrefaceScreen; });
        QVERIFY(preface);
        QList<GradientCard*> cards = s.cards("sectionCard");
        QCOMPARE(cards.size(), 2);
        // The warning icon comes from the 注意事项 id; 别的 is not a known id and gets the article icon.
        QCOMPARE(iconOf(cards[0]), Icons::glyph(u"warning"));
        QCOMPARE(iconOf(cards[1]), Icons::glyph(u"article"));
        // A one-line title without a subtitle; tags in course text stay text (the card paints it as such).
        QVERIFY(preface->appBar()->subtitle().isEmpty());
        auto* intro = s.cards("introCard").value(0)->findChild<LineHeightLabel*>(u"cardText"_s);
        QCOMPARE(intro->text(), u"<b>为什么</b>"_s);

        // Opening the perspectives replaces the stack and destroys the preface, so the cards are
        // fetched again from the new page.
        GuidePage* persp = s.open([] { return new PerspectiveScreen; });
        QVERIFY(persp);
        cards = s.cards("sectionCard");
        QCOMPARE(cards.size(), 2);
        QCOMPARE(iconOf(cards[0]), Icons::glyph(u"gavel"));
        // The judge card's heading is drawn in a colour that comes from its look.
        QCOMPARE(cards[0]->findChild<QLabel*>(u"cardHeading"_s)->palette().color(QPalette::WindowText),
                 QColor::fromRgba(0xFFE65100));
        QCOMPARE(iconOf(cards[1]), Icons::glyph(u"lightbulb"));
    }

    // With the night skin the preface and the conclusion go dark; the table of contents stays light.
    void nightSkinDarkensOnlyTheReadingPages() {
        Shown s;
        // The setting under test is the dark app look together with the night reader skin.
        auto look = useAppLook(true);
        runTask(ReaderSettings::instance().setSkin(ReaderSkin::night()));
        const QColor night = ReaderSkin::night().card;
        GuidePage* preface = s.open([] { return new PrefaceScreen; });
        QVERIFY(preface);
        QCOMPARE(preface->_skin().id, ReaderSkin::night().id);
        // The intro card starts from exactly the night skin's card colour; the section cards only
        // need to be dark, with lightness under 100.
        QCOMPARE(s.cards("introCard").value(0)->fromColor(), night);
        for (GradientCard* c : s.cards("sectionCard"))
            QVERIFY(c->fromColor().lightness() < 100);
        GuidePage* conclusion = s.open([] { return new ConclusionScreen; });
        QVERIFY(conclusion);
        QVERIFY(s.cards("mapCard").value(0)->fromColor().lightness() < 100);
        GuidePage* toc = s.open([] { return new TocScreen; });
        QVERIFY(toc);
        // Under the night skin, the table of contents keeps white section cards and its light
        // window colour.
        for (GradientCard* c : s.cards("sectionCard"))
            QCOMPARE(c->fromColor(), QColor(Qt::white));
        QCOMPARE(toc->palette().color(QPalette::Window), QColor::fromRgba(0xFFFDF8F3));
    }
};

QTEST_MAIN(TestGuidePages)
#include "tst_guide_pages.moc"
