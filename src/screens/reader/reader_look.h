#pragma once

#include "services/reader_skin.h"
#include "ui/theme.h"

#include <QColor>
#include <QString>
#include <optional>

namespace lumavo {

// Colours and text styles of the section reader's own widgets.
class ReaderLook {
public:
    ReaderLook() = delete;

    // A text style of the page: size, weight, and optionally colour and line height.
    static TextStyle style(qreal px, QFont::Weight weight = QFont::Normal, std::optional<QColor> color = {},
                           std::optional<qreal> lineHeight = {});

    // The skin the reading pages paint with under the app's current theme.
    static ReaderSkin effectiveSkin();
};

} // namespace lumavo
