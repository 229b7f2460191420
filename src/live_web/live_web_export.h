#pragma once

#include <QtGlobal>

// The web part is a shared library of its own: what it exports (its entry, and the classes its tests reach)
// is marked.
#if defined(LUMAVO_LIVE_WEB_BUILD)
#define LUMAVO_LIVE_WEB Q_DECL_EXPORT
#else
#define LUMAVO_LIVE_WEB Q_DECL_IMPORT
#endif
