/*
 * Turns the speech engine's loose language, gender and rate data into the keys and words the app
 * shows and sorts by. langKeyOf and pickChinese both skip Cantonese and Hakka. genderOfVoice
 * trusts the engine's own gender before it guesses from the name, and genderRank orders voices
 * female, male, then unknown.
 */
#include "core/tts_voice.h"

#include "core/text_util.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumavo {

QString TtsVoice::label() const {
    if (gender == u"female")
        return u"女声 · "_s + name;
    if (gender == u"male")
        return u"男声 · "_s + name;
    // Any other gender text, empty included, leaves the bare name.
    return name;
}

namespace tts {

namespace {

// Cantonese and Hakka voices cannot read Mandarin text, whatever their name says.
bool otherChinese(const QString& lower) {
    return lower.contains(u"cantonese") || lower.contains(u"hakka");
}

bool containsAny(const QString& s, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (s.contains(QString::fromUtf16(w)))
            return true;
    return false;
}

// "man" and "male" as whole words: "Mandarin" names no gender.
bool hasMaleWord(const QString& lower) {
    static const QRegularExpression re(u"(?<![a-z])(?:male|man)(?![a-z])"_s);
    return re.match(lower).hasMatch();
}

} // namespace

QString langKeyOf(const QString& text) {
    const QString t = text::trimmed(text).toLower();
    // The "\b" after the prefix lets "zh-cn" count but not a word such as "zhou".
    static const QRegularExpression zh(u"^(?:zh|cmn)\\b"_s);
    if ((zh.match(t).hasMatch() || t.contains(u"chinese")) && !otherChinese(t))
        return u"zh"_s;
    if (t.startsWith(u"el") || t.startsWith(u"gre") || t.contains(u"greek"))
        return u"el"_s;
    if (t.startsWith(u"he") || t.startsWith(u"iw") || t.contains(u"hebrew"))
        return u"he"_s;
    if (t.startsWith(u"la") || t.contains(u"latin"))
        return u"la"_s;
    if (t.startsWith(u"en") || t.contains(u"english"))
        return u"en"_s;
    return {};
}

QString genderOfVoice(const QString& engineGender, const QString& name) {
    const QString g = engineGender.toLower();
    if (g == u"male" || g == u"female")
        return g;
    const QString n = name.toLower();
    // Female hints are tried first, so a name with hints of both kinds counts as female.
    if (containsAny(n, {u"female", u"woman", u"girl", u"#f", u"-f-", u"f_", u"fff", u"女声", u"婷婷", u"美玲",
                        u"晓晓"}))
        return u"female"_s;
    if (hasMaleWord(n) ||
        containsAny(n, {u"boy", u"#m", u"-m-", u"m_", u"hhh", u"男声", u"云飞", u"康明", u"小军"}))
        return u"male"_s;
    // "htm" and "htz" are the weakest hints and are tried only when no word above matched.
    if (n.contains(u"htm"))
        return u"female"_s;
    if (n.contains(u"htz"))
        return u"male"_s;
    return {};
}

std::optional<QString> pickChinese(const QStringList& languages) {
    // An empty list means the engine named no languages, and "zh-CN" is asked for anyway; a
    // non-empty list without Mandarin gives none.
    if (languages.isEmpty())
        return u"zh-CN"_s;
    for (const QString& l : languages) {
        const QString t = l.toLower();
        if (otherChinese(t))
            continue;
        // The first matching entry is returned as the engine wrote it, not lowercased.
        if (t.startsWith(u"zh") || t.startsWith(u"cmn") || t.contains(u"chinese") || t.contains(u"mandarin"))
            return l;
    }
    return std::nullopt;
}

int genderRank(const QString& gender) {
    if (gender == u"female")
        return 0;
    if (gender == u"male")
        return 1;
    return 2;
}

QString rateLabel(double rate) {
    // The tolerance keeps rates at a boundary on the slower word despite rounding: 0.32 gives 很慢,
    // 0.40 gives 慢, 0.50 gives 正常 and 0.58 gives 快.
    constexpr double e = 1e-9;
    if (rate <= 0.32 + e)
        return u"很慢"_s;
    if (rate <= 0.40 + e)
        return u"慢"_s;
    if (rate < 0.50 - e)
        return u"稍慢"_s;
    if (rate < 0.58 - e)
        return u"正常"_s;
    return u"快"_s;
}

} // namespace tts

} // namespace lumavo
