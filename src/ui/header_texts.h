#pragma once

class QLabel;
class QVBoxLayout;

namespace lumavo {

// The title over its subtitle in a tappable header: plain text that wraps, 2 px apart.
QVBoxLayout* makeHeaderTexts(QLabel* title, QLabel* subtitle);

} // namespace lumavo
