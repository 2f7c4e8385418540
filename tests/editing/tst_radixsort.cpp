// The radix sort of the text sorts' records against a plain sort of the same records:
// on both sides of the size where buckets stop being sorted in place and go through a
// spare array, with keys that split at once, keys that share long starts, and keys
// that tie whole; and from two arrays into a third.
#include "sorting/textrecords.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <vector>

using namespace velmora;
using namespace velmora::textsortparts;

namespace {

enum class Keys {
    Random,       // the first bytes split them
    SharedStarts, // sixteen groups share all but their last key bytes
    FewDistinct,  // a handful of keys, many times each
};

// A key's four words: random ones, those of one of sixteen groups with the last three
// bytes random, or those of one of four groups. Entry records hold the first two.
std::array<std::uint64_t, 4> makeKey(Keys keys, std::mt19937_64 &random) {
    static const auto groups = [] {
        std::mt19937_64 seed(5);
        std::vector<std::array<std::uint64_t, 4>> out(16);
        for (auto &words : out) {
            for (std::uint64_t &word : words)
                word = seed();
            words[3] &= ~std::uint64_t(0xFFFFFF);
        }
        return out;
    }();
    switch (keys) {
    case Keys::Random:
        return {random(), random(), random(), random()};
    case Keys::SharedStarts: {
        std::array<std::uint64_t, 4> words = groups[random() % groups.size()];
        words[3] |= random() & 0xFFFFFF;
        return words;
    }
    case Keys::FewDistinct:
        return groups[random() % 4];
    }
    return {};
}

// A record of a round that orders tied texts: sorted by its key, and carrying what the
// round needs beside it, which must move with the key.
struct RoundRecord {
    TextRecord key;
    std::uint32_t entry; // the key's entry, as the round's slot is the text's
    bool operator<(const RoundRecord &other) const { return key < other.key; }
};

// Sorts the records and compares them with a plain sort's. With `fromParts`, first
// sorts them from two parts into one array, split where the first part is empty and
// where it holds a third.
template <typename Record, typename KeyOf = std::identity>
void checkSorted(std::vector<Record> &records, const KeyOf &keyOf = {}, bool fromParts = false) {
    std::vector<Record> expected = records;
    std::sort(expected.begin(), expected.end());
    const auto sameOrder = [&](const std::vector<Record> &sorted) {
        return std::equal(sorted.begin(), sorted.end(), expected.begin(), expected.end(),
                          [](const Record &a, const Record &b) { return !(a < b) && !(b < a); });
    };
    const std::vector<size_t> splits =
        fromParts ? std::vector<size_t>{0, records.size() / 3} : std::vector<size_t>{};
    for (const size_t split : splits) {
        const std::vector<Record> first(records.begin(), records.begin() + qsizetype(split));
        const std::vector<Record> second(records.begin() + qsizetype(split), records.end());
        std::vector<Record> sorted(records.size());
        BigVector<Record> spare;
        radixSortInto(std::array{&first, &second}, sorted.data(), keyOf, nullptr, spare);
        QVERIFY(sameOrder(sorted));
    }
    radixSort(records.data(), records.size(), keyOf);
    QVERIFY(sameOrder(records));
}

} // namespace

Q_DECLARE_METATYPE(Keys)

class TestRadixSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsEqualPlainSort_data() {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<qsizetype>("count");
        constexpr qsizetype entrySpare = qsizetype(spareRecordBytes / sizeof(EntryRecord));
        constexpr qsizetype textSpare = qsizetype(spareRecordBytes / sizeof(TextRecord));
        const struct {
            const char *name;
            Keys keys;
        } kinds[] = {{"random", Keys::Random},
                     {"shared starts", Keys::SharedStarts},
                     {"few distinct", Keys::FewDistinct}};
        for (const auto &kind : kinds) {
            for (const qsizetype count :
                 {qsizetype(65), qsizetype(5000), textSpare + 1, entrySpare, 2 * entrySpare + 3})
                QTest::addRow("%s, %lld", kind.name, qlonglong(count)) << kind.keys << count;
        }
    }
    void recordsEqualPlainSort() {
        QFETCH(Keys, keys);
        QFETCH(qsizetype, count);
        std::mt19937_64 random(11);
        const RecordShape shape(count);
        std::vector<EntryRecord> entries;
        std::vector<RoundRecord> texts;
        for (qsizetype i = 0; i < count; ++i) {
            const std::array<std::uint64_t, 4> key = makeKey(keys, random);
            entries.push_back(shape.record(key[0], key[1], std::uint32_t(i)));
            texts.push_back(
                {{key[0], key[1], key[2], key[3], std::uint32_t(random() % 3), std::uint32_t(i)},
                 std::uint32_t(i)});
        }
        // Out of the order of their entries, which break their ties.
        std::shuffle(entries.begin(), entries.end(), random);
        std::shuffle(texts.begin(), texts.end(), random);
        checkSorted(entries);
        checkSorted(
            texts, [](const RoundRecord &r) -> const TextRecord & { return r.key; }, true);
        QVERIFY(std::all_of(texts.begin(), texts.end(),
                            [](const RoundRecord &r) { return r.entry == r.key.rowAndFlag; }));
    }
};

QTEST_APPLESS_MAIN(TestRadixSort)
#include "tst_radixsort.moc"
