/*
 * Rewrites one line so that a Chinese voice reads it as meant. applySpokenForms runs three passes
 * in order. expandVerseRefs turns scripture references such as "约3:16-18" into "约3章16节至18节", and
 * then bare "chapter:verse" pairs after a book name or an opening parenthesis. fixPolyphones
 * applies polyphoneTable row by row, and fixReadAloud spells years digit by digit and tidies
 * arrows, symbols and doubled punctuation. Every pattern is a function-local static compiled on
 * first use through regex, so U+0085 counts as white space.
 */
#include "core/spoken_forms.h"

#include "core/ecma_regex.h"
#include "core/speech_regex.h"
#include "core/text_util.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumavo::speech {

namespace {

// A Han character just before a one-character book, or before 提前 or 提后, must be one of these for
// the name to count. "参约3:16" is read as a reference, while "大约3:16" is left as written.
const QString kBoundaryChars = u"参读引看默翻据想在到如"_s;

// Book names that read as ordinary words ("请提前到场") and so need the same boundary as one character.
bool needsBoundary(const QString& book) {
    return book.size() == 1 || book == u"提前" || book == u"提后";
}

// "10:05" is a clock time: no verse number begins with 0.
bool leadingZero(QStringView number) {
    return number.size() > 0 && number[0] == u'0';
}

// The reference pattern is the book, chapter and verse of verseHeadRe followed by any number of
// verseTailItemRe: "(《?(?:books)》?)[\s,，、|｜]*(\d{1,3})\s*[:：]\s*(\d{1,3})((?:tail item)*)". The tail is
// taken one item at a time: as one pattern its repetition grows PCRE2's stack with every item, and a line
// with thousands of "、7" runs it out.
const QRegularExpression& verseHeadRe() {
    // Group 1 is the book with its optional 《》, group 2 the chapter and group 3 the verse. Spaces,
    // commas, "、" and bars may stand between book and chapter, as in "《约翰福音》 3:16".
    static const QRegularExpression re = regex(u"(《?(?:"_s + bookNames().join(u'|') +
                                               u")》?)[\\s,，、|｜]*(\\d{1,3})\\s*[:：]\\s*(\\d{1,3})"_s);
    return re;
}

const QRegularExpression& verseTailItemRe() {
    // One tail item is a range or list mark followed by a verse or a chapter:verse, like each of
    // "-18", "、20" and "至4:2" in "约3:16-18、20至4:2".
    static const QRegularExpression re = regex(u"\\s*[-–—~至,，、]\\s*(?:\\d{1,3}\\s*[:：]\\s*)?\\d{1,3}");
    return re;
}

// Only names of two or more characters are used, so a lone "约" in ordinary text does not count as
// naming a book for expandBareRefs.
const QRegularExpression& bookAnywhereRe() {
    static const QRegularExpression re = [] {
        QStringList longer;
        for (const QString& b : bookNames())
            if (b.size() > 1)
                longer << b;
        return regex(longer.join(u'|'));
    }();
    return re;
}

const QRegularExpression& bareVerseRe() {
    static const QRegularExpression re = regex(u"(\\d{1,3})\\s*[:：]\\s*(\\d{1,3})");
    return re;
}

const QRegularExpression& tailItemRe() {
    // Walks a tail token by token: group 1 is a separator and group 2 a number or chapter:verse.
    // expandVerseTail skips the separators and finds each number's separator in the text itself.
    static const QRegularExpression re = regex(u"([-–—~至,，、])|(\\d{1,3}(?:\\s*[:：]\\s*\\d{1,3})?)");
    return re;
}

const QRegularExpression& spaceRe() {
    static const QRegularExpression re = regex(u"\\s");
    return re;
}

// '.' is included so that a pair touching a decimal or a third number, as in "1:2:3" or "1.5:2",
// is not read as a reference.
bool isDigitOrColon(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u':' || c == u'：';
}

// "2024" becomes "二零二四": each ASCII digit turns into its word, and any other character is kept.
QString digitsRead(const QString& s) {
    static const QString kWords = u"零一二三四五六七八九"_s;
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        out += (c >= u'0' && c <= u'9') ? kWords[c.unicode() - u'0'] : c;
    return out;
}

} // namespace

