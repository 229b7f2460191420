#pragma once

#include "services/reader_skin.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lumavo {

// What opens inside a block card (and the stopover's card). Made on the card's first opening and kept
// from then on; a skin change restyles its parts in place, so nothing typed into its tiles is lost.
class SectionCardBody : public QWidget {
    Q_OBJECT
public:
    explicit SectionCardBody(const ReaderSkin& skin, QWidget* parent = nullptr)
        : QWidget(parent), m_skin(skin) {}

    const ReaderSkin& skin() const { return m_skin; }
    void setSkin(const ReaderSkin& skin) {
        if (skin == m_skin)
            return;
        m_skin = skin;
        for (const auto& apply : std::as_const(m_followers))
            apply(skin);
    }

protected:
    // `apply(w, skin)` runs with every later skin while `w` exists.
    template <typename W, typename F> W* follow(W* w, F apply) {
        QPointer<W> guard(w);
        m_followers.append([guard, apply](const ReaderSkin& skin) {
            if (guard)
                apply(guard.data(), skin);
        });
        return w;
    }

private:
    ReaderSkin m_skin;
    QList<std::function<void(const ReaderSkin&)>> m_followers;
};

} // namespace lumavo
