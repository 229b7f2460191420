/*
 * Builds a read-only list of one insight's stored versions. It reads them once from RecordHubStore
 * in the constructor and hands RecordListView a single group of rows: a head row, one row per
 * version and an end row. The button below the list pushes the hub page made by m_insightHub, or
 * an InsightHubScreen when none was given. Later changes to the store are not reflected until the
 * screen is rebuilt.
 */
#include "app/insight_versions_screen.h"

#include "core/version_time.h"
#include "screens/insight_hub_screen.h"
#include "services/record_hub_store.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/color_math.h"
#include "ui/navigation_stack.h"
#include "widgets/record_list_view.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lumavo {

InsightVersionsScreen::InsightVersionsScreen(const QString& key, const QString& title, const QString& source,
                                             PageMaker insightHub, QWidget* parent)
    : Page(title, parent), m_insightHub(std::move(insightHub)) {
    setObjectName(QStringLiteral("insightVersions"));
    appBar()->setSubtitle(source);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 12);
    m_list = new RecordListView;
    layout->addWidget(m_list, 1);
    m_hubButton = makeButton(QStringLiteral("到「我的心得」管理这些版本"), ButtonRole::Text);
    m_hubButton->setObjectName(QStringLiteral("insightHubLink"));
    layout->addWidget(m_hubButton, 0, Qt::AlignHCenter);
    connect(m_hubButton, &QPushButton::clicked, this, [this] {
        // Without a navigation stack the press is ignored. The maker is called at press time, so
        // each press builds a new page.
        if (NavigationStack* s = stack())
            s->push(m_insightHub ? m_insightHub() : new InsightHubScreen);
    });

    const QColor green(0xFF7AAD6A);
    const auto versions = RecordHubStore::versions(key);
    QList<RecordRow> rows;
    RecordRow head;
    head.kind = RecordRow::Kind::GroupHead;
    head.title = source + QStringLiteral(" · ") + title;
    head.titlePx = 15;
    head.accentTitle = false;
    // The count covers every stored version; zero versions still produce a head and an end row
    // with "0" in the meta text.
    head.meta = QString::number(versions.size()) + QStringLiteral(" 版");
    head.accent = green;
    head.border = color::withAlpha(green, 0.25);
    head.group = 0;
    rows.append(head);
    // The loop walks the store's list in reverse, so the last stored version is listed first.
    for (auto v = versions.crbegin(); v != versions.crend(); ++v) {
        RecordRow vr;
        vr.kind = RecordRow::Kind::Version;
        vr.subtitle = VersionTime::shown(v->createdAt);
        vr.title = v->text;
        vr.titlePx = 13.5;
        vr.lineHeight = 1.7;
        // Version and end rows reuse the head's border and group 0, so the list draws the three
        // kinds of row as one bordered group.
        vr.border = head.border;
        vr.group = 0;
        rows.append(vr);
    }
    RecordRow end;
    end.kind = RecordRow::Kind::GroupEnd;
    end.border = head.border;
    end.group = 0;
    rows.append(end);
    m_list->setRows(std::move(rows));
}

} // namespace lumavo
