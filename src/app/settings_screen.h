#pragma once

#include "core/async.h"
#include "ui/page.h"

#include <qcoro/qcorotask.h>

class QPushButton;

namespace lumavo {

class ListTile;
class ToggleSwitch;

// "设置": dark mode (with the reader's skin), how and when to look for updates, a check by hand, the pages
// on privacy, contact, account deletion and the personal records, and log-out.
class SettingsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The label of a frequency in the "自动更新" row; "每日检查" for a value it does not know.
    static QString frequencyTileLabel(const QString& frequency);
    static QString updateSubtitle(const QString& frequency, bool onlyWifi);

    bool darkMode() const { return m_darkMode; }
    ToggleSwitch* darkSwitch() const { return m_darkSwitch; }
    ListTile* tile(const QString& objectName) const;
    QPushButton* logoutButton() const { return m_logout; }

    QCoro::Task<void> _loadDarkMode();
    QCoro::Task<void> _loadUpdateSettings();
    QCoro::Task<void> _toggleDarkMode(bool value);
    QCoro::Task<void> _showUpdateSettings();
    QCoro::Task<void> _manualCheckUpdate();
    QCoro::Task<void> _openUpdateUrl(std::optional<QString> url);
    QCoro::Task<void> _logout();

private:
    void showUpdateValues();
    void open(QWidget* page);

    bool m_darkMode = false;
    quint64 m_darkToggles = 0;
    QString m_frequency = QStringLiteral("daily");
    bool m_onlyWifi = true;
    ToggleSwitch* m_darkSwitch;
    ListTile* m_updateTile = nullptr;
    QPushButton* m_logout;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