const QStringList& bookNames() {
    static const QStringList names = {
        u"创世记"_s,
        u"出埃及记"_s,
        u"利未记"_s,
        u"民数记"_s,
        u"申命记"_s,
        u"约书亚记"_s,
        u"士师记"_s,
        u"路得记"_s,
        u"撒母耳记上"_s,
        u"撒母耳记下"_s,
        u"列王纪上"_s,
        u"列王纪下"_s,
        u"历代志上"_s,
        u"历代志下"_s,
        u"以斯拉记"_s,
        u"尼希米记"_s,
        u"以斯帖记"_s,
        u"约伯记"_s,
        u"诗篇"_s,
        u"箴言"_s,
        u"箴言书"_s,
        u"传道书"_s,
        u"雅歌"_s,
        u"哀歌"_s,
        u"以赛亚书"_s,
        u"耶利米书"_s,
        u"耶利米哀歌"_s,
        u"以西结书"_s,
        u"但以理书"_s,
        u"何西阿书"_s,
        u"约珥书"_s,
        u"阿摩司书"_s,
        u"俄巴底亚书"_s,
        u"约拿书"_s,
        u"弥迦书"_s,
        u"那鸿书"_s,
        u"哈巴谷书"_s,
        u"西番雅书"_s,
        u"哈该书"_s,
        u"撒迦利亚书"_s,
        u"玛拉基书"_s,
        u"马太福音"_s,
        u"马可福音"_s,
        u"路加福音"_s,
        u"约翰福音"_s,
        u"使徒行传"_s,
        u"罗马书"_s,
        u"哥林多前书"_s,
        u"哥林多后书"_s,
        u"加拉太书"_s,
        u"以弗所书"_s,
        u"腓立比书"_s,
        u"歌罗西书"_s,
        u"帖撒罗尼迦前书"_s,
        u"帖撒罗尼迦后书"_s,
        u"提摩太前书"_s,
        u"提摩太后书"_s,
        u"提多书"_s,
        u"腓利门书"_s,
        u"希伯来书"_s,
        u"雅各书"_s,
        u"彼得前书"_s,
        u"彼得后书"_s,
        u"约翰一书"_s,
        u"约翰二书"_s,
        u"约翰三书"_s,
        u"约翰壹书"_s,
        u"约翰贰书"_s,
        u"约翰叁书"_s,
        u"犹大书"_s,
        u"启示录"_s,
        u"创"_s,
        u"出"_s,
        u"利"_s,
        u"民"_s,
        u"申"_s,
        u"书"_s,
        u"士"_s,
        u"得"_s,
        u"撒上"_s,
        u"撒下"_s,
        u"王上"_s,
        u"王下"_s,
        u"代上"_s,
        u"代下"_s,
        u"拉"_s,
        u"尼"_s,
        u"斯"_s,
        u"伯"_s,
        u"诗"_s,
        u"箴"_s,
        u"传"_s,
        u"歌"_s,
        u"哀"_s,
        u"赛"_s,
        u"耶"_s,
        u"结"_s,
        u"但"_s,
        u"何"_s,
        u"珥"_s,
        u"摩"_s,
        u"俄"_s,
        u"拿"_s,
        u"弥"_s,
        u"鸿"_s,
        u"哈"_s,
        u"番"_s,
        u"该"_s,
        u"亚"_s,
        u"玛"_s,
        u"太"_s,
        u"可"_s,
        u"路"_s,
        u"约"_s,
        u"徒"_s,
        u"马太"_s,
        u"马可"_s,
        u"路加"_s,
        u"约翰"_s,
        u"罗"_s,
        u"林前"_s,
        u"林后"_s,
        u"哥前"_s,
        u"哥后"_s,
        u"加"_s,
        u"弗"_s,
        u"腓"_s,
        u"西"_s,
        u"加拉太"_s,
        u"歌罗西"_s,
        u"以弗所"_s,
        u"腓立比"_s,
        u"希伯来"_s,
        u"雅各"_s,
        u"犹大"_s,
        u"帖前"_s,
        u"帖后"_s,
        u"提前"_s,
        u"提后"_s,
        u"多"_s,
        u"门"_s,
        u"来"_s,
        u"雅"_s,
        u"彼前"_s,
        u"彼后"_s,
        u"约壹"_s,
        u"约贰"_s,
        u"约叁"_s,
        u"犹"_s,
        u"启"_s,
    };
    return names;
}

