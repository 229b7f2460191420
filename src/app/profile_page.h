#pragma once

#include "core/async.h"
#include "ui/page.h"

#include <qcoro/qcorotask.h>

class QLabel;

namespace lumavo {

class AvatarCircle;
class ListTile;

// The third tab, "我的": the avatar the user picks, the counts of notes and prayers written, the way to
// the record hub, and the settings in the app bar. Reloads on every bump of profileRefresh().
class ProfilePage : public Page {
    Q_OBJECT
public:
    explicit ProfilePage(QWidget* parent = nullptr);
    ~ProfilePage() override;

    bool loading() const { return m_loading; }
    qint64 avatarIndex() const { return m_avatarIndex; }
    int noteCount() const { return m_noteCount; }
    int prayerCount() const { return m_prayerCount; }
    AvatarCircle* avatar() const { return m_avatar; }

    QCoro::Task<void> _loadProfile();
    QCoro::Task<void> _pickAvatar();

private:
    void showValues();
    void open(QWidget* page);

    bool m_loading = true;
    qint64 m_avatarIndex = 0;
    int m_noteCount = 0;
    int m_prayerCount = 0;
    AvatarCircle* m_avatar;
    QLabel* m_notes;
    QLabel* m_prayers;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
