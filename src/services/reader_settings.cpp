/*
 * Keeps the one ReaderSettings object in the platform's per-context state through Holder. load
 * reads the three stored choices, and each falls back on its own: an unknown skin id to paper, an
 * unknown font id to system, and a scale not exactly in `scales` to scales[1]. It then lines the
 * skin up with the theme. Each setter checks its value against the catalogue or the range, updates
 * the member, emits changed and then writes, so listeners always see the new value first.
 */
#include "services/reader_settings.h"

#include "platform/platform.h"
#include "platform/preferences_store.h"

#include <algorithm>

namespace lumavo {

// Platform::state<T>() builds with `new T()`; the holder reaches the private constructor.
struct ReaderSettings::Holder {
    // The wrapper lets Platform::state construct it with `new`, since ReaderSettings' own
    // constructor is private.
    ReaderSettings settings;
};

ReaderSettings& ReaderSettings::instance() {
    return Platform::state<Holder>().settings;
}

QCoro::Task<void> ReaderSettings::load(bool isDark) {
    auto& prefs = Platform::prefs();
    const auto storedSkin = prefs.getString(skinKey);
    const auto storedFont = prefs.getString(fontKey);
    const auto storedScale = prefs.getDouble(scaleKey);

    ReaderSkin skin = ReaderSkin::paper();
    if (storedSkin)
        skin = ReaderSkin::byId(*storedSkin).value_or(ReaderSkin::paper());
    QString fontId = ReaderFont::system().id;
    if (storedFont && ReaderFont::byId(*storedFont))
        fontId = *storedFont;
    double scale = scales[defaultScaleIndex];
    // The match is exact: a stored 1.2 is not listed, so the scale stays 1.0.
    if (storedScale && std::find(scales.begin(), scales.end(), *storedScale) != scales.end())
        scale = *storedScale;

    std::optional<QString> alignedSkin;
    // For example, a stored "green" under a dark theme becomes night, and a stored "night" under a
    // light theme becomes paper. A skin that already matches leaves alignedSkin empty, so nothing
    // is written.
    if (isDark && !skin.dark)
        alignedSkin = ReaderSkin::night().id;
    else if (!isDark && skin.dark)
        alignedSkin = ReaderSkin::paper().id;
    if (alignedSkin)
        skin = *ReaderSkin::byId(*alignedSkin);

    m_skin = skin;
    m_fontId = fontId;
    m_scale = scale;
    // Listeners hear of the loaded values even when storing the aligned skin fails below.
    emit changed();
    // Only the aligned skin is written back; fallbacks for font and scale stay in memory and are
    // not stored.
    if (alignedSkin)
        prefs.setString(skinKey, *alignedSkin);
    co_return;
}

QCoro::Task<void> ReaderSettings::setSkin(ReaderSkin skin) {
    // Looking the skin up by id means the stored member is always the catalogue's copy, whatever
    // colours the argument carries.
    const auto known = ReaderSkin::byId(skin.id);
    if (!known || known->id == m_skin.id)
        co_return;
    m_skin = *known;
    emit changed();
    Platform::prefs().setString(skinKey, m_skin.id);
}

QCoro::Task<void> ReaderSettings::setFont(QString id) {
    if (!ReaderFont::byId(id) || id == m_fontId)
        co_return;
    m_fontId = id;
    emit changed();
    Platform::prefs().setString(fontKey, m_fontId);
}

QCoro::Task<void> ReaderSettings::setScaleIndex(int index) {
    // An index outside 0..4 is ignored, as is one whose scale is already in effect.
    if (index < 0 || index >= static_cast<int>(scales.size()) || scales[index] == m_scale)
        co_return;
    m_scale = scales[index];
    emit changed();
    Platform::prefs().setDouble(scaleKey, m_scale);
}

ReaderFont ReaderSettings::font() const {
    return ReaderFont::byId(m_fontId).value_or(ReaderFont::system());
}

std::optional<QString> ReaderSettings::fontFamily() const {
    const ReaderFont f = font();
    if (f.id == ReaderFont::system().id)
        return std::nullopt;
    return f.family;
}

int ReaderSettings::scaleIndex() const {
    const auto it = std::find(scales.begin(), scales.end(), m_scale);
    // A scale not found by exact comparison reports index 1.
    return it == scales.end() ? defaultScaleIndex : static_cast<int>(it - scales.begin());
}

// Reads the current instance without storing anything, so the stored skin is kept for a later
// theme switch.
ReaderSkin ReaderSettings::effectiveSkin(bool themeIsDark) {
    const ReaderSkin& current = instance().skin();
    if (themeIsDark)
        return current.dark ? current : ReaderSkin::night();
    return current.dark ? ReaderSkin::paper() : current;
}

std::optional<QString> ReaderSettings::effectiveFontFamily() {
    return instance().fontFamily();
}

} // namespace lumavo
