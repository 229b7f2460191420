// Opening the preferences file with 5,000 keys: the integrity check it passes first, and the whole open
// (check, schema, load, WAL switch); and a set of a 5 MB value (a read map of 150,000 keys), each one a
// little longer than the last, as a read mark writes it.
#include "bench_util.h"

#include "platform/sqlite_preferences_store.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace lumavo;

namespace {
constexpr int kKeys = 5000;
constexpr int kRuns = 21;

double checkMs(const QString& path, const char* pragma) {
    return bench::medianMs(kRuns, [&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
            QSqlQuery q(db);
            q.exec(QLatin1String(pragma));
            q.next();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    });
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
    {
        SqlitePreferencesStore s(path);
        // About the size of a long-used file: answers and notes of a few hundred characters.
        const QString value = QString(120, QChar(0x884C));
        for (int i = 0; i < kKeys; ++i)
            s.setString(QStringLiteral("reflection_%1_%2_q").arg(i / 50).arg(i), value);
    }
    bench::report("preferences quick_check 5000 keys", checkMs(path, "PRAGMA quick_check"), "ms");
    bench::report("preferences integrity_check 5000 keys", checkMs(path, "PRAGMA integrity_check"), "ms");
    bench::report("preferences open 5000 keys",
                  bench::medianMs(kRuns, [&] { SqlitePreferencesStore s(path); }), "ms");
    {
        SqlitePreferencesStore s(path);
        QString big;
        for (int i = 0; i < 150000; ++i)
            big += QStringLiteral("\"stage_%1.%2.%3\":%4,")
                       .arg(i % 24 + 1)
                       .arg(i)
                       .arg(i % 17)
                       .arg(1772355600000 + i);
        s.setString(QStringLiteral("read_map"), big);
        bench::report("preferences 5 MB value set",
                      bench::medianMs(kRuns,
                                      [&] {
                                          big += QStringLiteral("\"stage_02.2.1\":1772355600000,");
                                          s.setString(QStringLiteral("read_map"), big);
                                      }),
                      "ms");
    }
    return 0;
}
