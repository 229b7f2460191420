#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace lumavo::test {

// Types `text` into `w` key by key, as a keyboard would: any character (QTest::keyClicks takes Latin-1
// only), "\n" as the Return key, a surrogate pair as one key.
inline void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, n);
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, key, Qt::NoModifier);
        i += n - 1;
    }
}

} // namespace lumavo::test