// fixPolyphones applies the rows in this order, each to the text the earlier rows left. So the
// longer 同行 rows rewrite their phrases before the bare 同行 row, which comes last. A row's two
// optional strings hold the characters that keep a match as written when they stand next to it.
const QList<PolyFix>& polyphoneTable() {
    static const QList<PolyFix> rows = {
        {u"兴奋", u"激动", nullptr, nullptr},
        {u"模样", u"样子", nullptr, nullptr},
        {u"睡着", u"入睡", nullptr, nullptr},
        {u"着急", u"急切", nullptr, nullptr},
        {u"着手", u"动手", u"表推", nullptr},
        {u"着重", u"重视", u"担建塑新", u"听学"},
        {u"畜牧", u"养殖", nullptr, nullptr},
        {u"妥当", u"稳妥", nullptr, nullptr},
        {u"提防", u"防备", nullptr, nullptr},
        {u"反省", u"反思", nullptr, nullptr},
        {u"炫耀", u"夸耀", nullptr, nullptr},
        {u"将就", u"凑合", u"寝", nullptr},
        {u"单张", u"单页", nullptr, nullptr},
        {u"标识", u"标志", nullptr, nullptr},
        {u"称职", u"胜任", nullptr, nullptr},
        {u"削减", u"减少", nullptr, nullptr},
        {u"同行的融资", u"同业的融资", nullptr, nullptr},
        {u"同行的动作", u"同业的动作", nullptr, nullptr},
        {u"同行的朋友圈", u"同业的朋友圈", nullptr, nullptr},
        {u"同行的异见", u"同业的异见", nullptr, nullptr},
        {u"同行的路演稿", u"同业的路演稿", nullptr, nullptr},
        {u"同行的危", u"同业的危", nullptr, nullptr},
        {u"同行的对话", u"同业的对话", nullptr, nullptr},
        {u"同行创业者", u"同业创业者", nullptr, nullptr},
        {u"同行说你", u"同业说你", nullptr, nullptr},
        {u"同行说他", u"同业说他", nullptr, nullptr},
        {u"同行发声", u"同业发声", nullptr, nullptr},
        {u"请同行一顿", u"请同业一顿", nullptr, nullptr},
        {u"卖给同行", u"卖给同业", nullptr, nullptr},
        {u"我们和同行做", u"我们和同业做", nullptr, nullptr},
        {u"说服同行", u"说服同业", nullptr, nullptr},
        {u"平等同行", u"平等同业", nullptr, nullptr},
        {u"论断同行", u"论断同业", nullptr, nullptr},
        {u"十岁以上的同行", u"十岁以上的同业", nullptr, nullptr},
        {u"有经验的同行", u"有经验的同业", nullptr, nullptr},
        {u"刚起步的同行", u"刚起步的同业", nullptr, nullptr},
        {u"圈子里的同行", u"圈子里的同业", nullptr, nullptr},
        {u"同行或老同事", u"同业或老同事", nullptr, nullptr},
        {u"同行长者", u"同业长者", nullptr, nullptr},
        {u"一位同行、一位长辈", u"一位同业、一位长辈", nullptr, nullptr},
        {u"同行、客户", u"同业、客户", nullptr, nullptr},
        {u"同行和员", u"同业和员", nullptr, nullptr},
        {u"同行、家", u"同业、家", nullptr, nullptr},
        {u"同行、朋友", u"同业、朋友", nullptr, nullptr},
        {u"、为同行、", u"、为同业、", nullptr, nullptr},
        {u"的同行里", u"的同业里", nullptr, nullptr},
        {u"重塑", u"崇塑", nullptr, nullptr},
        {u"重做", u"崇做", nullptr, nullptr},
        {u"重来", u"崇来", nullptr, nullptr},
        {u"多重", u"多崇", nullptr, nullptr},
        {u"重修", u"崇修", nullptr, nullptr},
        {u"三重", u"三崇", nullptr, nullptr},
        {u"重读", u"崇读", nullptr, nullptr},
        {u"四重", u"四崇", nullptr, nullptr},
        {u"重蹈", u"崇蹈", nullptr, nullptr},
        {u"重定义", u"崇定义", nullptr, nullptr},
        {u"差遣", u"拆遣", nullptr, nullptr},
        {u"差事", u"拆事", nullptr, nullptr},
        {u"交差", u"交拆", nullptr, nullptr},
        {u"差役", u"拆役", nullptr, nullptr},
        {u"差会", u"拆会", nullptr, nullptr},
        {u"差传", u"拆传", nullptr, nullptr},
        {u"差旅", u"拆旅", nullptr, nullptr},
        {u"公差", u"公拆", nullptr, nullptr},
        {u"神差", u"神拆", nullptr, nullptr},
        {u"出差", u"出拆", nullptr, nullptr},
        {u"差派", u"拆派", nullptr, nullptr},
        {u"差人", u"拆人", nullptr, nullptr},
        {u"差来", u"拆来", nullptr, nullptr},
        {u"奉差", u"奉拆", nullptr, nullptr},
        {u"淹没", u"淹莫", nullptr, nullptr},
        {u"没收", u"末收", nullptr, nullptr},
        {u"吞没", u"吞末", nullptr, nullptr},
        {u"沉没", u"沉末", nullptr, nullptr},
        {u"辱没", u"辱末", nullptr, nullptr},
        {u"没入", u"末入", nullptr, nullptr},
        {u"着想", u"卓想", nullptr, u"急坐试"},
        {u"沉着", u"沉卓", nullptr, nullptr},
        {u"着落", u"卓落", nullptr, nullptr},
        {u"执着", u"执卓", nullptr, nullptr},
        {u"无着", u"无卓", nullptr, nullptr},
        {u"加长", u"加常", nullptr, nullptr},
        {u"更长", u"更常", nullptr, nullptr},
        {u"长时间", u"常时间", nullptr, nullptr},
        {u"新似", u"新四", nullptr, nullptr},
        {u"似浪", u"四浪", nullptr, nullptr},
        {u"赚得", u"撰得", nullptr, nullptr},
        {u"同行", u"同形", u"业都晒拿看那竞纷案后眼平因被卖用靠高低快厚差少更觉拉面聚笑",
         u"不从被找诈或等比看远共"},
    };
    return rows;
}

