/*
 * Builds the avatar sheet: a heading, a one-line note and a grid of AvatarCircle presets, with a
 * ring on the one whose index equals the current index. Each circle's tap closes the enclosing
 * BottomSheet with that circle's index, and pick returns whatever BottomSheet::show completes
 * with. preset finds circles by the object name "avatarPreset<i>" given here, so the two names
 * must stay in step.
 */
#include "widgets/avatar_picker_sheet.h"

#include "core/avatar_presets.h"
#include "ui/bottom_sheet.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "widgets/avatar_circle.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

AvatarPickerSheet::AvatarPickerSheet(qint64 currentIndex, QWidget* parent)
    : QWidget(parent), m_currentIndex(currentIndex) {
    setObjectName(QStringLiteral("avatarPicker"));
    const Theme& t = ThemeController::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 24);
    layout->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("选择头像"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextLook::sized(17, true).font(heading->font()));
    TextLook::setColor(heading, t.textColor(TextRole::TitleMedium));
    layout->addWidget(heading);
    auto* line = new QLabel(QStringLiteral("点选一个代表你的形象，只保存在本机"));
    line->setTextFormat(Qt::PlainText);
    line->setFont(TextLook::sized(13).font(line->font()));
    TextLook::setColor(line, t.textColor(TextRole::BodySmall));
    layout->addWidget(line);
    layout->addSpacing(8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    // Index i goes to row i / 5, column i % 5; index 7, for example, lands in row 1, column 2.
    for (int i = 0; i < AvatarPresets::kCount; ++i) {
        auto* circle = new AvatarCircle(i, 26);
        circle->setObjectName(QStringLiteral("avatarPreset%1").arg(i));
        // A current index outside the presets rings no circle.
        circle->setRing(i == currentIndex);
        // i is captured by value, so each circle closes the sheet with its own index.
        connect(circle, &AvatarCircle::clicked, this, [this, i] { BottomSheet::close(this, i); });
        grid->addWidget(circle, i / 5, i % 5, Qt::AlignCenter);
    }
    layout->addLayout(grid);
}

AvatarCircle* AvatarPickerSheet::preset(int index) const {
    return findChild<AvatarCircle*>(QStringLiteral("avatarPreset%1").arg(index));
}

QCoro::Task<int> AvatarPickerSheet::pick(QWidget* anyWidgetInWindow, qint64 currentIndex) {
    BottomSheetOptions options;
    options.topRadius = 20;
    // The sheet is made here and handed to BottomSheet::show, whose result is returned unchanged.
    co_return co_await BottomSheet::show(anyWidgetInWindow, new AvatarPickerSheet(currentIndex), options);
}

} // namespace lumavo
