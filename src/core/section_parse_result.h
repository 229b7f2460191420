#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the section mark-up readers hand to the reading screen and its cards. Plain data, no behaviour.
namespace lumavo {

// The seven block kinds; the value is the kind's rank.
enum class BlockKind : int {
    CoreView = 0,  // 🔦 核心视角
    Lamp = 1,      // 💡 路上的灯
    Ambrel = 2,    // 🚶 同是路人
    Footprint = 3, // 👣 过来人的脚印
    Well = 4,      // 🌊 井边叩问
    Path = 5,      // 🗺 今日当行的路
    Notice = 6,    // ⚠️ 行者须知
};

// One case story of a 👣 or 🚶 block.
struct CaseRecord {
    QString num;  // "①".."⑫", empty for an unnumbered case
    QString text; // the story, without trailing rule lines
    bool operator==(const CaseRecord&) const = default;
};

// One block of a section, in heading order.
struct BlockRecord {
    BlockKind kind = BlockKind::CoreView;
    QString icon;
    QString title;           // the kind's title, whatever the heading said
    QString content;         // never empty
    quint32 color = 0;       // ARGB
    QList<CaseRecord> cases; // only 👣 and 🚶 blocks with case headings have any
    int rank() const { return int(kind); }
};

struct SectionParseResult {
    QString body; // the preamble's header lines joined with "\n"
    QList<BlockRecord> sections;
};

// Rows of a table, each a list of trimmed cells; the first row is the header row.
using TableRows = QList<QStringList>;

// A piece of text cut at its tables: a text stretch as written, or a table's body.
struct MarkupSegment {
    bool isTable = false;
    QString text;
    bool operator==(const MarkupSegment&) const = default;
};

// One thing a card shows, in the order of the text.
struct MarkupItem {
    enum class Kind {
        Paragraph,  // text: trimmed, never empty
        SubHeading, // text: the words between 【 and 】 (🌊)
        Question,   // number from 1, text, tag (🌊 only; empty when none)
        Challenge,  // number from 1, text (🗺)
        Table,      // rows; number from 0 in a 🗺 block (a table without rows keeps its number there)
    };
    Kind kind = Kind::Paragraph;
    QString text;
    QString tag;
    int number = 0;
    TableRows rows;
    bool operator==(const MarkupItem&) const = default;
};

// A stopover's content: text with tables around at most one question block.
struct StopoverContent {
    QList<MarkupItem> before; // the whole content when there is no question block
    bool hasQuestionBlock = false;
    QList<MarkupItem> questions; // paragraphs and questions (no tags)
    QList<MarkupItem> after;
};

} // namespace lumavo
