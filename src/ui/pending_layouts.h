#pragma once

class QWidget;

namespace lumavo {

// Runs every layout still pending from `w` up to its window, now: a change at one level reaches the level
// above as a new request, so one pass per level. Afterwards `w` and what is around it stand where they will
// be painted.
void settlePendingLayouts(const QWidget* w);

} // namespace lumavo