QString stripBookMarks(const QString& text) {
    QString out = text;
    out.remove(u'《');
    out.remove(u'》');
    return out;
}

// "诗篇23:1" is counted in 篇; every other book is counted in 章.
QString chapterUnit(const QString& book) {
    return (book == u"诗篇" || book == u"诗") ? u"篇"_s : u"章"_s;
}

// A book at the start of the text passes. After a character in U+3400–U+9FFF only a boundary
// character lets it pass, after one in U+F900–U+FAFF nothing does, and after anything else (Latin,
// digits, punctuation, spaces) it passes.
bool singleCharBoundaryOk(const QString& text, qsizetype start) {
    if (start <= 0)
        return true;
    const char16_t before = text[start - 1].unicode();
    if (before >= 0x3400 && before <= 0x9FFF)
        return kBoundaryChars.contains(QChar(before));
    if (before >= 0xF900 && before <= 0xFAFF)
        return false;
    return true;
}

// Trace with tail "-18、20" and unit 章: "-" and "、" are skipped. For "18" the nearest mark before
// it is "-", giving "至18节"; for "20" it is "、", giving "、20节"; the result is "至18节、20节". An item
// with a colon, such as "-4:2", gives "至4章2节" whatever its separator.
QString expandVerseTail(const QString& tail, const QString& unit) {
    QString out;
    for (const QRegularExpressionMatch& m : ecma::matchAll(tailItemRe(), tail)) {
        if (m.capturedStart(1) >= 0)
            continue;
        QString n = m.captured(2);
        // Spaces inside an item such as "4 : 2" are removed so that the colon search below finds
        // the split.
        n.remove(spaceRe());
        if (n.isEmpty())
            continue;
        QChar sep;
        // The scan goes back from the item to the nearest non-space character, which is its
        // separator; with none found, the item reads as a range.
        for (qsizetype i = m.capturedStart(0) - 1; i >= 0; --i) {
            if (!text::isSpace(tail[i])) {
                sep = tail[i];
                break;
            }
        }
        const qsizetype colon = [&n] {
            const qsizetype a = n.indexOf(u':');
            return a >= 0 ? a : n.indexOf(u'：');
        }();
        if (colon >= 0)
            out += u"至"_s + n.left(colon) + unit + n.mid(colon + 1) + u"节"_s;
        else if (sep == u'、' || sep == u',' || sep == u'，')
            out += u"、"_s + n + u"节"_s;
        else
            out += u"至"_s + n + u"节"_s;
    }
    return out;
}

