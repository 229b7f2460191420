#pragma once

#include <QPointer>
#include <QWidget>

namespace lumavo {

// The one top-level window. It is shown as soon as the data file is open, with what stands still of the
// welcome screen's first frame: the backdrop and both bars with their texts first, their logo and icons
// (the icon font and the logo's image) a turn of the event loop later. It takes the root once start-up has
// read what the root starts with, so neither the window nor those texts wait for the keyring.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);

    // Puts `root` into the window, filling it; the window owns it from then on.
    void setRoot(QWidget* root);
    QWidget* root() const { return m_root; }

signals:
    // The still frame reached the screen for the first time, with its texts.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void showPictures();

    QPointer<QWidget> m_root;
    bool m_painted = false;
    bool m_pictures = false; // the still frame's logo and icons, after its texts
};

} // namespace lumavo
