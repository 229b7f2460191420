#pragma once

#include "core/json_util.h"
#include "platform/assets.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// A large made-up course for benchmarks and stress tests: the same file shapes as the packaged course, with
// long sections that use every block kind and line form. Deterministic: the same arguments give the same
// text.
namespace lumavo::test {

struct SyntheticCourseShape {
    int stages = 24;
    int sectionsPerStage = 15; // ordinary sections; every stage also gets a stopover "zhu"
    int sectionLength = 20000; // UTF-16 units of every ordinary section's content
    int stopoverLength = 2000; // UTF-16 units of every stopover's content
};

// The smallest length for which syntheticSectionContent() still holds all seven block kinds (the same for
// every stage and section number below 100).
int syntheticSectionMinimumLength();

// One ordinary section's content of exactly `length` UTF-16 units (length >= 0). From
// syntheticSectionMinimumLength() on it has a preamble and all seven blocks: lamp verses (with tables, Hebrew
// and Greek), numbered and unnumbered cases, questions with sub-headings and tags, challenges with plan
// tables, notices; the blocks grow in proportion with the length. Shorter lengths give plain text without
// headings.
QString syntheticSectionContent(int stage, int section, int length);

// A stopover's content of exactly `length` units: text, a table and a question block (from about 300 units
// on).
QString syntheticStopoverContent(int stage, int length);

// A stage file {"sections": [...]}: sections "S.1".."S.n" and the stopover "zhu" last.
Json syntheticStageFile(int stage, const SyntheticCourseShape& shape = {});
// The course index {"title", "subtitle", "stages": [...]} with section_count = sections + 1.
Json syntheticIndex(const SyntheticCourseShape& shape = {});

// The packaged path of a stage file: "assets/data/stage_07.json".
QString syntheticStagePath(int stage);

// Writes "assets/data/index.json" and every stage file under `root` (pretty-printed); false on a failure.
bool writeSyntheticCourse(const QString& root, const SyntheticCourseShape& shape = {});

// Serves the synthetic index and stage files at their packaged paths and every other path from the real
// packaged assets. The files are generated once, when the object is made.
class SyntheticCourseAssets : public Assets {
public:
    explicit SyntheticCourseAssets(const SyntheticCourseShape& shape = {});
    std::optional<QByteArray> read(const QString& path) const override;
    // Total size of the generated files in bytes.
    qint64 totalBytes() const;

private:
    QHash<QString, QByteArray> files_;
    ResourceAssets packaged_;
};

} // namespace lumavo::test