// A pair without a book of its own, such as "4:2", becomes "4章2节" only after the first book name
// or right after "（" or "(". unit is that of the last book expandVerseRefs expanded. Example:
// "约翰福音3章16节，又见4:2" ends as "…又见4章2节".
QString expandBareRefs(const QString& text, const QString& unit) {
    // The first book named; "提前" and "提后" name one only where a one-character book would.
    qsizetype firstBook = -1;
    for (qsizetype from = 0; firstBook < 0;) {
        const QRegularExpressionMatch b = ecma::matchAt(bookAnywhereRe(), text, from);
        if (!b.hasMatch())
            break;
        if (!needsBoundary(b.captured(0)) || singleCharBoundaryOk(text, b.capturedStart(0)))
            firstBook = b.capturedStart(0);
        from = b.capturedEnd(0);
    }
    // With neither a book nor an opening parenthesis, no pair can qualify, so the regex pass is
    // skipped.
    if (firstBook < 0 && !text.contains(u'（') && !text.contains(u'('))
        return text;
    return ecma::replaceAll(text, bareVerseRe(), [&](const QRegularExpressionMatch& m) {
        const qsizetype start = m.capturedStart(0), end = m.capturedEnd(0);
        const QChar before = start > 0 ? text[start - 1] : QChar();
        const QChar after = end < text.size() ? text[end] : QChar();
        const bool bracket = before == u'（' || before == u'(';
        // The pair stays as written when a digit, '.' or colon touches it, when it is neither
        // bracketed nor after the first book, or when its verse starts with 0.
        if ((start > 0 && isDigitOrColon(before)) || (end < text.size() && isDigitOrColon(after)) ||
            (!bracket && (firstBook < 0 || firstBook >= start)) || leadingZero(m.capturedView(2)))
            return m.captured(0);
        return m.captured(1) + unit + m.captured(2) + u"节"_s;
    });
}

// Each head match is widened over its tail items. The stretch is then expanded, or copied whole as
// written when a one-character book follows the wrong Han character or the verse starts with 0,
// and the search goes on after it. Text without ':' or '：' comes back at once.
QString expandVerseRefs(const QString& text) {
    if (!text.contains(u':') && !text.contains(u'：'))
        return text;
    QString unit = u"章"_s;
    QString expanded;
    qsizetype copied = 0;
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = ecma::matchAt(verseHeadRe(), text, from);
        if (!m.hasMatch())
            break;
        // The greedy repetition of the tail, one item after another from where the verse ends.
        qsizetype end = m.capturedEnd(0);
        for (;;) {
            const QRegularExpressionMatch item = ecma::matchAt(verseTailItemRe(), text, end, true);
            if (!item.hasMatch())
                break;
            end = item.capturedEnd(0);
        }
        expanded += QStringView(text).sliced(copied, m.capturedStart(0) - copied);
        // The 《》 marks are dropped so that needsBoundary and chapterUnit compare the bare name,
        // and the spoken book has no marks.
        const QString book = stripBookMarks(m.captured(1));
        if ((needsBoundary(book) && !singleCharBoundaryOk(text, m.capturedStart(0))) ||
            leadingZero(m.capturedView(3))) {
            expanded += QStringView(text).sliced(m.capturedStart(0), end - m.capturedStart(0));
        } else {
            // The unit of the last expanded book carries over to expandBareRefs; a refused head
            // leaves it unchanged.
            unit = chapterUnit(book);
            const QString tail = text.sliced(m.capturedEnd(0), end - m.capturedEnd(0));
            expanded += book + m.captured(2) + unit + m.captured(3) + u"节"_s + expandVerseTail(tail, unit);
        }
        copied = from = end;
    }
    expanded += QStringView(text).sliced(copied);
    return expandBareRefs(expanded, unit);
}

