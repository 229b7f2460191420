/*
 * Hides the system clipboard's text behind an interface; callers take a Clipboard, and
 * SystemClipboard is the real one.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lumavo {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

class SystemClipboard : public Clipboard {
public:
    QString text() const override;
    void setText(const QString& text) override;
};

} // namespace lumavo
