// The text sort of a column: where its texts repeat, the distinct ones sorted once and
// the entries counted into place by their rank; else every entry by its keys (see
// textsorter.h).

#include "textsort.h"

#include "distincttexts.h"
#include "textsorter.h"

#include "support/bigblocks.h"
#include "support/twothreads.h"

#include <QLocale>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

namespace {

using namespace textsortparts;

// Columns whose texts repeat (names, places, kinds): the distinct texts are sorted
// once, then the entries go by the rank of their text in one counting pass, which
// keeps equal texts in their order. False, with `order` untouched, where the column
// has too many distinct texts for this to pay.
bool sortByDistinctTexts(const Table &table, int column, bool descending, const QLocale &collation,
                         const CollationWeights &weights, const WorkStop &stop, EntryOrder &order,
                         EqualRuns *same) {
    const ColumnTexts texts(table, column);
    const qsizetype n = texts.size();
    if (n < distinctMinimum || !fewDistinctTexts(texts))
        return false;
    const bool parallel = n >= twoThreadMinimum;
    const qsizetype mid = parallel ? n / 2 : n;
    // The sample may mislead: give up where the texts turn out many after all.
    const size_t cap = size_t(n / 4);
    BigVector<std::uint32_t> ids(static_cast<size_t>(n));
    DistinctTexts found[2];
    std::atomic<bool> enough{false};
    bool complete[2] = {true, true};
    const auto scanHalf = [&](int half, qsizetype begin, qsizetype end) {
        complete[half] = found[half].scan(texts, begin, end, cap, ids.data(), enough, stop);
        if (!complete[half])
            enough = true;
    };
    runOnTwoThreads(
        parallel, [&] { scanHalf(1, mid, n); }, [&] { scanHalf(0, 0, mid); });
    if (!complete[0] || !complete[1])
        return false;

    // One list: the first half's texts, then those only the second half holds.
    std::vector<QByteArrayView> list;
    list.reserve(found[0].count() + found[1].count());
    for (size_t i = 0; i < found[0].count(); ++i)
        list.push_back(found[0].textAt(i));
    std::vector<std::uint32_t> secondToList(found[1].count());
    for (size_t i = 0; i < found[1].count(); ++i) {
        const qsizetype known = found[0].find(found[1].hashAt(i), found[1].textAt(i));
        secondToList[i] = std::uint32_t(known >= 0 ? size_t(known) : list.size());
        if (known < 0)
            list.push_back(found[1].textAt(i));
    }

    // Rank the distinct texts: equal texts (as the collator finds them) share a rank.
    const TextList distinct(list);
    TextSorter<TextList> sorter(distinct, collation, weights, stop);
    sorter.sort();
    std::vector<std::uint32_t> rank(list.size());
    std::uint32_t ranks = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        if (k == 0 || !sorter.same()[k])
            ++ranks;
        rank[size_t(sorter.order()[k])] = ranks - 1;
    }
    if (descending) {
        for (std::uint32_t &r : rank)
            r = ranks - 1 - r;
    }
    std::vector<std::uint32_t> secondRank(secondToList.size());
    for (size_t i = 0; i < secondToList.size(); ++i)
        secondRank[i] = rank[secondToList[i]];

    // A counting sort by rank, each thread placing the entries of its half.
    const std::uint32_t *rankOf[2] = {rank.data(), secondRank.data()};
    std::vector<qsizetype> counts[2];
    const auto count = [&](int half, qsizetype begin, qsizetype end) {
        counts[half].assign(ranks, 0);
        for (qsizetype row = begin; row < end; ++row)
            ++counts[half][rankOf[half][ids[size_t(row)]]];
    };
    runOnTwoThreads(
        parallel, [&] { count(1, mid, n); }, [&] { count(0, 0, mid); });
    stop.check();
    // The entries of a rank are a run of equal texts; every rank has some.
    if (same)
        *same = EqualRuns::allAlike(n);
    qsizetype next = 0;
    for (std::uint32_t r = 0; r < ranks; ++r) {
        if (same)
            same->clear(size_t(next));
        const qsizetype first = counts[0][r];
        counts[0][r] = next;
        next += first;
        const qsizetype second = counts[1][r];
        counts[1][r] = next;
        next += second;
    }
    freshZeros(order, size_t(n));
    const auto place = [&](int half, qsizetype begin, qsizetype end) {
        std::vector<qsizetype> &at = counts[half];
        for (qsizetype row = begin; row < end; ++row)
            order[size_t(at[rankOf[half][ids[size_t(row)]]]++)] = row;
    };
    runOnTwoThreads(
        parallel, [&] { place(1, mid, n); }, [&] { place(0, 0, mid); });
    return true;
}

} // namespace

EntryOrder textSortPermutation(const Table &table, int column, bool descending,
                               const WorkStop &stop, EqualRuns *same) {
    const QLocale collation = QLocale().collation();
    const std::shared_ptr<const CollationWeights> weights = CollationWeights::forLocale(collation);
    EntryOrder order;
    if (sortByDistinctTexts(table, column, descending, collation, *weights, stop, order, same))
        return order;
    const ColumnTexts texts(table, column);
    TextSorter<ColumnTexts> sorter(texts, collation, *weights, stop);
    sorter.sort();
    order = std::move(sorter.order());
    if (same) {
        *same = descending ? turnedRuns(sorter.same(), qsizetype(order.size()))
                           : packedRuns(sorter.same());
    }
    if (descending)
        reverseKeepingTies(order, sorter.same());
    return order;
}

} // namespace velmora