// Each row makes one pass over the current text. Every occurrence is replaced unless the character
// after it is in unlessNext or the one before it is in unlessPrev. The search resumes after each
// occurrence, kept or not, so occurrences overlapping it are not looked at.
QString fixPolyphones(const QString& text) {
    if (text.isEmpty())
        return text;
    QString current = text;
    for (const PolyFix& row : polyphoneTable()) {
        const QString from = QString::fromUtf16(row.from);
        qsizetype at = current.indexOf(from);
        if (at < 0)
            continue;
        const QString to = QString::fromUtf16(row.to);
        const QString unlessNext = row.unlessNext ? QString::fromUtf16(row.unlessNext) : QString();
        const QString unlessPrev = row.unlessPrev ? QString::fromUtf16(row.unlessPrev) : QString();
        QString out;
        qsizetype copied = 0;
        for (; at >= 0; at = current.indexOf(from, at + from.size())) {
            const qsizetype end = at + from.size();
            // At the end of the text there is no next character, and at its start no previous one,
            // so neither list can keep a match there.
            const bool keptByNext = end < current.size() && unlessNext.contains(current[end]);
            const bool keptByPrev = at > 0 && unlessPrev.contains(current[at - 1]);
            if (keptByNext || keptByPrev)
                continue;
            out += QStringView(current).sliced(copied, at - copied);
            out += to;
            copied = end;
        }
        out += QStringView(current).sliced(copied);
        current = out;
    }
    return current;
}

// The order matters: year ranges go first, because openYear would take "1990 -" out of "1990 -
// 2000" (the space after the dash is not a digit) and leave " 2000". Traces: "1990-2000" gives
// "一九九零至二零零零", "1990-" gives "一九九零", "2024年" gives "二零二四年" and "a → b" gives "a、b". □●§※† are
// removed, and a run such as "，。" keeps only its first mark.
QString fixReadAloud(const QString& text) {
    if (text.isEmpty())
        return text;
    static const QRegularExpression yearRange = regex(u"(\\d{4})\\s*[–—－~-]\\s*(\\d{4})");
    static const QRegularExpression openYear = regex(u"(\\d{4})\\s*[–—－~-](?!\\d)");
    static const QRegularExpression year = regex(u"(\\d{4})\\s*年");
    static const QRegularExpression arrow = regex(u"\\s*[→➔➝➞]\\s*");
    static const QRegularExpression symbols = regex(u"[□●§※†]");
    static const QRegularExpression doubled = regex(u"[，。、；：！？]{2,}");
    QString s = ecma::replaceAll(text, yearRange, [](const QRegularExpressionMatch& m) {
        return digitsRead(m.captured(1)) + u"至"_s + digitsRead(m.captured(2));
    });
    s = ecma::replaceAll(s, openYear,
                         [](const QRegularExpressionMatch& m) { return digitsRead(m.captured(1)); });
    s = ecma::replaceAll(
        s, year, [](const QRegularExpressionMatch& m) { return digitsRead(m.captured(1)) + u"年"_s; });
    s = ecma::replaceAll(s, arrow, [](const QRegularExpressionMatch&) { return u"、"_s; });
    s = ecma::replaceAll(s, symbols, [](const QRegularExpressionMatch&) { return QString(); });
    s = ecma::replaceAll(s, doubled, [](const QRegularExpressionMatch& m) { return m.captured(0).left(1); });
    return s;
}

QString applySpokenForms(const QString& line) {
    return fixReadAloud(fixPolyphones(expandVerseRefs(line)));
}

} // namespace lumavo::speech
